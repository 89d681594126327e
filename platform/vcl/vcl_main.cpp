// vcl_main.cpp: the process entry of a framework program: units, WinMain, and the end.
// Needs: the SDL2 backend (the window system a real program runs on).
//
//  [X] The SDL2 backend installed before anything runs; Application->Title = the program's name.
//  [X] Unit initialisations before WinMain, finalisations after it (reverse order).
//  [X] The forms and windows destroyed after the finalisations; WinMain's result returned.
//  [X] An exception escaping a unit or WinMain is shown with ShowException; the result is 1.
//  [X] VCL_STARTUP_TIMELINE=1: the start-up timeline on standard error
//      (platform/startup/startup_timeline.h).
//  [X] SIGTERM and SIGINT end the program with exit code 0 from its first static initialiser
//      on (sdl2/termination.cpp): the handler is installed by a constructor that runs before
//      the program's other ones.
#include <cstdlib>
#include <string>

#include <vcl.h>
#include "platform/startup/startup_timeline.h"
#include "platform/vcl/backend.h"
#include "platform/vcl/sdl2/sdl2_backend.h"

// Before every other static initialiser of the program (101 is the first priority a program may
// use), after those of the libraries it loads.
__attribute__((constructor(101))) static void endOnTerminatingSignals() {
    vcl::sdl2::installTerminationHandler();
}

int main(int argc, char** argv) {
    startup::step("main");
    vcl::sdl2::install();
    if (argc > 0 && argv[0]) {
        const std::string path = argv[0];
        Application->Title = AnsiString(path.substr(path.find_last_of('/') + 1));
    }
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }

    int result = 1;
    try {
        vcl::initializeUnits();
        constexpr int kShowDefault = 10;  // SW_SHOWDEFAULT
        result = WinMain(nullptr, nullptr, commandLine.data(), kShowDefault);
    } catch (...) {
        Application->HandleException(nullptr);
        result = 1;
    }
    try {
        vcl::finalizeUnits();
    } catch (...) {
        Application->HandleException(nullptr);
        result = 1;
    }
    vcl::finalizeApplication();
    startup::step("exit");
    return result;
}
