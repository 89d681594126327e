// startup_timeline.h: where a program's start-up time goes, step by step, when asked.
// Needs: nothing but the C library.
//
//  [X] VCL_STARTUP_TIMELINE=1: each startupStep writes one line to standard error,
//      "vcl startup: <ms> ms <step>", <ms> on the monotonic clock since VCL_STARTUP_T0 (the
//      CLOCK_MONOTONIC nanoseconds a launcher read just before it started the program: so
//      since exec) or, without it, since the first step.
//  [X] Off, a step costs one test of a flag read once; nothing is written.
//  [X] The first step is taken by a constructor that runs before the program's other static
//      initialisers (after the dynamic loader has mapped and relocated every library).
//
// The framework takes the steps of its own start (main, video, the window, the form read,
// OnCreate, the window shown, the first frame presented, the end); a program may add its own
// between them (the demo's OnCreate does: Direct3D, the device, the texture). bench/startup.sh
// runs bench's startup_timeline over many starts and prints the medians.
#pragma once

namespace vcl {

void startupStep(const char* step);

// Once only: the first call with a given flag takes the step, later ones do nothing.
void startupStepOnce(bool& taken, const char* step);

}  // namespace vcl
