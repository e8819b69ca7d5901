#include "CancelledTouches.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWindow>

#include <utility>

CancelledTouches::CancelledTouches(QObject *parent) : QObject(parent) {}

void CancelledTouches::Install(QCoreApplication *application)
{
    if (application->findChild<CancelledTouches *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    application->installEventFilter(new CancelledTouches(application));
}

bool CancelledTouches::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWindowType())
        return false;
    switch (event->type()) {
    case QEvent::TouchCancel:
        // The toolkit sends the windows the cancel, then the release at once, before any other
        // input.
        m_cancelling = true;
        return false;
    case QEvent::MouseButtonRelease:
        if (std::exchange(m_cancelling, false)) {
            const auto *release = static_cast<QMouseEvent *>(event);
            auto *window = static_cast<QWindow *>(watched);
            // Outside the window's client area: off every control, and off the form's surface.
            const QPointF away(-1, -1);
            QMouseEvent letGo(QEvent::MouseButtonRelease, away, away, window->mapToGlobal(away),
                              release->button(), release->buttons(), release->modifiers(),
                              release->pointingDevice());
            QCoreApplication::sendEvent(window, &letGo);
            return true;
        }
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        // A cancel that ended no mouse input: what comes now is new input.
        m_cancelling = false;
        return false;
    default:
        return false;
    }
}
