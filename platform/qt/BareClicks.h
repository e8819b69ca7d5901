#pragma once

#include <QObject>

class QMouseEvent;
class QWidget;

// Tells which primary clicks on a form's bare surface count: a press where no control lies,
// released inside the form. Of a double-click only the first press counts, as long as both
// presses reached the form's own surface (controls painted on it, like labels, are part of it;
// a button that hid itself between the presses is not).
class BareClicks : public QObject
{
    Q_OBJECT

public:
    explicit BareClicks(QWidget *form);

    // Starts watching the presses of the form's native window, once it has one.
    void Watch();

    // The form's own mouse handlers pass their events on; Released says whether a click counts.
    void Pressed(const QMouseEvent &event);
    void DoubleClicked(const QMouseEvent &event);
    bool Released(const QMouseEvent &event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool OnSurface(const QMouseEvent &event) const;

    QWidget *m_form = nullptr;
    bool m_watching = false;
    bool m_pressed = false;
    bool m_previousOnSurface = false;
    bool m_lastOnSurface = false;
    bool m_doubleClickOnSurface = false;
};
