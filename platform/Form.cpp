#include "Form.h"

#include "Arithmetic.h"
#include "BareClicks.h"
#include "Controls.h"
#include "Screen.h"
#include "StandInFonts.h"
#include "WindowFrame.h"

#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cstdlib>
#include <utility>

namespace {
// How long a manager is given to restore a window by its own rules.
constexpr int RestoreSettleMs = 1000;
} // namespace

TForm::TForm(QWidget *owner) : QWidget(owner, Qt::Window), m_clicks(new BareClicks(this))
{
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
}

TWindowState TForm::WindowState() const
{
    const Qt::WindowStates state = m_stateToShow.value_or(windowState());
    if (state.testFlag(Qt::WindowMaximized))
        return wsMaximized;
    return state.testFlag(Qt::WindowMinimized) ? wsMinimized : wsNormal;
}

// Before the window is first shown the state is only recorded: Qt would make the native window
// at once, and where that is slow (Wine sets up Direct3D for it) a box shown before the window
// would wait for it.
void TForm::SetWindowState(TWindowState state)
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

void TForm::Loaded()
{
    m_designedBounds = QRect(QPoint(m_left, m_top), size());
    move(m_left, m_top);

    if (m_fontHeight != 0) {
        QFont windowFont = font();
        windowFont.setPixelSize(
            std::abs(MulDiv(m_fontHeight, Screen::PixelsPerInch(), m_pixelsPerInch)));
        setFont(windowFont);
    }
    const int measured = QFontMetrics(font()).height();
    if (measured != m_textHeight)
        ScaleChildren(measured, m_textHeight);

    for (TLabel *label : findChildren<TLabel *>(Qt::FindDirectChildrenOnly))
        label->Loaded();
}

void TForm::ScaleChildren(int numerator, int denominator)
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

void TForm::setVisible(bool visible)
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
void TForm::PlaceInFrame()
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
        WindowFrame::ShowMaximized(*this, [this] { PlaceOnRestore(); });
    else if (!frame)
        WindowFrame::FrameKnown(windowHandle(), this,
                                [this](QMargins known) { FillDesignedBounds(known); });
}

// Once the manager has restored the window as it would. One that was told the frame restores it
// right, and a geometry asked for while it does may be taken wrong (openbox): the window is put
// right only where the frame was learnt after mapping, or where the manager left it maximized in
// all but name (IceWM).
void TForm::PlaceOnRestore()
{
    QTimer::singleShot(RestoreSettleMs, this, [this] {
        WindowFrame::FrameKnown(windowHandle(), this, [this](QMargins known) {
            const QRect outer = geometry().marginsAdded(known);
            const bool leftMaximized = screen() && outer.contains(screen()->availableGeometry());
            if (outer != m_designedBounds && (leftMaximized || !m_frameToldBeforeMap))
                FillDesignedBounds(known);
        });
    });
}

void TForm::FillDesignedBounds(QMargins frame)
{
    WindowFrame::Place(*this, m_designedBounds - frame, frame);
}

void TForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The stand-in from the start, before the controls the definition goes on to build measure
    // their text with a font that may not be drawn as designed.
    if (event->type() == QEvent::FontChange)
        StandInFonts::Apply(*this);
}

void TForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_clicks->Watch();
}

void TForm::mousePressEvent(QMouseEvent *event)
{
    m_clicks->Pressed(*event);
    event->accept();
}

void TForm::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_clicks->DoubleClicked(*event);
    event->accept();
}

void TForm::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (m_clicks->Released(*event))
        emit OnClick();
}

void TForm::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    emit Closed();
}
