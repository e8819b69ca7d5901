#include "BareClicks.h"

#include "Widgets.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

BareClicks::BareClicks(QWidget *form) : QObject(form), m_form(form) {}

void BareClicks::Watch()
{
    if (!m_watching && m_form->windowHandle()) {
        m_form->windowHandle()->installEventFilter(this);
        m_watching = true;
    }
}

bool BareClicks::OnSurface(const QMouseEvent &event) const
{
    const QWidget *hit = m_form->childAt(event.position().toPoint());
    return !hit || qobject_cast<const LabelWidget *>(hit);
}

// The window sees every press, whichever widget it then goes to, and the double-click that the
// second press of a pair becomes.
bool BareClicks::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        m_previousOnSurface = m_lastOnSurface;
        m_lastOnSurface = mouse->button() == Qt::LeftButton && OnSurface(*mouse);
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        m_doubleClickOnSurface = m_previousOnSurface && m_lastOnSurface;
    }
    return QObject::eventFilter(watched, event);
}

void BareClicks::Pressed(const QMouseEvent &event)
{
    if (event.button() == Qt::LeftButton)
        m_pressed = true;
}

void BareClicks::DoubleClicked(const QMouseEvent &event)
{
    if (!m_doubleClickOnSurface) {
        Pressed(event);
        return;
    }
    // The second press of a double-click: the first one has already counted.
    if (event.button() == Qt::LeftButton)
        m_pressed = false;
}

bool BareClicks::Released(const QMouseEvent &event)
{
    if (event.button() != Qt::LeftButton || !m_pressed)
        return false;
    m_pressed = false;
    return m_form->rect().contains(event.position().toPoint());
}
