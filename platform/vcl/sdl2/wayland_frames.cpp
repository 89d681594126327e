// wayland_frames.cpp: a form window's frames in wl_shm buffers on the surface SDL made for it.
// Needs: SDL2 2.0.15+ (SDL_SysWMinfo's wl.display and wl.surface), libwayland-client.
// How: the window's wl_surface and wl_display come from SDL_GetWindowWMInfo. A registry of our
// own, on a queue of our own, binds wl_shm. Each buffer is a memfd of width x height x 4 bytes,
// mapped into the program, made into one wl_buffer (its pool destroyed straight away: the
// buffer keeps the memory). show() attaches the buffer, damages the whole surface and commits;
// the buffer is then busy until the compositor's release event, read from our queue whenever a
// frame begins. When every buffer is busy and no more may be made, one round trip on our queue
// lets the compositor release what it has done with.
#include "platform/vcl/sdl2/wayland_frames.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <climits>
#include <cstring>

namespace vcl::sdl2 {
namespace {

struct Buffer {
    wl_buffer* buffer = nullptr;
    void* pixels = nullptr;
    size_t bytes = 0;
    int width = 0, height = 0;
    bool busy = false;  // attached and not yet released by the compositor
};

void released(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }
const wl_buffer_listener kBufferListener = {released};

void destroy(Buffer& b) {
    if (b.buffer) wl_buffer_destroy(b.buffer);
    if (b.pixels) munmap(b.pixels, b.bytes);
    b = {};
}

}  // namespace

struct WaylandFrames::State {
    wl_display* display = nullptr;
    wl_surface* surface = nullptr;
    wl_event_queue* queue = nullptr;
    wl_display* displayOnQueue = nullptr;  // a wrapper of display whose new objects use queue
    wl_registry* registry = nullptr;
    wl_shm* shm = nullptr;
    Buffer buffers[kMaxBuffers];  // in place: the release listener holds each one's address
    Buffer* current = nullptr;    // the one being written, between begin and show

    ~State() {
        for (Buffer& b : buffers) destroy(b);
        if (shm) wl_shm_destroy(shm);
        if (registry) wl_registry_destroy(registry);
        if (displayOnQueue) wl_proxy_wrapper_destroy(displayOnQueue);
        if (queue) wl_event_queue_destroy(queue);
    }

    // A new buffer of width x height in `b`; false when the memory or the buffer cannot be made.
    bool make(Buffer& b, int width, int height) {
        const size_t stride = static_cast<size_t>(width) * 4;
        const size_t bytes = stride * static_cast<size_t>(height);
        if (stride > INT_MAX || bytes > INT_MAX) return false;  // wl_shm sizes are 32-bit
        const int fd = memfd_create("vcl-frame", MFD_CLOEXEC);
        if (fd < 0) return false;
        void* pixels = MAP_FAILED;
        if (ftruncate(fd, static_cast<off_t>(bytes)) == 0)
            // MAP_POPULATE: the pages are made now, not a fault at a time during the first
            // frame's copy (as populateForWriting does for the X11 frames).
            pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, 0);
        if (pixels == MAP_FAILED) {
            close(fd);
            return false;
        }
        wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(bytes));
        b.buffer = wl_shm_pool_create_buffer(pool, 0, width, height, static_cast<int32_t>(stride),
                                             WL_SHM_FORMAT_XRGB8888);
        wl_shm_pool_destroy(pool);
        close(fd);
        b.pixels = pixels;
        b.bytes = bytes;
        b.width = width;
        b.height = height;
        b.busy = false;
        wl_buffer_add_listener(b.buffer, &kBufferListener, &b);
        return true;
    }

    // A buffer of that size that the compositor is not using, made if need be; or null.
    Buffer* free(int width, int height) {
        Buffer* empty = nullptr;
        for (Buffer& b : buffers) {
            // A buffer of another size is of no more use: dropped once the compositor is done.
            if (b.buffer && !b.busy && (b.width != width || b.height != height)) destroy(b);
            if (b.buffer && !b.busy) return &b;
            if (!b.buffer && !empty) empty = &b;
        }
        if (empty && !make(*empty, width, height)) {
            destroy(*empty);
            return nullptr;
        }
        return empty;
    }
};

namespace {

void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* s = static_cast<WaylandFrames::State*>(data);
    if (!s->shm && std::strcmp(interface, wl_shm_interface.name) == 0)
        s->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
}
void globalRemoved(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {global, globalRemoved};

}  // namespace

std::unique_ptr<WaylandFrames> WaylandFrames::forWindow(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return nullptr;
    auto s = std::make_unique<State>();
    s->display = info.info.wl.display;
    s->surface = info.info.wl.surface;
    if (!s->display || !s->surface) return nullptr;
    s->queue = wl_display_create_queue(s->display);
    s->displayOnQueue = static_cast<wl_display*>(wl_proxy_create_wrapper(s->display));
    if (!s->queue || !s->displayOnQueue) return nullptr;
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(s->displayOnQueue), s->queue);
    s->registry = wl_display_get_registry(s->displayOnQueue);
    wl_registry_add_listener(s->registry, &kRegistryListener, s.get());
    if (wl_display_roundtrip_queue(s->display, s->queue) < 0 || !s->shm) return nullptr;
    return std::unique_ptr<WaylandFrames>(new WaylandFrames(std::move(s)));
}

WaylandFrames::WaylandFrames(std::unique_ptr<State> state) : state_(std::move(state)) {}
WaylandFrames::~WaylandFrames() = default;

bool WaylandFrames::begin(int width, int height, window::Surface& out) {
    State& s = *state_;
    s.current = nullptr;
    if (width <= 0 || height <= 0) return false;
    wl_display_dispatch_queue_pending(s.display, s.queue);  // the releases that have come
    Buffer* b = s.free(width, height);
    if (!b) {
        // Every buffer is still the compositor's: once it has answered a round trip it has
        // taken in every frame before, and released all but the one it shows.
        if (wl_display_roundtrip_queue(s.display, s.queue) < 0) return false;
        b = s.free(width, height);
        if (!b) return false;
    }
    s.current = b;
    out = {static_cast<uint32_t*>(b->pixels), b->width, b->height, b->width};
    return true;
}

void WaylandFrames::show() {
    State& s = *state_;
    Buffer* b = s.current;
    s.current = nullptr;
    if (!b) return;
    wl_surface_attach(s.surface, b->buffer, 0, 0);
    wl_surface_damage(s.surface, 0, 0, b->width, b->height);
    wl_surface_commit(s.surface);
    b->busy = true;
    wl_display_flush(s.display);
}

void WaylandFrames::commit() {
    wl_surface_commit(state_->surface);
    wl_display_flush(state_->display);
}

}  // namespace vcl::sdl2
