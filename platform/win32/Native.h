#pragma once

// The layer on Windows' own controls: behind each form, a top-level window of the layer's own
// class; behind each control, a window of a system class (BUTTON, STATIC). A form keeps what it
// was defined with, at the definition's density, and lays itself out again from that for the
// density of the monitor it is on. The controls' windows are made when the form is first shown:
// until then a control keeps its caption, items and state itself, so that a box shown while the
// form is built (the greeting) need not wait for seventy windows nobody sees yet.

#include "Controls.h"
#include "Form.h"
#include "FormDefinition.h"

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

// The layer's text is UTF-8; Windows' is UTF-16. Converted where the two meet.
std::wstring Wide(const String &text);
String Utf8(const std::wstring &text);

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

class TControl::Native
{
public:
    Native(TControl &control, TControlClass kind) : Control(control), Kind(kind) {}
    TControl &Control;
    const TControlClass Kind;
    // Null until the form is first shown.
    HWND Window = nullptr;
    TForm *Owner = nullptr;
    String Caption;
    bool Shown = true;
    int ItemIndex = -1;
    TBounds Designed;
    TFontDefinition FontDefinition;
    // A label's font, where it names one of its own.
    Font OwnFont;
    // A radio group's items, top to bottom, and their texts.
    std::vector<HWND> Items;
    std::vector<String> ItemTexts;
};

class TForm::Native
{
public:
    explicit Native(TForm &form) : Form(form) {}
    TForm &Form;
    HWND Window = nullptr;
    // Until the window is first shown, the state it is to be shown in.
    TWindowState State = wsNormal;
    TFormProperties Properties;
    std::vector<TControl *> Controls;
    // The controls in the order Tab follows.
    std::vector<std::pair<int, TControl *>> TabOrder;
    Font WindowFont;
    int Dpi = USER_DEFAULT_SCREEN_DPI;
    // Whether the controls' windows are made.
    bool Made = false;
    // Where the focus goes back to when the window is active again; null: the first control in
    // Tab order.
    HWND Focus = nullptr;
    // A primary press on the bare form, not yet released.
    bool Pressed = false;
    // The last primary press on a part of the form's own surface that is a window of its own
    // (a label): with a press on the bare form right after, it makes a double-click.
    DWORD SurfacePressTime = 0;
    POINT SurfacePressAt = {};
    bool SurfacePressed = false;

    // Makes the controls' windows, once, and places them.
    void MakeControls();
    // Places everything for the monitor's density dpi.
    void LayOut(int dpi);
    // Tab and Shift+Tab: the next visible control in Tab order after the one holding the focus.
    void MoveFocus(bool forward);
    void SurfacePress();
    TControl *ControlOf(HWND window) const;
};

// The window classes the layer registers, once, before the first form: its forms', and its
// hidden window's, which shows errors once the message that raised them is over.
namespace WindowClasses {
void Register();
inline constexpr wchar_t Form[] = L"Project1Form";
inline constexpr wchar_t Later[] = L"Project1Later";
} // namespace WindowClasses

LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// For the controls' own procedures: what a form does with what its controls tell it.
LRESULT CALLBACK ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                             DWORD_PTR data);
// Makes control's window on its form's, with what the control kept until then.
void MakeWindow(TControl::Native &control);
// Lays a radio group's items out in its bounds with the window font's line height.
void ArrangeItems(TControl::Native &group, int textHeight);
// A label that sizes itself to its caption.
void FitLabel(TControl::Native &label);
