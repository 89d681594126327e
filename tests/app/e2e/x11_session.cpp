// x11_session.cpp: Xvfb, child processes and the X11 queries of the end-to-end tests.
// Needs: x11_session.h, Xlib, POSIX spawn.
#include "x11_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

// Starts helper processes with posix_spawn and talks to an X server through Xlib. XvfbServer
// learns its display number over a pipe, and that string is what an X11Client opens and a
// ChildProcess receives as DISPLAY. Each process object owns its pid: its destructor signals a
// live child and reaps it. X11Client keeps one connection for its window queries, and the pixels
// it captures are in the layout writePpm takes. Failures are reported as empty strings, empty
// vectors, nullopt or false, not as exceptions.
extern char** environ;

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// The result points into the strings of `args`, so these must outlive the spawn call and stay
// unchanged until then. The closing null ends the list for posix_spawn.
std::vector<char*> argvOf(std::vector<std::string>& args) {
    std::vector<char*> out;
    for (auto& a : args) out.push_back(a.data());
    out.push_back(nullptr);
    return out;
}

// Xlib's default handler ends the process on a protocol error, which a window vanishing between
// two queries is enough to cause.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

XvfbServer::XvfbServer(int width, int height, int depth) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-screen", "0",
                                     std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth),
                                     "-nolisten", "tcp", "-noreset"};
    auto argv = argvOf(args);
    const int rc = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, a server that dies early gives end of file on the read
    // below.
    close(fds[1]);
    if (rc != 0) {
        // A failed spawn leaves pid_ unspecified. The destructor skips -1, which kill would take
        // as every process this user may signal.
        pid_ = -1;
        close(fds[0]);
        return;
    }
    // Xvfb writes the display number and a newline to fd 3 once it accepts connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    // The 200 ms poll lets the deadline be checked while the server is silent. The bytes '4', '2',
    // newline give ":42"; end of file or a timeout leaves display_ as it was.
    while (Clock::now() < deadline && poll(&p, 1, 200) >= 0) {
        if (!(p.revents & (POLLIN | POLLHUP))) continue;
        char c;
        if (read(fds[0], &c, 1) != 1) break;
        if (c == '\n') {
            display_ = ":" + number;
            break;
        }
        number += c;
    }
    close(fds[0]);
}

XvfbServer::~XvfbServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

ChildProcess::ChildProcess(const std::string& program, const std::string& workingFolder,
                           const std::vector<std::string>& extraEnvironment,
                           const std::string& stderrPath) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    // "NAME=value" replaces an inherited variable, a bare "NAME" removes it. Matching on the name
    // plus "=" keeps DISPLAY from also erasing a variable whose name merely begins that way.
    for (const auto& extra : extraEnvironment) {
        const std::string name = extra.substr(0, extra.find('='));
        std::erase_if(env, [&](const std::string& e) { return e.compare(0, name.size() + 1, name + "=") == 0; });
        if (extra.find('=') != std::string::npos) env.push_back(extra);
    }
    std::vector<std::string> args = {program};
    auto argv = argvOf(args);
    auto envp = argvOf(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in order in the child, so a relative stderrPath is resolved against
    // workingFolder.
    posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    if (!stderrPath.empty())
        posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
    if (running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

// Reaps the child as a side effect. Once status_ is set the pid may be reused by the system, so it
// is not waited on or signalled again.
bool ChildProcess::running() {
    if (pid_ <= 0 || status_) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (!WIFEXITED(status)) status_ = -1;
        return false;
    }
    return true;
}

// Gives nullopt on timeout, after a failed start and when a signal ended the child, stored as -1.
// A timeout leaves the child running.
std::optional<int> ChildProcess::waitForExit(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (running() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (running() || !status_ || *status_ < 0) return std::nullopt;
    return status_;
}

X11Client::X11Client(const std::string& display) {
    display_ = XOpenDisplay(display.c_str());
    if (display_) XSetErrorHandler(ignoreXErrors);
}

X11Client::~X11Client() {
    if (display_) XCloseDisplay(display_);
}

std::string X11Client::title(XWindow w) {
    std::string result;
    Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    Atom netName = XInternAtom(display_, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    // The length 1024 counts 32-bit units, so up to 4096 bytes are read. A missing or empty
    // property falls through to the older WM_NAME.
    if (XGetWindowProperty(display_, w, netName, 0, 1024, False, utf8, &type, &format, &count,
                           &after, &data) == Success && data) {
        result.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
        if (!result.empty()) return result;
    }
    char* name = nullptr;
    if (XFetchName(display_, w, &name) && name) {
        result = name;
        XFree(name);
    }
    return result;
}

// Looks only at direct children of the root, so a client inside a window manager's frame is not
// examined itself.
std::optional<XWindow> X11Client::waitForWindow(const std::string& wanted, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
        ::Window root = DefaultRootWindow(display_), parent, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display_, root, &root, &parent, &children, &count)) {
            std::optional<XWindow> found;
            for (unsigned int i = 0; i < count && !found; ++i) {
                XWindowAttributes a;
                if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable &&
                    title(children[i]) == wanted)
                    found = children[i];
            }
            if (children) XFree(children);
            if (found) return found;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

Geometry X11Client::geometry(XWindow w) {
    // Zeroed so that a failed query gives size 0 x 0.
    XWindowAttributes a{};
    XGetWindowAttributes(display_, w, &a);
    int x = 0, y = 0;
    ::Window child;
    // The attributes hold a position relative to the parent, which may be a frame; translating the
    // window's origin gives root coordinates.
    XTranslateCoordinates(display_, w, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return {x, y, a.width, a.height};
}

// Reads from the window's own corner and ignores g.x and g.y. Returns an empty vector if the
// server refuses, as when the area exceeds the window.
std::vector<uint32_t> X11Client::capture(XWindow w, const Geometry& g) {
    std::vector<uint32_t> out;
    XImage* image = XGetImage(display_, w, 0, 0, g.width, g.height, AllPlanes, ZPixmap);
    if (!image) return out;
    out.resize(static_cast<size_t>(g.width) * g.height);
    // Rows follow one another: at width 870, pixel (2, 1) lands at index 872. The mask keeps the
    // low 24 bits.
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            out[static_cast<size_t>(y) * g.width + x] = XGetPixel(image, x, y) & 0xffffff;
    XDestroyImage(image);
    return out;
}

// Asks the window's owner to close it, as a window manager's close button does; the client decides
// what follows.
void X11Client::requestClose(XWindow w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, w, False, NoEventMask, &e);
    // No reply is awaited here, so without the flush the event could stay in Xlib's buffer.
    XFlush(display_);
}

// `pixels` must hold width * height entries, since the header is written from the sizes alone. A
// pixel 0x123456 becomes the bytes 0x12, 0x34, 0x56.
bool writePpm(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P6\n%d %d\n255\n", width, height);
    for (uint32_t p : pixels) {
        const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                      static_cast<unsigned char>(p >> 8), static_cast<unsigned char>(p)};
        std::fwrite(rgb, 1, 3, f);
    }
    return std::fclose(f) == 0;
}

}  // namespace e2e
