// memory_fixture.h: a fresh Application on an in-memory backend for each test.
#pragma once

#include <gtest/gtest.h>

#include <vcl.h>

#include "platform/vcl/backend.h"
#include "platform/vcl/memory_backend.h"

class OnMemoryBackend : public ::testing::Test {
protected:
    void SetUp() override {
        vcl::installBackend(&memory_);
        vcl::resetApplication();
    }
    void TearDown() override {
        vcl::resetApplication();
        vcl::installBackend(nullptr);
    }

    vcl::MemoryBackend memory_;
};
