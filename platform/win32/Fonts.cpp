#include "Fonts.h"

#include "Utf16.h"

#include <cstring>

namespace {

int CALLBACK Found(const LOGFONTW *, const TEXTMETRICW *, DWORD, LPARAM found)
{
    *reinterpret_cast<bool *>(found) = true;
    return 0;
}

bool Installed(const wchar_t *face)
{
    LOGFONTW query = {};
    query.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(query.lfFaceName, face, LF_FACESIZE - 1);
    bool found = false;
    const HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &query, Found, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

} // namespace

// "MS Sans Serif" is a bitmap face, drawn in a few sizes only: its outline successor draws it as
// designed, and Tahoma where that is missing (Wine). "Kristen ITC" comes with some Office
// versions only; where it is missing, the casual face every Windows has.
std::wstring StandInFace(const char *name)
{
    if (std::strcmp(name, "MS Sans Serif") == 0 || !*name)
        return Installed(L"Microsoft Sans Serif") ? L"Microsoft Sans Serif" : L"Tahoma";
    if (std::strcmp(name, "Kristen ITC") == 0)
        return Installed(L"Kristen ITC") ? L"Kristen ITC" : L"Comic Sans MS";
    return Wide(name);
}

HFONT MadeFont(const TFontDefinition &definition, int height)
{
    return CreateFontW(height, 0, 0, 0, definition.Bold ? FW_BOLD : FW_NORMAL,
                       definition.Italic ? TRUE : FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, StandInFace(definition.Name).c_str());
}

int LineHeight(HFONT font)
{
    const HDC screen = GetDC(nullptr);
    const HGDIOBJ previous = SelectObject(screen, font);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(screen, &metrics);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    return metrics.tmHeight;
}
