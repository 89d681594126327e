// x11_session.h: a private X server (Xvfb) and a program started on it, for end-to-end tests.
// Needs: Xvfb on PATH, Xlib and XTest (link x11_test_support).
//
// XvfbServer starts `Xvfb -displayfd` on a free display number and stops it when destroyed.
// ChildProcess starts a program with a given working folder and extra environment, and waits
// for its exit code. X11Client finds top-level windows by title, reads their geometry and
// pixels (as 0xRRGGBB on any visual: TrueColor of 16 or 24 bits, or a PseudoColor palette),
// asks a window to close the way a window manager does (WM_DELETE_WINDOW), and reads what a
// window manager keeps on a window.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace e2e {

using XWindow = unsigned long;  // an X window id (XID)

// How long a server asked to end (SIGTERM) is given before it is killed.
inline constexpr int kServerEndMs = 3000;

class XvfbServer {
public:
    // Starts the server with one screen of width x height x depth; display() is empty on failure.
    XvfbServer(int width, int height, int depth = 24);
    ~XvfbServer();  // asks the server to end, and kills it when it has not within kServerEndMs
    const std::string& display() const { return display_; }  // e.g. ":17"

private:
    pid_t pid_ = -1;
    std::string display_;
};

class ChildProcess {
public:
    // extraEnvironment entries are NAME=value, or NAME alone to remove NAME. Standard error
    // goes to stderrPath when it is not empty; the program gets `arguments` after its name.
    ChildProcess(const std::string& program, const std::string& workingFolder,
                 const std::vector<std::string>& extraEnvironment,
                 const std::string& stderrPath = "",
                 const std::vector<std::string>& arguments = {});
    ~ChildProcess();  // kills the child if it still runs
    bool started() const { return pid_ > 0; }
    // The exit code, or nullopt when the child did not end by itself within the time
    // (or ended by a signal).
    std::optional<int> waitForExit(int timeoutMs);
    bool running();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

struct Geometry {
    int x = 0;  // of the window's client area on the root window
    int y = 0;
    int width = 0;
    int height = 0;
};

class X11Client {
public:
    explicit X11Client(const std::string& display);
    ~X11Client();
    bool connected() const { return display_ != nullptr; }

    // The first mapped top-level window whose title is `title`, waiting up to timeoutMs.
    std::optional<XWindow> waitForWindow(const std::string& title, int timeoutMs);
    std::string title(XWindow w);
    Geometry geometry(XWindow w);
    // The window's client area as 0xRRGGBB pixels, rows top to bottom, whatever the visual:
    // TrueColor channels widened to 8 bits (a 5-bit 31 reads 255), palette entries looked up
    // in the window's colormap (their 16-bit channels cut to 8).
    std::vector<uint32_t> capture(XWindow w, const Geometry& g);
    // Sends WM_PROTOCOLS / WM_DELETE_WINDOW, the close request of a window manager.
    void requestClose(XWindow w);
    // Moves the pointer to (x, y) on the root window, and clicks its first button there,
    // through XTest: the server makes the events (motion, enter, leave, buttons) as it does
    // for a real mouse.
    void movePointer(int x, int y);
    void click(int x, int y);

    // For fault tests. Each request is sent (flushed, and for the drawing ones also completed
    // by the server) before the call returns.
    // Like waitForWindow, but at any depth under the root: a window manager puts top-level
    // windows into frames of its own.
    std::optional<XWindow> waitForClientWindow(const std::string& title, int timeoutMs);
    // The same, looked for once: the viewable window titled `title` at any depth, if any.
    std::optional<XWindow> findWindow(const std::string& title);
    void resize(XWindow w, int width, int height);  // XResizeWindow, the client area's new size
    void unmap(XWindow w);
    void map(XWindow w);
    void iconify(XWindow w);  // XIconifyWindow: a request to the window manager, if one runs
    bool viewable(XWindow w);
    // The ICCCM WM_STATE a window manager keeps on a client: 1 normal, 3 iconic; nullopt
    // without one.
    std::optional<long> wmState(XWindow w);
    // `count` expose events on the whole window (XClearArea with exposures), in a tight loop.
    void exposeBurst(XWindow w, int count);
    // Draws one colour (0xRRGGBB) over the whole window from this connection, the way any
    // client may: what the program shows afterwards it has drawn again.
    void fill(XWindow w, uint32_t rgb);
    // Sends _NET_WM_PING and waits for the answer a responsive client sends back to the root
    // window (the check a window manager makes for hung programs).
    bool ping(XWindow w, int timeoutMs);
    // The root window has a _NET_SUPPORTING_WM_CHECK: an EWMH window manager runs.
    bool windowManagerRunning();
    // Waits until a window manager has taken a window of ours in (mapped it with a WM_STATE),
    // so that it is past its start-up: a manager that has just started may leave a map request
    // unanswered until some other event arrives, and SDL waits for its window to be mapped.
    // A fresh probe window is mapped every 250 ms; all are destroyed before returning.
    bool waitUntilManaging(int timeoutMs);
    // Both of the above: a window manager just started runs and maps windows.
    bool waitForWindowManager(int timeoutMs);
    // The top-level window that holds `w`: a window manager's frame around it, or `w` itself.
    XWindow topLevel(XWindow w);
    // The _NET_FRAME_EXTENTS a window manager sets on a window it decorates.
    struct FrameExtents {
        long left = 0, right = 0, top = 0, bottom = 0;
    };
    std::optional<FrameExtents> frameExtents(XWindow w);

private:
    _XDisplay* display_ = nullptr;
};

// The full path of an executable found on PATH, or nullopt (e.g. onPath("openbox")).
std::optional<std::string> onPath(const std::string& program);

// The resident set size of a live process in kB (VmRSS of /proc/<pid>/status), or nullopt.
std::optional<long> residentKilobytes(pid_t pid);

}  // namespace e2e
