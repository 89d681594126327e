/* fail_first_x_connection.c: preloaded into the program (LD_PRELOAD), makes the process's first
 * connection to an X server fail as a busy server can make it fail ("Resource temporarily
 * unavailable"); every later one goes through. Xlib's XOpenDisplay connects through
 * xcb_connect, which is taken over here: the first call returns a connection in error, as
 * libxcb does when the server cannot be reached. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <xcb/xcb.h>

static int connections;

xcb_connection_t* xcb_connect(const char* display, int* screen) {
    if (connections++ == 0) {
        errno = EAGAIN;
        return xcb_connect_to_fd(-1, NULL); /* a connection with its error set */
    }
    xcb_connection_t* (*real)(const char*, int*) =
        (xcb_connection_t * (*)(const char*, int*)) dlsym(RTLD_NEXT, "xcb_connect");
    return real(display, screen);
}
