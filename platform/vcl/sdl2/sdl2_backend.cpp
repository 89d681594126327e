// sdl2_backend.cpp: SDL's video start, window creation, event translation, message box, display.
// Needs: SDL2 2.0.22+ (SDL_HINT_VIDEODRIVER read as a hint), Xlib (the error filter).
#include "platform/vcl/sdl2/sdl2_backend.h"

#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/startup/startup_timeline.h"
#include "platform/vcl/form_access.h"
#include "platform/vcl/sdl2/sdl2_window.h"

namespace vcl::sdl2 {
namespace {

constexpr const char* kWindowData = "vcl.form";  // SDL window data key -> SdlFormWindow*

bool headlessDriver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

int startSdlVideo() { return SDL_InitSubSystem(SDL_INIT_VIDEO); }

bool named(const char* variable) {
    const char* v = std::getenv(variable);
    return v && *v;
}

// Without a session bus to connect to, libdbus "autolaunches" one: SDL's video start (which
// asks for the bus, for input methods and the screen saver) forks the program and searches
// PATH for dbus-launch, about 2 ms of the start on a display without a desktop session (and
// every page written afterwards is copied once, the fork having shared it). A bus started
// that way has neither service SDL wants on it. So when no bus is named
// (DBUS_SESSION_BUS_ADDRESS) and none is at libdbus's other place ($XDG_RUNTIME_DIR/bus), the
// address is set to one of no transport, which libdbus refuses at once; SDL then goes on
// without D-Bus as it does when the launch fails (the X screen-saver extension instead).
void noSessionBusAutolaunch() {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        struct stat st {};
        if (::stat((std::string(runtime) + "/bus").c_str(), &st) == 0) return;  // libdbus uses it
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", kNoSessionBus, 0);
}

// A Wayland compositor may be reached: through a socket handed down (WAYLAND_SOCKET), an
// absolute WAYLAND_DISPLAY, or a socket name (WAYLAND_DISPLAY, else wayland-0) in the runtime
// folder. Without any of them libwayland would only print that XDG_RUNTIME_DIR is not set.
bool waylandReachable() {
    if (named("WAYLAND_SOCKET")) return true;
    const char* socket = std::getenv("WAYLAND_DISPLAY");
    return (socket && socket[0] == '/') || named("XDG_RUNTIME_DIR");
}

// The drivers SDL's video is started with, one at a time, when none is asked for: X11 where
// DISPLAY names a server (SDL's own first choice, and XWayland's on a Wayland desktop), then
// Wayland where a compositor may be reached. SDL's other drivers are not tried: its offscreen
// and dummy ones show nothing to anybody, and the program is for desktops.
std::vector<std::string> driversToTry() {
    std::vector<std::string> drivers;
    if (named("DISPLAY")) drivers.push_back("x11");
    if (waylandReachable()) drivers.push_back("wayland");
    return drivers;
}

// The display decision and SDL's video, one per backend. SDL's video is the process's, and SDL
// wants it used from the thread that started it: every member runs on that one thread, the
// program's (the framework's message loop, its forms and the device's calls into the display
// and the window all run there), which start() checks in debug builds. So nothing here is
// shared between threads, and none of it needs a lock.
class Video {
public:
    // Starts SDL's video once; raises Exception when there is no display. Unless a driver was
    // asked for (SDL_VIDEODRIVER), the drivers of driversToTry are tried in turn; none of them
    // is no display, said without asking SDL (whose Wayland probe would complain on standard
    // error). A display that is named, or a driver asked for, is tried again a few times first.
    void start();
    // SDL's video stopped (SDL_Quit): a later start decides again.
    void stop();
    void setStarter(VideoStarter starter) { starter_ = starter ? starter : startSdlVideo; }

private:
    enum class State { Undecided, Running, NoDisplay };

    [[noreturn]] void noDisplay() const {
        throw Exception(AnsiString("cannot open a window: no display (") + noDisplayReason_ + ")");
    }
    void composeTableFor(const std::string& driver);
    void checkThread() {
        if (thread_ == std::thread::id()) thread_ = std::this_thread::get_id();
        assert(thread_ == std::this_thread::get_id() &&
               "SDL's video is started, used and stopped on one thread: the one that started it");
    }

    VideoStarter starter_ = startSdlVideo;
    State state_ = State::Undecided;
    std::string noDisplayReason_;
    // Xlib's input method is given an empty compose table (XCOMPOSEFILE=/dev/null) unless the
    // user names one: the framework reads no text, so compose sequences are never used, and
    // parsing the locale's table (twice, as SDL opens the input method) would be most of the time
    // from start to the first frame on X11. Wayland's keyboard library (xkbcommon) cannot read
    // /dev/null and says so, so for Wayland the variable is taken back (the locale's table is
    // then read, once).
    bool composeFileSet_ = false;
    std::string driverSetHere_;  // the last driver start() asked SDL for itself
    std::thread::id thread_;     // the thread SDL's video was first started on
};

void Video::composeTableFor(const std::string& driver) {
    const bool wayland = driver.find("wayland") != std::string::npos;
    const char* now = std::getenv("XCOMPOSEFILE");
    if (!wayland && !now) {
        setenv("XCOMPOSEFILE", "/dev/null", 0);
        composeFileSet_ = true;
    } else if (wayland && composeFileSet_ && now && std::strcmp(now, "/dev/null") == 0) {
        unsetenv("XCOMPOSEFILE");  // ours, not the user's
        composeFileSet_ = false;
    }
}

void Video::start() {
    checkThread();
    if (state_ == State::Running && SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (state_ == State::NoDisplay) noDisplay();
    // Window surfaces in plain memory (XShm on X11). With acceleration SDL would put a GL
    // renderer behind the first SDL_GetWindowSurface and, to get one, destroy and remake the
    // shown window under the user's eyes. SDL_FRAMEBUFFER_ACCELERATION in the environment wins.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // ours (termination.cpp) stay
    noSessionBusAutolaunch();
    // Asked for: in the environment, or as a hint by the program itself (not one set here).
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool driverAsked = asked && *asked && driverSetHere_ != asked;
    const std::vector<std::string> drivers =
        driverAsked ? std::vector<std::string>{asked} : driversToTry();
    if (drivers.empty()) {
        state_ = State::NoDisplay;
        noDisplayReason_ = "neither DISPLAY nor WAYLAND_DISPLAY names one";
        noDisplay();
    }
    const bool worthRetrying = driverAsked || named("DISPLAY") || named("WAYLAND_DISPLAY");
    for (int attempt = 1;; ++attempt) {
        noDisplayReason_.clear();
        for (const std::string& driver : drivers) {
            // X11 only: Xlib's settings, before SDL's X11 driver connects.
            if (driver.find("x11") != std::string::npos) installXErrorFilter();
            composeTableFor(driver);
            if (!driverAsked) {
                SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
                driverSetHere_ = driver;
            }
            if (starter_() == 0) {
                state_ = State::Running;
                startup::step("video started (display connected)");
                return;
            }
            if (!noDisplayReason_.empty()) noDisplayReason_ += "; ";
            noDisplayReason_ += SDL_GetError();
        }
        if (!worthRetrying || attempt >= kVideoAttempts) break;
        SDL_Delay(static_cast<Uint32>(kVideoRetryWaitMs * attempt));
    }
    state_ = State::NoDisplay;
    noDisplay();
}

void Video::stop() {
    checkThread();
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();  // clears every hint, the driver one set here too
    state_ = State::Undecided;
    driverSetHere_.clear();
    thread_ = {};  // stopped: it may be started again, on any thread
}

SdlFormWindow* formWindowOf(Uint32 windowId) {
    SDL_Window* w = SDL_GetWindowFromID(windowId);
    return w ? static_cast<SdlFormWindow*>(SDL_GetWindowData(w, kWindowData)) : nullptr;
}

// Our event for an SDL event; false for events the framework does not handle.
bool translate(const SDL_Event& in, Event& out) {
    if (in.type == SDL_QUIT) {
        out = {Event::Type::Quit, nullptr};
        return true;
    }
    if (in.type != SDL_WINDOWEVENT) return false;
    SdlFormWindow* w = formWindowOf(in.window.windowID);
    if (!w) return false;
    w->windowSystemChanged();
    out = {};
    out.window = w->handle();
    switch (in.window.event) {
        case SDL_WINDOWEVENT_EXPOSED: out.type = Event::Type::Paint; return true;
        case SDL_WINDOWEVENT_SHOWN: out.type = Event::Type::Shown; return true;
        case SDL_WINDOWEVENT_HIDDEN: out.type = Event::Type::Hidden; return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            out.type = Event::Type::Resized;
            out.x = in.window.data1;
            out.y = in.window.data2;
            return true;
        case SDL_WINDOWEVENT_MOVED:
            out.type = Event::Type::Moved;
            out.x = in.window.data1;
            out.y = in.window.data2;
            return true;
        case SDL_WINDOWEVENT_MINIMIZED: out.type = Event::Type::Minimized; return true;
        case SDL_WINDOWEVENT_RESTORED: out.type = Event::Type::Restored; return true;
        case SDL_WINDOWEVENT_CLOSE: out.type = Event::Type::Close; return true;
        default: return false;  // RESIZED comes with SIZE_CHANGED; focus and pointer events unused
    }
}

class SdlBackend final : public Backend {
public:
    std::unique_ptr<FormWindow> createWindow(const WindowRequest& request) override {
        video_.start();
        SDL_Window* w = SDL_CreateWindow(request.caption.c_str(), request.clientX, request.clientY,
                                         request.clientWidth, request.clientHeight,
                                         SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
        if (!w) throw Exception(AnsiString("cannot open a window: ") + SDL_GetError());
        startup::step("window: SDL window created");
        auto made = std::make_unique<SdlFormWindow>(w);
        SDL_SetWindowData(w, kWindowData, made.get());
        return made;
    }

    bool pollEvent(Event& out) override {
        if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (translate(e, out)) return true;
        return false;
    }

    bool waitEvent(Event& out) override {
        SDL_Event e;
        for (;;) {
            // Without video, or when SDL cannot wait, no event can come any more.
            if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_WaitEvent(&e)) return false;
            if (translate(e, out)) return true;
        }
    }

    bool showMessageBox(const AnsiString& title, const AnsiString& text) override {
        try {
            video_.start();
        } catch (const Exception&) {
            return false;
        }
        if (headlessDriver()) return false;
        return showErrorBox(title.c_str(), text.c_str());
    }

    void shutdown() override { video_.stop(); }

    Video& video() { return video_; }

private:
    Video video_;
};

SdlBackend& sdlBackend() {
    static SdlBackend sdl;
    return sdl;
}

class SdlDisplay final : public window::Display {
public:
    // Zeros when there is no display.
    window::DisplayMode mode() const override {
        try {
            sdlBackend().video().start();
        } catch (const Exception&) {
            return {};
        }
        // The display of the first form window there is, else the first display.
        int index = 0;
        for (TForm* form : liveForms())
            if (auto* w = dynamic_cast<SdlFormWindow*>(FormAccess::window(*form))) {
                index = std::max(SDL_GetWindowDisplayIndex(w->sdl()), 0);
                break;
            }
        SDL_DisplayMode m{};
        if (SDL_GetCurrentDisplayMode(index, &m) != 0 && SDL_GetDesktopDisplayMode(index, &m) != 0)
            return {};
        // Bits per pixel as stored: XRGB8888 is 32 (SDL_BITSPERPIXEL would say 24).
        return {m.w, m.h, m.refresh_rate, static_cast<int>(SDL_BYTESPERPIXEL(m.format)) * 8};
    }
};

}  // namespace

Backend& backend() { return sdlBackend(); }

void setVideoStarter(VideoStarter starter) { sdlBackend().video().setStarter(starter); }

void install() {
    static SdlDisplay display;
    installTerminationHandler();
    installBackend(&backend());
    window::setDisplay(&display);
}

SDL_Window* sdlWindow(HWND handle) {
    TForm* form = formOfWindow(handle);
    if (!form || !FormAccess::window(*form)) return nullptr;
    auto* w = dynamic_cast<SdlFormWindow*>(FormAccess::window(*form));
    return w ? w->sdl() : nullptr;
}

}  // namespace vcl::sdl2
