#pragma once

#include "Text.h"

#include <functional>
#include <vector>

class TForm;

// What happens when the player acts on a control or a form: a handler of the form, bound when
// the form is built from its definition.
using TNotifyEvent = std::function<void()>;

// A control on a form. Each implementation of the layer puts an object of its toolkit behind it
// (its Native); the form that made a control frees it.
class TControl
{
public:
    virtual ~TControl();
    TControl(const TControl &) = delete;
    TControl &operator=(const TControl &) = delete;

    bool Visible() const;
    void SetVisible(bool visible);

    // Fires on a primary click, and for a button on Space, and on Enter or keypad Enter without
    // Shift, Ctrl or Alt. Only a button fires it.
    TNotifyEvent OnClick;

    class Native;
    Native &Peer() const { return *m_native; }

protected:
    TControl() = default;
    Native *m_native = nullptr;
};

// Text painted on its form. It takes mouse clicks itself, so they never reach the form.
class TLabel : public TControl
{
public:
    explicit TLabel(TForm &owner);
    void SetCaption(const String &caption);
};

// A push button. One that hides while focused hands the focus to its form, not to the next
// control.
class TButton : public TControl
{
public:
    explicit TButton(TForm &owner);
    void SetCaption(const String &caption);
};

// A captioned frame of radio items in one column. Clicks on the frame, the caption or between
// the items are taken by the group and go no further.
class TRadioGroup : public TControl
{
public:
    explicit TRadioGroup(TForm &owner);
    void SetCaption(const String &caption);
    std::vector<String> Items() const;
    void SetItems(const std::vector<String> &items);
    // -1: no item chosen.
    int ItemIndex() const;
    void SetItemIndex(int index);
};
