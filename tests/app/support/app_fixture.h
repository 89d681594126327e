// app_fixture.h: the program in-process: its unit, its form and the demo scene on the
// framework's memory backend, whose windows are MemoryWindows that keep what the device shows.
// Needs: the program's unit1 and the framework's memory backend, GoogleTest (link
// app_test_support); ProgramOnDevice also the software device (link d3d8), whose live objects
// it counts.
//
// ProgramFixture runs in a chosen folder (assets/ by default, where "j.bmp" is), gives each test
// a fresh Application on its own MemoryBackend and runs the unit's initialisation; TearDown
// releases what the program never releases (the texture, the vertex buffer, the batch, the
// shape, the device), destroys the form and runs the unit's finalisation. ProgramOnDevice
// checks in addition that every object of the software device made during the test is freed
// by then: a reference released twice or never shows up as a difference.
#pragma once

#include <gtest/gtest.h>

#include <vcl.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/Unit1.h"
#include "platform/d3d8/diagnostics.h"
#include "platform/vcl/backend.h"
#include "platform/vcl/memory_backend.h"
#include "platform/window/memory_window.h"

class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override {
        previousFolder_ = std::filesystem::current_path();
        std::filesystem::current_path(workingFolder());
        vcl::installBackend(&backend());
        vcl::resetApplication();
        Form1 = nullptr;
        vcl::initializeUnits();
    }

    void TearDown() override {
        releaseScene();
        vcl::resetApplication();  // destroys Form1 and its window
        Form1 = nullptr;
        vcl::finalizeUnits();  // destroys Main
        vcl::installBackend(nullptr);
        std::filesystem::current_path(previousFolder_);
    }

    virtual std::string workingFolder() const { return DEMO_ASSETS_DIR; }
    virtual vcl::Backend& backend() { return memory_; }

    // CreateForm as the entry calls it: the form reads Unit1.dfm, then FormCreate runs.
    void createForm() { Application->CreateForm(__classid(TForm1), &Form1); }
    // Shows the form and handles what follows (its first paint).
    void showAndSettle() {
        Form1->Show();
        Application->ProcessMessages();
    }
    // Makes the form, shows it and has it painted once more (then runs `more`, when given),
    // with standard error captured: what the program said on the way.
    std::string startAndPaint(const std::function<void()>& more = {}) {
        ::testing::internal::CaptureStderr();
        createForm();
        if (Form1) {
            showAndSettle();
            memory_.postPaint(Form1->Handle);
            Application->ProcessMessages();
            if (more) more();
        }
        return ::testing::internal::GetCapturedStderr();
    }
    // The size of the device's back buffer (Device must hold a device).
    static D3DSURFACE_DESC backBuffer() {
        D3DSURFACE_DESC desc{};
        IDirect3DSurface8* back = nullptr;
        EXPECT_EQ(Device->GetDevice()->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        if (!back) return desc;
        back->GetDesc(&desc);
        back->Release();
        return desc;
    }
    vcl::MemoryFormWindow& formWindow() { return *memory_.find(Form1->Handle); }
    window::MemoryWindow& window() { return formWindow().memory(); }

    // What the program keeps until the process ends, released so that tests start clean.
    static void releaseScene() {
        if (Square && Square->GetTexture()) Square->GetTexture()->Release();
        if (Buffer && Buffer->GetVertexBuffer()) Buffer->GetVertexBuffer()->Release();
        delete Buffer;
        delete Square;
        delete Device;
        Buffer = nullptr;
        Square = nullptr;
        Device = nullptr;
    }

    vcl::MemoryBackend memory_;

private:
    std::filesystem::path previousFolder_;
};

class ProgramOnDevice : public ProgramFixture {
protected:
    void SetUp() override {
        liveBefore_ = d3d8::liveObjects();
        ProgramFixture::SetUp();
    }
    void TearDown() override {
        ProgramFixture::TearDown();
        EXPECT_EQ(d3d8::liveObjects(), liveBefore_)
            << "Direct3D objects left alive, or freed twice";
    }

private:
    long liveBefore_ = 0;
};

// The program after start-up: the form made (FormCreate has built the scene), shown and
// painted once.
class ShownProgram : public ProgramOnDevice {
protected:
    void SetUp() override {
        ProgramOnDevice::SetUp();
        createForm();
        ASSERT_NE(Form1, nullptr);
        showAndSettle();
        ASSERT_EQ(window().framesShown(), 1);
    }
};
