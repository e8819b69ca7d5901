#pragma once

#include "Controls.h"
#include "FormDefinition.h"

#include <memory>
#include <vector>

class TApplication;

enum TWindowState
{
    wsNormal,
    wsMinimized,
    wsMaximized
};

// A top-level window built from a form definition. A form class's definition is found through
// DefinitionOf(const Form *), which the generated source of its definition provides.
class TForm
{
public:
    TForm();
    virtual ~TForm();
    TForm(const TForm &) = delete;
    TForm &operator=(const TForm &) = delete;

    TWindowState WindowState() const;
    // While the form is hidden this only records the state it will be shown in.
    void SetWindowState(TWindowState state);
    void Close();

    TNotifyEvent OnCreate;
    // A primary click on the bare form, pressed and released there.
    TNotifyEvent OnClick;

    class Native;
    Native &Peer() const { return *m_native; }

private:
    friend class TApplication;

    // Builds the form and its controls as the definition says, and binds them and the events to
    // form, which is this form.
    template <class Form> void Load(Form &form, const TFormDefinition<Form> &definition);
    void SetUp(const TFormProperties &properties);
    TControl &Add(const TControlProperties &properties);
    // What each implementation gives a control made by Add, before its texts: its name, bounds,
    // font and place in the Tab order.
    void Define(TControl &control, const TControlProperties &properties);
    // Once the whole definition is loaded: what depends on the screen.
    void Loaded();

    std::vector<std::unique_ptr<TControl>> m_controls;
    Native *m_native = nullptr;
};

template <class Form> void TForm::Load(Form &form, const TFormDefinition<Form> &definition)
{
    static_assert(std::is_base_of_v<TForm, Form>);
    SetUp(definition.Properties);
    const auto handler = [&form](void (Form::*method)()) -> TNotifyEvent {
        if (!method)
            return {};
        return [&form, method] { (form.*method)(); };
    };
    OnCreate = handler(definition.OnCreate);
    OnClick = handler(definition.OnClick);
    for (const TControlDefinition<Form> &control : definition.Controls) {
        TControl &made = Add(control.Properties);
        if (control.Bind)
            control.Bind(form, made);
        made.OnClick = handler(control.OnClick);
    }
}
