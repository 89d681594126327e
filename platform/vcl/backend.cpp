// backend.cpp: the installed backend, the built-in memory backend until one is installed.
// Needs: nothing beyond its header (the memory backend is the built-in one).
#include "platform/vcl/backend.h"

#include "platform/vcl/memory_backend.h"

namespace vcl {
namespace {

Backend* installed = nullptr;

Backend& builtIn() {
    static MemoryBackend memory;
    return memory;
}

}  // namespace

Backend& backend() { return installed ? *installed : builtIn(); }

void installBackend(Backend* b) { installed = b; }

}  // namespace vcl
