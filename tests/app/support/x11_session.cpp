// x11_session.cpp: Xvfb, child processes and the X11 queries of the end-to-end tests.
// Needs: Xlib, XTest, POSIX spawn (posix_spawn_file_actions_addchdir_np: glibc 2.29+).
#include "tests/app/support/x11_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <thread>

// Starts and ends child processes with posix_spawn, and drives and inspects windows through one
// Xlib connection per client. Xvfb picks its own display number and reports it through a pipe;
// that name is what a client opens and what a child gets in its environment. Waits are polling
// loops against a steady-clock deadline. Requests that later steps depend on end in XSync, which
// returns once the server has processed them, though the program owning the window may not have
// reacted yet.
extern char** environ;

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// The pointers lead into the strings of args, so args must stay alive and unchanged until the
// spawn call has returned. The closing null is how posix_spawn finds the end of the list.
std::vector<char*> argvOf(std::vector<std::string>& args) {
    std::vector<char*> out;
    for (auto& a : args) out.push_back(a.data());
    out.push_back(nullptr);
    return out;
}

// Xlib's default handler ends the process on a protocol error. A window can vanish between being
// listed and being asked about, so errors are dropped here and callers go by the return values.
// The handler is process-wide, not per connection.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

XvfbServer::XvfbServer(int width, int height, int depth) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The close comes before the dup2 because the read end may itself be descriptor 3; closing it
    // afterwards would close the copy just made for -displayfd.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {
        "Xvfb",
        "-displayfd",
        "3",
        "-screen",
        "0",
        std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth),
        "-nolisten",
        "tcp",
        "-noreset"};
    auto argv = argvOf(args);
    const int rc = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write end. Otherwise a server that dies before reporting would
    // never bring end of file, and the loop below would run to its deadline.
    close(fds[1]);
    if (rc != 0) {
        pid_ = -1;
        close(fds[0]);
        return;
    }
    // Xvfb writes the display number and a newline to fd 3 once it accepts connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    // Polling in slices of 200 ms lets the deadline be looked at between them; a slice with
    // nothing to read leaves revents at 0 and goes round again.
    while (Clock::now() < deadline && poll(&p, 1, 200) >= 0) {
        if (!(p.revents & (POLLIN | POLLHUP))) continue;
        char c;
        if (read(fds[0], &c, 1) != 1) break;
        if (c == '\n') {
            // The name is set at the newline and not before, so the bytes '9', '9', '\n' give
            // ":99" while a number cut short leaves display_ empty, the sign that the server did
            // not start.
            display_ = ":" + number;
            break;
        }
        number += c;
    }
    close(fds[0]);
}

// Xvfb has been seen to miss a SIGTERM: after a burst of exposes it stayed in its wait for
// twelve minutes, and the test with it. A server that has not ended a while after being asked
// is killed.
XvfbServer::~XvfbServer() {
    // After a failed spawn pid_ is -1, and kill(-1, ...) would signal every process this user may
    // signal.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    const auto deadline = Clock::now() + kServerEndMs * std::chrono::milliseconds(1);
    // waitpid gives 0 while the server still runs. Once it has ended, the same call reaps it, so
    // no zombie stays behind.
    while (waitpid(pid_, nullptr, WNOHANG) == 0) {
        if (Clock::now() >= deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

ChildProcess::ChildProcess(const std::string& program, const std::string& workingFolder,
                           const std::vector<std::string>& extraEnvironment,
                           const std::string& stderrPath,
                           const std::vector<std::string>& arguments) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    for (const auto& extra : extraEnvironment) {
        // An entry "NAME=value" replaces the variable and a bare "NAME" just removes it. The
        // comparison includes the '=', so "DISPLAY=:5" takes out "DISPLAY=:0" but leaves a
        // variable called DISPLAY_X alone.
        const std::string name = extra.substr(0, extra.find('='));
        std::erase_if(env, [&](const std::string& e) {
            return e.compare(0, name.size() + 1, name + "=") == 0;
        });
        if (extra.find('=') != std::string::npos) env.push_back(extra);
    }
    std::vector<std::string> args = {program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    auto argv = argvOf(args);
    auto envp = argvOf(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the order they are added, so a relative stderrPath is opened inside
    // workingFolder, not in the parent's folder.
    posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    if (!stderrPath.empty())
        posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // posix_spawn does not search PATH, so program has to be a path to the file; onPath() turns a
    // bare name into one.
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
    // Asking running() first also reaps a child that has already ended, so the kill cannot hit
    // another process that was given the same pid.
    if (running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool ChildProcess::running() {
    // waitpid can report an ended child just once, so the result is kept in status_ and later
    // calls answer from there.
    if (pid_ <= 0 || status_) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // Death by a signal is kept as -1, which no exit code can equal since those are 0 to 255;
        // waitForExit() turns it into nullopt.
        if (!WIFEXITED(status)) status_ = -1;
        return false;
    }
    return true;
}

std::optional<int> ChildProcess::waitForExit(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (running() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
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
    // The length is counted in 32-bit units, so up to 4096 bytes of title are read. When the UTF-8
    // title is absent, empty or of another type, the older WM_NAME is asked for instead.
    if (XGetWindowProperty(display_, w, netName, 0, 1024, False, utf8, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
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

// Looks at direct children of the root and no deeper. Where a window manager puts windows inside
// frames of its own, waitForClientWindow() is the one that searches further down.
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
    // Zeroed first, so a window that no longer exists comes back as 0 x 0 instead of stack
    // garbage.
    XWindowAttributes a{};
    XGetWindowAttributes(display_, w, &a);
    int x = 0, y = 0;
    ::Window child;
    // The attributes give a position relative to the parent, which may be a window manager's
    // frame. Translating the window's (0, 0) to the root gives the screen coordinates that
    // movePointer() and click() take.
    XTranslateCoordinates(display_, w, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return {x, y, a.width, a.height};
}

namespace {

// One TrueColor channel of a pixel widened to 8 bits: a 5-bit channel's 31 reads 255.
uint32_t channel(unsigned long pixel, unsigned long mask) {
    // A zero mask has no lowest set bit to shift to and would lead to a division by zero. For a
    // mask of 0x07e0 the shift is 5 and top is 63, so a field of 32 becomes 32 * 255 / 63 = 129.
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const unsigned long top = mask >> shift;
    return static_cast<uint32_t>(((pixel & mask) >> shift) * 255 / top);
}

// 0xRRGGBB as the pixel value of a TrueColor visual.
unsigned long trueColorPixel(const Visual* v, uint32_t rgb) {
    auto place = [](uint32_t c8, unsigned long mask) {
        if (mask == 0) return 0ul;
        const int shift = std::countr_zero(mask);
        // Adding 127 before dividing by 255 rounds to the nearest level. For 128 in a 5-bit
        // channel, (128 * 31 + 127) / 255 is 16, where plain division would give 15.
        return ((static_cast<unsigned long>(c8) * (mask >> shift) + 127) / 255) << shift;
    };
    return place(rgb >> 16 & 0xff, v->red_mask) | place(rgb >> 8 & 0xff, v->green_mask) |
           place(rgb & 0xff, v->blue_mask);
}

bool isTrueColor(const Visual* v) { return v->c_class == TrueColor || v->c_class == DirectColor; }

}  // namespace

std::vector<uint32_t> X11Client::capture(XWindow w, const Geometry& g) {
    std::vector<uint32_t> out;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display_, w, &a)) return out;
    // The request fails when the window is not viewable or has shrunk below g since it was
    // measured. The result is then empty, so Frame::complete() is false and a polling caller tries
    // again.
    XImage* image = XGetImage(display_, w, 0, 0, g.width, g.height, AllPlanes, ZPixmap);
    if (!image) return out;
    out.resize(static_cast<size_t>(g.width) * g.height);
    std::map<unsigned long, uint32_t> palette;  // PseudoColor: each index looked up once
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            uint32_t& rgb = out[static_cast<size_t>(y) * g.width + x];
            if (isTrueColor(a.visual)) {
                rgb = channel(p, a.visual->red_mask) << 16 | channel(p, a.visual->green_mask) << 8 |
                      channel(p, a.visual->blue_mask);
                continue;
            }
            // On a visual without channel masks a pixel is an index into the colormap, and each
            // XQueryColor is a round trip to the server. The map keeps that to one per distinct
            // index instead of one per pixel.
            auto known = palette.find(p);
            if (known == palette.end()) {
                XColor c{};
                c.pixel = p;
                XQueryColor(display_, a.colormap, &c);
                known = palette
                            .emplace(p, uint32_t{c.red} >> 8 << 16 | uint32_t{c.green} >> 8 << 8 |
                                            c.blue >> 8)
                            .first;
            }
            rgb = known->second;
        }
    XDestroyImage(image);
    return out;
}

void X11Client::requestClose(XWindow w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the message to the client that created the
    // window. It is a request: the program decides for itself whether to end, unlike with a kill.
    XSendEvent(display_, w, False, NoEventMask, &e);
    XFlush(display_);
}

void X11Client::movePointer(int x, int y) {
    XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
    // Waiting for the server makes each move take effect before the next request, so two moves in
    // a row are two separate motions at the server.
    XSync(display_, False);
}

void X11Client::click(int x, int y) {
    movePointer(x, y);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
}

namespace {

// The first viewable window titled `wanted` in the tree under `w`, depth first.
std::optional<XWindow> findTitled(X11Client& client, Display* d, ::Window w,
                                  const std::string& wanted, int depth) {
    ::Window root, parent, *children = nullptr;
    unsigned int count = 0;
    // The root is searched at depth 0, so windows up to nine levels below it are found. A window
    // destroyed during the walk fails XQueryTree and just ends its own branch.
    if (depth > 8 || !XQueryTree(d, w, &root, &parent, &children, &count)) return std::nullopt;
    std::optional<XWindow> found;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable &&
            client.title(children[i]) == wanted)
            found = children[i];
        else
            found = findTitled(client, d, children[i], wanted, depth + 1);
    }
    if (children) XFree(children);
    return found;
}

}  // namespace

std::optional<XWindow> X11Client::waitForClientWindow(const std::string& wanted, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
        if (auto found = findWindow(wanted)) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

// One look without waiting; waitForClientWindow() repeats it every 20 ms.
std::optional<XWindow> X11Client::findWindow(const std::string& wanted) {
    return findTitled(*this, display_, DefaultRootWindow(display_), wanted, 0);
}

void X11Client::resize(XWindow w, int width, int height) {
    // After the sync the server has the request, but the program may not have handled the new
    // size, and a window manager may step in first. A ping() afterwards shows that the program has
    // caught up.
    XResizeWindow(display_, w, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display_, False);
}

void X11Client::unmap(XWindow w) {
    XUnmapWindow(display_, w);
    XSync(display_, False);
}

void X11Client::map(XWindow w) {
    XMapWindow(display_, w);
    XSync(display_, False);
}

void X11Client::iconify(XWindow w) {
    // This sends a message to the root window asking the window manager to iconify; with no window
    // manager running, nothing happens.
    XIconifyWindow(display_, w, DefaultScreen(display_));
    XSync(display_, False);
}

bool X11Client::viewable(XWindow w) {
    XWindowAttributes a{};
    return XGetWindowAttributes(display_, w, &a) && a.map_state == IsViewable;
}

// WM_STATE is set by the window manager on windows it manages, so nullopt means the window is not
// managed; waitUntilManaging() relies on that. The first item is the state, 1 for normal and 3 for
// iconic.
std::optional<long> X11Client::wmState(XWindow w) {
    const Atom state = XInternAtom(display_, "WM_STATE", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::optional<long> result;
    if (XGetWindowProperty(display_, w, state, 0, 2, False, state, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        // Xlib hands out format 32 items as longs, even where a long has 64 bits, so the data must
        // be read through a long pointer.
        if (format == 32 && count >= 1) result = reinterpret_cast<long*>(data)[0];
        XFree(data);
    }
    return result;
}

void X11Client::exposeBurst(XWindow w, int count) {
    // A width and height of 0 reach to the window's far edges, and True asks for an Expose event
    // on the cleared area. The flush afterwards sends the requests without waiting for the server.
    for (int i = 0; i < count; ++i) XClearArea(display_, w, 0, 0, 0, 0, True);
    XFlush(display_);
}

void X11Client::fill(XWindow w, uint32_t rgb) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display_, w, &a)) return;
    unsigned long pixel = 0;
    if (isTrueColor(a.visual)) {
        pixel = trueColorPixel(a.visual, rgb);
    } else {
        XColor c{};
        // Multiplying by 257 repeats the byte in both halves of the 16-bit value: 0xff becomes
        // 0xffff and 0x80 becomes 0x8080. If no colour can be allocated, pixel stays 0.
        c.red = static_cast<unsigned short>((rgb >> 16 & 0xff) * 257);
        c.green = static_cast<unsigned short>((rgb >> 8 & 0xff) * 257);
        c.blue = static_cast<unsigned short>((rgb & 0xff) * 257);
        if (XAllocColor(display_, a.colormap, &c))
            pixel = c.pixel;  // the nearest entry it can give
    }
    GC gc = XCreateGC(display_, w, 0, nullptr);
    XSetForeground(display_, gc, pixel);
    XFillRectangle(display_, w, gc, 0, 0, static_cast<unsigned>(a.width),
                   static_cast<unsigned>(a.height));
    XFreeGC(display_, gc);
    XSync(display_, False);
}

bool X11Client::ping(XWindow w, int timeoutMs) {
    const Atom protocols = XInternAtom(display_, "WM_PROTOCOLS", False);
    const Atom pingAtom = XInternAtom(display_, "_NET_WM_PING", False);
    const ::Window root = DefaultRootWindow(display_);
    // The answer goes to the root window for clients listening to its substructure.
    XSelectInput(display_, root, SubstructureNotifyMask);
    static long token = 1000;
    // The number grows with each ping, 1001 and then 1002, so a late answer to a ping that timed
    // out is not taken for the answer to the next one.
    const long sent = ++token;  // in the timestamp field, which the answer carries back
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = protocols;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(pingAtom);
    e.xclient.data.l[1] = sent;
    e.xclient.data.l[2] = static_cast<long>(w);
    XSendEvent(display_, w, False, NoEventMask, &e);
    XFlush(display_);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    bool answered = false;
    while (!answered && Clock::now() < deadline) {
        // XNextEvent blocks when the queue is empty, which would outlast the deadline; XPending
        // makes sure there is an event to take.
        while (!answered && XPending(display_)) {
            XEvent in;
            XNextEvent(display_, &in);
            answered = in.type == ClientMessage && in.xclient.message_type == protocols &&
                       in.xclient.data.l[0] == static_cast<long>(pingAtom) &&
                       in.xclient.data.l[1] == sent;
        }
        if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    XSelectInput(display_, root, NoEventMask);
    XSync(display_, True);  // drop what the listening brought in
    return answered;
}

bool X11Client::windowManagerRunning() {
    const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &after, &data) == Success &&
        data) {
        // The property shows that a window manager has announced itself, not that it is handling
        // windows yet, which is why waitForWindowManager() goes on to waitUntilManaging().
        found = count == 1;
        XFree(data);
    }
    return found;
}

bool X11Client::waitUntilManaging(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<::Window> probes;
    bool managed = false;
    while (!managed && Clock::now() < deadline) {
        // A window mapped too early may be missed by the window manager, so a new probe is mapped
        // about every 250 ms. Earlier probes stay in the check, since a slow window manager may
        // pick up any of them.
        const ::Window probe =
            XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 8, 8, 0, 0, 0);
        probes.push_back(probe);
        XMapWindow(display_, probe);
        XSync(display_, False);
        const auto next = Clock::now() + std::chrono::milliseconds(250);
        while (!managed && Clock::now() < next) {
            for (::Window p : probes) managed = managed || wmState(p).has_value();
            if (!managed) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // Every probe is destroyed on success and on timeout alike, so later window searches do not
    // meet them.
    for (::Window p : probes) XDestroyWindow(display_, p);
    XSync(display_, False);
    return managed;
}

bool X11Client::waitForWindowManager(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!windowManagerRunning()) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // The second stage gets at least a second, so the whole wait can run past timeoutMs: with 5000
    // ms and an announcement after 4800, 200 are left, 1000 are given, and the end may come near
    // 5800.
    return waitUntilManaging(static_cast<int>(std::max<long>(left.count(), 1000)));
}

XWindow X11Client::topLevel(XWindow w) {
    for (;;) {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, w, &root, &parent, &children, &count)) return w;
        if (children) XFree(children);
        // The climb stops at the window directly under the root, which is the window manager's
        // frame if there is one, or w itself if not. A parent of 0 means w was the root.
        if (parent == root || parent == 0) return w;
        w = parent;
    }
}

std::optional<X11Client::FrameExtents> X11Client::frameExtents(XWindow w) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<FrameExtents> out;
    const Atom extents = XInternAtom(display_, "_NET_FRAME_EXTENTS", False);
    // A missing property still returns Success, with type None and no items, so type, format and
    // count have to be checked before four values are read. The data is freed outside the branch
    // because a mismatch may have allocated some too.
    if (XGetWindowProperty(display_, w, extents, 0, 4, False, XA_CARDINAL, &type, &format, &items,
                           &after, &data) == Success &&
        type == XA_CARDINAL && format == 32 && items == 4) {
        const long* v = reinterpret_cast<const long*>(data);
        out = FrameExtents{v[0], v[1], v[2], v[3]};
    }
    if (data) XFree(data);
    return out;
}

std::optional<std::string> onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // An empty entry in PATH means the current folder: "/usr/bin::/bin" tries "./" plus the
        // name in second place. The first executable match wins, as in a shell.
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

std::optional<long> residentKilobytes(pid_t pid) {
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (!f) return std::nullopt;
    std::optional<long> result;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        long kb = 0;
        // The blank in the pattern matches any run of spaces and tabs, so "VmRSS:", a tab and
        // "5120 kB" give 5120. A process without that line, such as a zombie, gives nullopt.
        if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) {
            result = kb;
            break;
        }
    }
    std::fclose(f);
    return result;
}

}  // namespace e2e
