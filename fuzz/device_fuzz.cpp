// device_fuzz.cpp: random programs of device calls on the software Direct3D 8 device.
// Needs: libFuzzer (clang -fsanitize=fuzzer); the program (device_program) and its checks
// (device_checks).
//
// The input is read as a sequence of operations on one device made on a small in-memory window:
// render and texture stage states, transforms with arbitrary floats, vertex buffers filled with
// arbitrary or generated vertices (NaN, infinities, huge, denormal, degenerate, slivers, long
// strips), viewports, textures, locks, scenes, draws, clears, presents and window changes, on a
// desktop of 32, 16 or 15 bits (a back buffer of X8R8G8B8, R5G6B5 or X1R5G5B5).
//   [X] every call returns a documented result; the calls whose outcome the documented rules
//       decide (scenes, draws, clears, viewports, transforms, enumerated states, locks,
//       bindings) return exactly the predicted one
//   [X] a Set* that succeeds is read back unchanged by its Get*; one that fails changes nothing
//   [X] a failed create leaves its out pointer null; a made texture has the asked levels and sizes
//   [X] a draw writes no pixel and no depth value outside the viewport, no depth value without
//       depth writes, no channel COLORWRITEENABLE leaves out, nothing at all when the depth or
//       alpha test is NEVER; a refused draw writes nothing
//   [X] Clear fills exactly viewport & rectangles; Present shows the back buffer stretched to the
//       window's client area (nearest source pixel to each destination centre)
//   [X] QueryInterface answers exactly each object's interface chain (E_NOINTERFACE, null out
//       otherwise); AddRef and Release return the new count
//   [X] a texture level's surface shares the level's one lock, and keeps its texture alive
//       while the harness holds it after releasing the texture
//   [X] a refused CreateDevice returns its documented result, writes null and leaves the
//       parameters unchanged
//   [X] every object is freed at the end (the final Release of device and Direct3D return 0;
//       LeakSanitizer checks the rest); the sanitizers catch any access outside a buffer
//
// DEVICE_FUZZ_TRACE=1 in the environment prints each operation and what each draw changed, to
// see what an input does.
//
// Each device draws its frames on two threads (bands of the default height), whatever the
// machine (Program::create sets its Direct3D object's frame options): the deferred frame's
// hand-over between threads is exercised on every input, and a new device per input does not
// start a thread per processor.
#include <cstddef>
#include <cstdint>

#include "fuzz/device_program.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    devicefuzz::runProgram(data, size);
    return 0;
}
