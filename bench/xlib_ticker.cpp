// The floor of a tick: a bare Xlib window of Lumora's size that redraws two digits, in the
// X server's own "fixed" font, where Lumora's seconds picker shows them, at each whole second
// of the monotonic clock, and does nothing else. No toolkit, no client-side fonts, no
// accessibility: what a Lumora tick costs above this one's is what Lumora does on its own.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

#include "layout.h"

namespace {

long long nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

int main() {
    namespace layout = lumora::layout;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("xlib_ticker: no X display\n", stderr);
        return 1;
    }
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(
        display, RootWindow(display, screen), 0, 0, layout::kClientWidth, layout::kClientHeight, 0,
        BlackPixel(display, screen), WhitePixel(display, screen));
    XStoreName(display, window, "Ticker");
    // The bench finds its window by the process's id, as it finds Lumora's.
    const unsigned long pid = static_cast<unsigned long>(getpid());
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    XSelectInput(display, window, ExposureMask);
    const GC gc = XCreateGC(display, window, 0, nullptr);
    XFontStruct* font = XLoadQueryFont(display, "fixed");
    if (font != nullptr) {
        XSetFont(display, gc, font->fid);
    }
    XMapWindow(display, window);

    const layout::Rect at = layout::kPickerBoxes[2].rect;
    const int baseline = at.y + (font != nullptr ? font->ascent : at.height);
    int seconds = 0;
    const auto draw = [&] {
        const char digits[2] = {static_cast<char>('0' + seconds / 10),
                                static_cast<char>('0' + seconds % 10)};
        XClearArea(display, window, at.x, at.y, static_cast<unsigned>(at.width),
                   static_cast<unsigned>(at.height), False);
        XDrawString(display, window, gc, at.x + 2, baseline, digits, 2);
        XFlush(display);
    };
    long long next = nowMs() + 1000;
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == Expose && event.xexpose.count == 0) {
                draw();
            }
        }
        const long long wait = next - nowMs();
        if (wait > 0) {
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            poll(&connection, 1, static_cast<int>(wait));
            continue;
        }
        seconds = (seconds + 59) % 60;
        draw();
        next += 1000;
    }
}
