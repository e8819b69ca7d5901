#include "Application.h"
#include "Native.h"
#include "Page.h"

TForm::TForm() : m_native(new Native) {}

TForm::~TForm()
{
    // Cleared here because members are destroyed only after this body, when the form's element is
    // already closed.
    m_controls.clear();
    if (m_native->Id >= 0) {
        Page::Forget(m_native->Id);
        page_close_form(m_native->Id);
    }
    delete m_native;
}

TWindowState TForm::WindowState() const
{
    if (m_native->Id < 0)
        return m_native->State;
    return static_cast<TWindowState>(page_form_state(m_native->Id));
}

void TForm::SetWindowState(TWindowState state)
{
    m_native->State = state;
    if (m_native->Id >= 0)
        page_window_state(m_native->Id, state);
}

void TForm::Close()
{
    page_close_form(m_native->Id);
    if (Application->MainForm() == this)
        Application->Terminate();
}

void TForm::SetUp(const TFormProperties &properties)
{
    const TBounds &bounds = properties.Bounds;
    const TFontDefinition &font = properties.Font;
    m_native->Id =
        page_form(properties.Name, properties.Caption, bounds.Left, bounds.Top, bounds.Width,
                  bounds.Height, font.Name, font.Height, font.Italic, font.Bold);
    page_window_state(m_native->Id, m_native->State);
    m_native->TextHeight = properties.TextHeight;
    Page::Listen(m_native->Id, &OnClick, this);
}

void TForm::Define(TControl &control, const TControlProperties &properties)
{
    const TBounds &bounds = properties.Bounds;
    const TFontDefinition &font = properties.Font;
    control.Peer().Bounds = bounds;
    page_define(control.Peer().Id, properties.Name, bounds.Left, bounds.Top, bounds.Width,
                bounds.Height, font.Name, font.Height, font.Italic, font.Bold, font.Color,
                properties.TabOrder);
}

// The page lays a form out as defined, with the fonts it carries: nothing to measure again.
void TForm::Loaded() {}
