#include "Widgets.h"

#include "Application.h"
#include "Arithmetic.h"
#include "BareClicks.h"
#include "Screen.h"
#include "StandInFonts.h"
#include "WindowFrame.h"

#include <QMouseEvent>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace {

// The face a definition names for a form or control, if it names one; the size comes from its
// height once the definition is loaded, and anything not named from the parent.
std::optional<QFont> NamedFont(const TFontDefinition &font)
{
    if (!*font.Name && !font.Italic && !font.Bold)
        return std::nullopt;
    QFont named;
    if (*font.Name)
        named.setFamilies({QString::fromUtf8(font.Name)});
    if (font.Italic)
        named.setItalic(true);
    if (font.Bold)
        named.setBold(true);
    return named;
}

} // namespace

FormWidget::FormWidget(TForm &form)
    : QWidget(nullptr, Qt::Window), m_form(form), m_clicks(new BareClicks(this))
{
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
}

TWindowState FormWidget::WindowState() const
{
    const Qt::WindowStates state = m_stateToShow.value_or(windowState());
    if (state.testFlag(Qt::WindowMaximized))
        return wsMaximized;
    return state.testFlag(Qt::WindowMinimized) ? wsMinimized : wsNormal;
}

// Before the window is first shown the state is only recorded: Qt would make the native window
// at once, and where that is slow (Wine sets up Direct3D for it) a box shown before the window
// would wait for it.
void FormWidget::SetWindowState(TWindowState state)
{
    static constexpr Qt::WindowState states[] = {Qt::WindowNoState, Qt::WindowMinimized,
                                                 Qt::WindowMaximized};
    if (!testAttribute(Qt::WA_WState_Created)) {
        m_stateToShow = states[state];
        return;
    }
    m_stateToShow.reset();
    setWindowState(states[state]);
}

void FormWidget::SetUp(const TFormProperties &properties)
{
    setObjectName(QString::fromUtf8(properties.Name));
    setWindowTitle(QString::fromUtf8(properties.Caption));
    const TBounds &bounds = properties.Bounds;
    m_designedBounds = QRect(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
    resize(m_designedBounds.size());
    if (const std::optional<QFont> named = NamedFont(properties.Font))
        setFont(*named);
    m_fontHeight = properties.Font.Height;
    m_pixelsPerInch = properties.PixelsPerInch;
    m_textHeight = properties.TextHeight;
}

void FormWidget::Loaded()
{
    std::stable_sort(m_tabOrder.begin(), m_tabOrder.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (size_t i = 1; i < m_tabOrder.size(); ++i)
        setTabOrder(m_tabOrder[i - 1].second, m_tabOrder[i].second);
    move(m_designedBounds.topLeft());

    if (m_fontHeight != 0) {
        QFont windowFont = font();
        windowFont.setPixelSize(
            std::abs(MulDiv(m_fontHeight, Screen::PixelsPerInch(), m_pixelsPerInch)));
        setFont(windowFont);
    }
    const int measured = QFontMetrics(font()).height();
    if (measured != m_textHeight)
        ScaleChildren(measured, m_textHeight);

    for (LabelWidget *label : findChildren<LabelWidget *>(Qt::FindDirectChildrenOnly))
        label->Loaded();
}

void FormWidget::Add(QWidget &control, int tabOrder)
{
    if (tabOrder >= 0)
        m_tabOrder.emplace_back(tabOrder, &control);
}

void FormWidget::ScaleChildren(int numerator, int denominator)
{
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        const QRect bounds = child->geometry();
        const int left = MulDiv(bounds.x(), numerator, denominator);
        const int top = MulDiv(bounds.y(), numerator, denominator);
        const int right = MulDiv(bounds.x() + bounds.width(), numerator, denominator);
        const int bottom = MulDiv(bounds.y() + bounds.height(), numerator, denominator);
        child->setGeometry(left, top, right - left, bottom - top);

        // Controls with a font of their own scale it too; the others inherit ours.
        const QVariant fontHeight = child->property("FontHeight");
        if (fontHeight.isValid())
            child->setProperty("FontHeight", MulDiv(fontHeight.toInt(), numerator, denominator));
    }
}

void FormWidget::setVisible(bool visible)
{
    if (visible && m_stateToShow)
        setWindowState(*std::exchange(m_stateToShow, std::nullopt));
    if (visible && !m_placed && isWindow() && !m_designedBounds.isEmpty()) {
        m_placed = true;
        PlaceInFrame();
    }
    QWidget::setVisible(visible);
}

// The definition gives the restored window's outer bounds. Where the manager tells its frame
// before the window is first mapped, the client area is set once to fill those bounds exactly,
// and most managers restore the window to that geometry. Where it tells the frame only once the
// window is mapped, or restores a window mapped maximized to its maximized size (IceWM), the
// window opens maximized all the same, and its first restore puts it where it belongs.
void FormWidget::PlaceInFrame()
{
    // The native window is made in the normal state, so that it keeps this geometry as the one
    // to restore to.
    const Qt::WindowStates state = windowState();
    setWindowState(Qt::WindowNoState);
    create();
    const std::optional<QMargins> frame = WindowFrame::ExpectedFrame(windowHandle());
    FillDesignedBounds(frame.value_or(QMargins()));
    setWindowState(state);
    m_frameToldBeforeMap = frame.has_value();
    if (isMaximized())
        WindowFrame::ShowMaximized(*this, [this](QMargins known) { PlaceOnRestore(known); });
    else if (!frame)
        WindowFrame::FrameKnown(windowHandle(), this,
                                [this](QMargins known) { FillDesignedBounds(known); });
}

// Once the manager has restored the window as it would, with the frame the restored window has.
// One that was told the frame before mapping restores the window to where it was put then, and a
// player may have moved it since: it is put right where the manager gave it another size (left
// it maximized in all but name, as IceWM does, or framed it anew after placing it), or where the
// frame was learnt only after mapping.
void FormWidget::PlaceOnRestore(QMargins frame)
{
    const QRect outer = geometry().marginsAdded(frame);
    if (outer.size() != m_designedBounds.size() ||
        (!m_frameToldBeforeMap && outer != m_designedBounds))
        FillDesignedBounds(frame);
}

void FormWidget::FillDesignedBounds(QMargins frame)
{
    WindowFrame::Place(*this, m_designedBounds - frame, frame);
}

void FormWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The stand-in from the start, before the controls the definition goes on to build measure
    // their text with a font that may not be drawn as designed.
    if (event->type() == QEvent::FontChange)
        StandInFonts::Apply(*this);
}

void FormWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_clicks->Watch();
}

void FormWidget::mousePressEvent(QMouseEvent *event)
{
    m_clicks->Pressed(*event);
    event->accept();
}

void FormWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_clicks->DoubleClicked(*event);
    event->accept();
}

void FormWidget::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (m_clicks->Released(*event) && m_form.OnClick)
        m_form.OnClick();
}

// The main form's closing ends the game.
void FormWidget::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (Application->MainForm() == &m_form)
        Application->Terminate();
}

TForm::TForm() : m_native(new FormWidget(*this)) {}

TForm::~TForm()
{
    // The controls free their widgets, which the form's widget would free again.
    m_controls.clear();
    delete Widget(this);
}

TWindowState TForm::WindowState() const
{
    return Widget(this)->WindowState();
}

void TForm::SetWindowState(TWindowState state)
{
    Widget(this)->SetWindowState(state);
}

void TForm::Close()
{
    Widget(this)->close();
}

void TForm::SetUp(const TFormProperties &properties)
{
    Widget(this)->SetUp(properties);
}

void TForm::Define(TControl &control, const TControlProperties &properties)
{
    QWidget &widget = control.Peer().Widget();
    widget.setObjectName(QString::fromUtf8(properties.Name));
    const TBounds &bounds = properties.Bounds;
    widget.setGeometry(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
    const TFontDefinition &font = properties.Font;
    if (const std::optional<QFont> named = NamedFont(font))
        widget.setFont(*named);
    if (font.Height != 0)
        widget.setProperty("FontHeight", font.Height);
    if (font.Color != clDefault)
        widget.setProperty("FontColor", QColor::fromRgb(static_cast<QRgb>(font.Color)));
    Widget(this)->Add(widget, properties.TabOrder);
}

void TForm::Loaded()
{
    Widget(this)->Loaded();
}
