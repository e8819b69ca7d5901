#pragma once

#include <QObject>

class QCoreApplication;

// A touch the system takes back (for a gesture of its own, say) is no click. The toolkit ends a
// cancelled touch that it had turned into mouse input with a button release where the finger
// was, which would click the control under it, or count on the form's bare surface. Here that
// release is let go away from every control instead: the pressed one comes up unclicked.
class CancelledTouches : public QObject
{
    Q_OBJECT

public:
    // Watches the application's events, once however often it is asked.
    static void Install(QCoreApplication *application);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit CancelledTouches(QObject *parent);

    bool m_cancelling = false;
};
