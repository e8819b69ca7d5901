#pragma once

// The layer for the browser: behind each form and control, an element of the page, made and
// kept by the page's half of the layer (Page.js) and known here by its id.

#include "Controls.h"
#include "Form.h"

class TControl::Native
{
public:
    explicit Native(int id) : Id(id) {}
    const int Id;
    bool Visible = true;
    // As defined: the page lays a form out as its definition does.
    TBounds Bounds;
    // A radio group's, as the page shows them, and the height of a line of its form's font, as
    // designed, that its caption takes.
    std::vector<String> Items;
    int TextHeight = 0;
};

class TForm::Native
{
public:
    int Id = -1;
    // Until the page has the form, the state it is to be shown in.
    TWindowState State = wsNormal;
    int TextHeight = 0;
};

namespace Page {

// What the page's id stands for when the player acts on it: a control's or a form's OnClick,
// and for a form, the form its close button closes.
void Listen(int id, TNotifyEvent *click, TForm *form = nullptr);
void Forget(int id);

} // namespace Page

// Called by the page, as a call that may suspend (a handler may open a box): the player clicked
// the control or bare form id; -1 - id: asked for form id to close.
extern "C" void project1_click(int id);
