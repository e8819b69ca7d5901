#pragma once

// For the probes that tell the tests what Windows knows of a window: the window they ask about,
// found as a player sees it, by its exact title.

#include <windows.h>

#include <cwchar>

// The visible top-level window titled title, or null.
inline HWND VisibleWindow(const wchar_t *title)
{
    struct Search
    {
        const wchar_t *title;
        HWND found;
    } search = {title, nullptr};
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto *asked = reinterpret_cast<Search *>(parameter);
            wchar_t text[256] = {};
            GetWindowTextW(window, text, 256);
            if (IsWindowVisible(window) && std::wcscmp(text, asked->title) == 0) {
                asked->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}
