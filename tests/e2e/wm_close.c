/* tests/e2e/wm_close.c: asks an X window to close as a window manager does when its close button
   is clicked, with a WM_DELETE_WINDOW message. The window tests run without a window manager, and
   destroying or killing the window instead would not be a request to close. */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>

/* Whether the window has announced that it takes WM_DELETE_WINDOW messages. */
static int takes_delete(Display* display, Window window, Atom delete_window) {
    Atom* protocols = NULL;
    int count = 0;
    int found = 0;
    if (XGetWMProtocols(display, window, &protocols, &count) == 0) return 0;
    for (int i = 0; i < count; ++i)
        if (protocols[i] == delete_window) found = 1;
    XFree(protocols);
    return found;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: wm_close WINDOW-ID\n");
        return 2;
    }
    char* end = NULL;
    const Window window = (Window)strtoul(argv[1], &end, 0);
    if (end == argv[1] || *end != '\0' || window == 0) {
        fprintf(stderr, "wm_close: not a window id: %s\n", argv[1]);
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "wm_close: cannot open the display\n");
        return 1;
    }
    const Atom wm_protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
    if (!takes_delete(display, window, delete_window)) {
        fprintf(stderr, "wm_close: window 0x%lx does not take WM_DELETE_WINDOW\n", window);
        XCloseDisplay(display);
        return 1;
    }
    XEvent event = {0};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = wm_protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)delete_window;
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    if (sent == 0) {
        fprintf(stderr, "wm_close: the message could not be sent\n");
        return 1;
    }
    return 0;
}
