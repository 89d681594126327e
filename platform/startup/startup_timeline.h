// startup_timeline.h: where a program's start-up time goes, step by step, when asked.
// Needs: nothing but the C library and POSIX (clock_gettime, write); no other platform library,
// so that every layer may mark its own steps without depending on the others.
//
//  [X] VCL_STARTUP_TIMELINE=1: each step writes one line to standard error,
//      "vcl startup: <ms> ms <step>", <ms> on the monotonic clock since VCL_STARTUP_T0 (the
//      CLOCK_MONOTONIC nanoseconds a launcher read just before it started the program: so
//      since exec) or, without it, since the first step.
//  [X] Off, a step costs one test of a flag read once; nothing is written.
//  [X] The first step ("libraries loaded and relocated") is taken by a constructor that runs
//      before the program's other static initialisers (after the dynamic loader has mapped and
//      relocated every library).
//  [X] Any thread may take a step: the settings are read once, by the first step, and a step
//      is one write of one whole line.
//  [X] Once: of any number of calls, from any threads, the first takes the step.
//
// The layers a program's start goes through mark their own steps, so a program calls nothing:
//   the framework (platform/vcl/): main, the form's description read, OnCreate's begin and
//     end, the window asked for, made and shown, the first paint's begin and end, the exit;
//   its SDL backend (platform/vcl/sdl2/): the video started, the SDL window created, the first
//     frame's window surface fetched, drawn, converted where it must be, and updated;
//   the device (platform/d3d8/): the Direct3D object made, a device made;
//   the loader (platform/d3dx8/): a texture loaded, with its file's name.
// bench/startup.sh runs bench's startup_timeline over many starts and prints the medians; the
// step names are what both read, so a step renamed here is renamed in bench/README.md too.
#pragma once

#include <atomic>
#include <initializer_list>
#include <string_view>

namespace startup {

// One step, named by its parts written one after the other ({"texture ", file, " loaded"}).
// A name longer than a line's room (about 200 characters) is cut.
void step(std::initializer_list<std::string_view> name);
inline void step(const char* name) { step({std::string_view(name)}); }

// A step taken once, e.g. the first frame's: a static Once, whose step() every frame calls.
class Once {
public:
    void step(const char* name) {
        // A plain load first: after the first frame every call reads, none writes.
        if (!taken_.load(std::memory_order_relaxed) &&
            !taken_.exchange(true, std::memory_order_relaxed))
            startup::step(name);
    }

private:
    std::atomic<bool> taken_{false};
};

}  // namespace startup
