#include "Form.h"

#include "Application.h"
#include "Controls.h"
#include "Text.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include <cmath>
#include <cstdlib>

namespace {
int g_pixelsPerInch = 0;
}

int Screen::PixelsPerInch()
{
    if (g_pixelsPerInch > 0)
        return g_pixelsPerInch;
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchY())) : 96;
}

void Screen::SetPixelsPerInch(int pixelsPerInch)
{
    g_pixelsPerInch = pixelsPerInch;
}

TForm::TForm(QWidget *owner) : QWidget(owner, Qt::Window)
{
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
}

TWindowState TForm::WindowState() const
{
    if (isMaximized())
        return wsMaximized;
    return isMinimized() ? wsMinimized : wsNormal;
}

// A hidden widget only records the state and takes it on when it is shown.
void TForm::SetWindowState(TWindowState state)
{
    static constexpr Qt::WindowState states[] = {Qt::WindowNoState, Qt::WindowMinimized,
                                                 Qt::WindowMaximized};
    setWindowState(states[state]);
}

void TForm::Loaded()
{
    m_designSize = size();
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

// The definition gives the restored window's outer bounds, frame included. A window manager frames
// a maximized window differently and tells the restored frame only once it has restored the
// window, so the bounds are fitted from then on, as its answers come in, until they match.
void TForm::FitRestoredBounds()
{
    const QRect designed(m_left, m_top, m_designSize.width(), m_designSize.height());
    if (!windowHandle() || designed.isEmpty() || frameGeometry() == designed ||
        ++m_fitAttempts > MaxFitAttempts) {
        m_fitting = false;
        return;
    }
    const QMargins frame = windowHandle()->frameMargins();
    resize(designed.width() - frame.left() - frame.right(),
           designed.height() - frame.top() - frame.bottom());
    move(designed.topLeft());
}

bool TForm::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (m_fitting && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        size() != m_maximizedSize)
        FitRestoredBounds();
    return handled;
}

void TForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Which widget a press lands on is decided per window; a double-click counts as one click
    // only when both presses landed on the bare form.
    if (!m_watchingWindow && windowHandle()) {
        windowHandle()->installEventFilter(this);
        m_watchingWindow = true;
    }
}

bool TForm::eventFilter(QObject *watched, QEvent *event)
{
    // The window sees the second press of a double-click, then the double-click itself.
    if (watched == windowHandle()) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            m_previousPressOnForm = m_lastPressOnForm;
            m_lastPressOnForm = mouse->button() == Qt::LeftButton &&
                                childAt(mouse->position().toPoint()) == nullptr;
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            m_doubleClickOnForm = m_previousPressOnForm && m_lastPressOnForm;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    event->accept();
}

void TForm::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_doubleClickOnForm) {
        // The second press of a double-click: the first one has already counted.
        if (event->button() == Qt::LeftButton)
            m_pressed = false;
        event->accept();
        return;
    }
    mousePressEvent(event);
}

void TForm::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    if (rect().contains(event->position().toPoint()))
        emit OnClick();
}

void TForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && !m_boundsFitted &&
        !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))) {
        m_boundsFitted = true;
        m_fitting = true;
        m_maximizedSize = size();
    }
}

void TForm::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    Application->FormClosed(this);
}
