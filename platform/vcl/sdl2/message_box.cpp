// message_box.cpp: the error box, SDL's message box in colours the display can show.
// Needs: SDL2 2.0.5+ (SDL_ShowMessageBox with a colour scheme), Xlib (the colours on X11).
// How: SDL's X11 box draws each colour of its scheme with the packed 0xRRGGBB as the X pixel
// value, which is that colour only on a 24-bit TrueColor visual: on an 8-bit palette the low
// byte picks an arbitrary (mostly unallocated, black) cell, on 16 bits the bits fall into the
// wrong channels. So on X11 each colour is allocated in the default colormap (XAllocColor:
// the nearest a fixed visual has, a cell of its own on a palette), on a connection of our own
// that stays open while the box is up (the cells are freed when it closes), and the scheme
// carries those pixel values packed as SDL unpacks them. A colour the colormap cannot give
// becomes the screen's black or white, whichever is nearer, so text stays readable. Pixels
// wider than 24 bits cannot be carried: SDL's own colours then. The box's process (SDL forks
// one for it) ends with the program (EndChildrenWithProgram).
#include <SDL.h>

#include <cstring>

#include "platform/vcl/sdl2/sdl2_backend.h"

// Last: Xlib's macros (Bool, None, Status...) would otherwise reach the framework's headers.
#include <X11/Xlib.h>

namespace vcl::sdl2 {
namespace {

// The colours of the box (SDL's own scheme), as 0xRRGGBB: background, text, button border,
// button background, selected button; in SDL_MessageBoxColorType's order.
constexpr uint32_t kBoxColours[SDL_MESSAGEBOX_COLOR_MAX] = {0x383635, 0xd1cfcd, 0x8c8781, 0x696663,
                                                            0xcdca35};

// A 0xRRGGBB value (a colour, or an X pixel value) as SDL unpacks it.
SDL_MessageBoxColor packed(unsigned long rgb) {
    return {static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb)};
}

// Black or white, whichever is nearer to 0xRRGGBB by its luma.
unsigned long blackOrWhite(Display* d, int screen, uint32_t rgb) {
    const unsigned luma = (299 * (rgb >> 16 & 0xff) + 587 * (rgb >> 8 & 0xff) + 114 * (rgb & 0xff));
    return luma >= 128 * 1000 ? WhitePixel(d, screen) : BlackPixel(d, screen);
}

// The scheme's colours as pixel values of the display's default colormap; false when one is
// too wide for SDL_MessageBoxColor.
bool allocateColours(Display* d, SDL_MessageBoxColorScheme& scheme) {
    const int screen = DefaultScreen(d);
    const Colormap colormap = DefaultColormap(d, screen);
    for (int i = 0; i < SDL_MESSAGEBOX_COLOR_MAX; ++i) {
        const uint32_t rgb = kBoxColours[i];
        XColor c{};
        c.red = static_cast<unsigned short>((rgb >> 16 & 0xff) * 257);
        c.green = static_cast<unsigned short>((rgb >> 8 & 0xff) * 257);
        c.blue = static_cast<unsigned short>((rgb & 0xff) * 257);
        c.flags = DoRed | DoGreen | DoBlue;
        const unsigned long pixel =
            XAllocColor(d, colormap, &c) ? c.pixel : blackOrWhite(d, screen, rgb);
        if (pixel > 0xffffff) return false;
        scheme.colors[i] = packed(pixel);
    }
    return true;
}

}  // namespace

bool showErrorBox(const char* title, const char* text) {
    SDL_MessageBoxColorScheme scheme{};  // packed as SDL packs them: right on 24-bit TrueColor
    for (int i = 0; i < SDL_MESSAGEBOX_COLOR_MAX; ++i) scheme.colors[i] = packed(kBoxColours[i]);
    const char* driver = SDL_GetCurrentVideoDriver();
    Display* colours = nullptr;  // holds the allocated cells while the box is up
    if (driver && std::strcmp(driver, "x11") == 0) colours = XOpenDisplay(nullptr);
    if (colours) {
        SDL_MessageBoxColorScheme allocated = scheme;
        if (allocateColours(colours, allocated)) scheme = allocated;
    }
    const SDL_MessageBoxButtonData ok{
        SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "OK"};
    const SDL_MessageBoxData box{SDL_MESSAGEBOX_ERROR, nullptr, title, text, 1, &ok, &scheme};
    int pressed = -1;
    int result;
    {
        const EndChildrenWithProgram boxEndsWithUs;
        result = SDL_ShowMessageBox(&box, &pressed);
    }
    if (colours) XCloseDisplay(colours);
    return result == 0;
}

}  // namespace vcl::sdl2
