#pragma once

// The layer on Windows' own controls: behind each form, a top-level window of the layer's own
// class; behind each control, a window of a system class (BUTTON, STATIC). A form keeps what it
// was defined with, at the definition's density, and lays itself out again from that for the
// density of the monitor it is on. The controls' windows are made when the form is first shown:
// until then a control keeps its caption, items and state itself, so that a box shown while the
// form is built (the greeting) need not wait for seventy windows nobody sees yet.
//
// How a message flows. The loop (TApplication::Run, Application.cpp) translates and dispatches
// every message as it comes, to the window it is for:
// - to a control's window (a button, a label, a group or one of its items), which the layer
//   subclasses (Controls.cpp): keys there are the layer's (Tab and Shift+Tab, Enter on a
//   button, the arrows among a group's items), and presses on a label or a group are taken, as
//   if on the form's own surface; the rest goes on to the system's class;
// - to the form's window (Form.cpp): what the system's controls tell their parent (a button's
//   click), presses on the bare form, activation, which puts the focus back, closing, and a new
//   monitor's density;
// - to the layer's hidden window (Application.cpp), which shows the errors a handler left.
// A handler of the game's runs Guarded: an exception that escapes it is posted to the hidden
// window, so that the error box shows once the message is over, in whatever loop runs then.
// The loop does not hand keys to the dialog manager (IsDialogMessageW): it moves the focus in
// the order the windows are stacked in, and here Tab follows the definition's Tab order, which is
// not the stacking order (later controls lie above earlier ones). The boxes (Message.cpp) are
// dialogs of the system's own, in the dialog manager's loop.

#include "Controls.h"
#include "Fonts.h"
#include "Form.h"
#include "FormDefinition.h"

#include <windows.h>

#include <utility>
#include <vector>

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

    // Makes the window on its form's, with what the control kept until then.
    void MakeWindow();
    // A radio group's: lays its items out in its bounds with the window font's line height.
    void ArrangeItems(int textHeight);
    // A label's: sizes it to its caption.
    void FitLabel();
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
    bool ControlsMade = false;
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
