/*
 * Draws a caption bar through the widget style and turns left presses on it into moving or closing
 * the window. Painting, height and hit testing all start from the same Option(), so the close
 * button is hit where it is drawn. A press on the button sets m_closePressed, which the next left
 * release clears, and a filter on the window repaints the bar when the window changes.
 */
#include "TitleBar.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QWindow>

TitleBar::TitleBar(QWidget *window) : QWidget(window)
{
    // A layout may stretch the bar sideways, so sizeHint can give 0 as its width, but the height
    // stays the style's.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Repainted as the window gains or loses the focus, or is retitled.
    window->installEventFilter(this);
}

QStyleOptionTitleBar TitleBar::Option() const
{
    QStyleOptionTitleBar option;
    option.initFrom(this);
    option.text = window()->windowTitle();
    option.subControls = QStyle::SC_TitleBarLabel | QStyle::SC_TitleBarCloseButton;
    option.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    option.titleBarState = window()->isActiveWindow() ? Qt::WindowActive : Qt::WindowNoState;
    if (window()->isActiveWindow())
        option.state |= QStyle::State_Active;
    if (m_closePressed) {
        option.activeSubControls = QStyle::SC_TitleBarCloseButton;
        option.state |= QStyle::State_Sunken;
    }
    return option;
}

QSize TitleBar::sizeHint() const
{
    const QStyleOptionTitleBar option = Option();
    return {0, style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, this)};
}

bool TitleBar::OnCloseButton(QPoint position) const
{
    const QStyleOptionTitleBar option = Option();
    return style()->hitTestComplexControl(QStyle::CC_TitleBar, &option, position, this) ==
           QStyle::SC_TitleBarCloseButton;
}

void TitleBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QStyleOptionTitleBar option = Option();
    style()->drawComplexControl(QStyle::CC_TitleBar, &option, &painter, this);
}

void TitleBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (OnCloseButton(event->position().toPoint())) {
        m_closePressed = true;
        update();
    } else if (QWindow *handle = window()->windowHandle()) {
        // The compositor moves the window: a client cannot place it itself there.
        handle->startSystemMove();
    }
}

void TitleBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_closePressed)
        return;
    m_closePressed = false;
    update();
    // The release must land on the button too: dragging off it before letting go takes the press
    // back.
    if (OnCloseButton(event->position().toPoint()))
        window()->close();
}

bool TitleBar::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::WindowTitleChange)
        update();
    // The filter only watches: false lets the window handle the event itself.
    return false;
}
