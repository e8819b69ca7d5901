#pragma once

#include "FormDefinition.h"

#include <windows.h>

#include <string>

// A font the layer made, freed with it.
class Font
{
public:
    Font() = default;
    Font(const Font &) = delete;
    Font &operator=(const Font &) = delete;
    ~Font() { Reset(nullptr); }
    void Reset(HFONT font)
    {
        if (m_font)
            DeleteObject(m_font);
        m_font = font;
    }
    HFONT Get() const { return m_font; }

private:
    HFONT m_font = nullptr;
};

// The face that draws a font a definition names: itself, or the stand-in Windows gives where it
// is missing.
std::wstring StandInFace(const char *name);
// A font of definition at height pixels (negative: the characters' height).
HFONT MadeFont(const TFontDefinition &definition, int height);
// The height of a line of text in font, as Windows measures it.
int LineHeight(HFONT font);
