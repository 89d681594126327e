// device_program.h: the random program of device calls that device_fuzz runs, read from the
// fuzzer's input.
// Needs: the software Direct3D 8 device (d3d8) and the window seam's MemoryWindow
// (platform_window); the checks of device_checks.h.
#pragma once

#include <cstddef>
#include <cstdint>

namespace devicefuzz {

// Reads the input as a sequence of operations on one device made on a small in-memory window
// and runs them, checking each call (see device_fuzz.cpp for what is checked); aborts on a
// fault.
void runProgram(const uint8_t* data, size_t size);

}  // namespace devicefuzz
