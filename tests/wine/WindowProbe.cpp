// Tells what Windows itself knows of a top-level window, found by its exact title: whether it is
// maximized and whether it is the foreground window that takes the keys, its outer bounds and
// its client area on the screen, the work area of its monitor, and its window styles. One line,
// for the end-to-end tests that read the game from outside:
//   title=Form1 maximized=1 foreground=1 bounds=0,0,1280,1024 client=... work=0,0,1280,1024
//   style=97cf0000 exstyle=00000100
// With "restore" or "maximize" after the title, it first does that to the window, as the
// commands of its system menu do.
#include "VisibleWindow.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

void Print(const char *name, const RECT &rect)
{
    std::printf(" %s=%ld,%ld,%ld,%ld", name, rect.left, rect.top, rect.right - rect.left,
                rect.bottom - rect.top);
}

} // namespace

int wmain(int argc, wchar_t *argv[])
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: WindowProbe TITLE [restore|maximize]\n");
        return 2;
    }
    // In the screen's own pixels: what a program unaware of the density reads of another's
    // window is scaled to 96 dpi, by Windows and by Wine from 9 on (Debian 13's 10).
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    const HWND found = VisibleWindow(argv[1]);
    if (!found) {
        std::fprintf(stderr, "no visible window titled %ls\n", argv[1]);
        return 1;
    }
    if (argc == 3) {
        const bool restore = std::wcscmp(argv[2], L"restore") == 0;
        SendMessageW(found, WM_SYSCOMMAND, restore ? SC_RESTORE : SC_MAXIMIZE, 0);
    }
    RECT bounds = {};
    GetWindowRect(found, &bounds);
    RECT client = {};
    GetClientRect(found, &client);
    MapWindowPoints(found, nullptr, reinterpret_cast<POINT *>(&client), 2);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(found, MONITOR_DEFAULTTONEAREST), &monitor);

    std::printf("title=%ls maximized=%d foreground=%d", argv[1], IsZoomed(found) ? 1 : 0,
                GetForegroundWindow() == found ? 1 : 0);
    Print("bounds", bounds);
    Print("client", client);
    Print("work", monitor.rcWork);
    std::printf(" style=%08lx exstyle=%08lx\n",
                static_cast<unsigned long>(GetWindowLongW(found, GWL_STYLE)),
                static_cast<unsigned long>(GetWindowLongW(found, GWL_EXSTYLE)));
    return 0;
}
