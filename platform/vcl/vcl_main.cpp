// vcl_main.cpp: the process entry of a framework program: units, WinMain, and the end.
// Needs: the SDL2 backend (the window system a real program runs on).
//
//  [X] The SDL2 backend installed before anything runs; Application->Title = the program's name.
//  [X] Unit initialisations before WinMain, finalisations after it (reverse order).
//  [X] The forms and windows destroyed after the finalisations; WinMain's result returned.
//  [X] An exception escaping a unit or WinMain is shown with ShowException; the result is 1.
//  [X] VCL_STARTUP_TIMELINE=1: the start-up timeline on standard error (startup_timeline.h).
//  [X] Start-up: Xlib's input method is given an empty compose table (XCOMPOSEFILE=/dev/null)
//      unless the user names one. The framework reads no text, so compose sequences are never
//      used, and parsing the locale's table (twice, as SDL opens the input method) was most of
//      the time from start to the first frame.
#include <cstdlib>
#include <string>

#include "backend.h"
#include "sdl2/sdl2_backend.h"
#include "startup_timeline.h"
#include "vcl.h"

int main(int argc, char** argv) {
    vcl::startupStep("main");
    setenv("XCOMPOSEFILE", "/dev/null", 0);  // 0: a user's own compose file is kept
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
    vcl::startupStep("exit");
    return result;
}
