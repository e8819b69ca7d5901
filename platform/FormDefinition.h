#pragma once

#include <cstdint>
#include <span>
#include <type_traits>

class TControl;

// A form definition as the build reads it from the designer's file: plain data, and the form's
// handlers as member-function pointers, so that a handler the definition names but the form
// lacks fails the build. Each implementation of the layer builds its controls from this.

// The density the layer's own sizes are designed at, and a form definition's unless it says
// otherwise.
inline constexpr int DesignedPixelsPerInch = 96;

// In pixels at the definition's density, relative to the parent's client area (a form's own:
// its outer bounds on the screen).
struct TBounds
{
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

// 0xRRGGBB, or clDefault for the colour the system gives.
using TColor = std::int32_t;
inline constexpr TColor clDefault = -1;

struct TFontDefinition
{
    // Empty: the parent's.
    const char *Name = "";
    // Negative: the characters' height in pixels; 0: the parent's.
    int Height = 0;
    bool Italic = false;
    bool Bold = false;
    TColor Color = clDefault;
};

enum class TControlClass
{
    Label,
    Button,
    RadioGroup
};

struct TControlProperties
{
    TControlClass Class = TControlClass::Label;
    const char *Name = "";
    TBounds Bounds;
    const char *Caption = "";
    TFontDefinition Font;
    std::span<const char *const> Items;
    // The place in the order the Tab key follows; -1: not in it.
    int TabOrder = -1;
};

struct TFormProperties
{
    const char *Name = "";
    const char *Caption = "";
    TBounds Bounds;
    TFontDefinition Font;
    // The density the definition was made at, and the height of a line of the form's font
    // there: where the font measures otherwise, the controls are scaled to it.
    int PixelsPerInch = DesignedPixelsPerInch;
    int TextHeight = 13;
};

template <class Form> struct TControlDefinition
{
    TControlProperties Properties;
    // Points the form's field of the control's name at the control made.
    void (*Bind)(Form &form, TControl &control) = nullptr;
    void (Form::*OnClick)() = nullptr;
};

template <class Form> struct TFormDefinition
{
    TFormProperties Properties;
    void (Form::*OnCreate)() = nullptr;
    void (Form::*OnClick)() = nullptr;
    // In creation order: each lies above those before it.
    std::span<const TControlDefinition<Form>> Controls;
};

// The Bind of a control held in the field Member of Form.
template <class Form, auto Member> void BindControl(Form &form, TControl &control)
{
    using Field = std::remove_pointer_t<std::remove_reference_t<decltype(form.*Member)>>;
    form.*Member = &static_cast<Field &>(control);
}
