/*
 * Plays the game with seeded random keys, clicks, resizes and window state changes, and compares
 * ClickCount with a model kept alongside it. play_data supplies a seed and an event budget for
 * each row; play opens one session per game and sends events until the form closes or the budget
 * runs out. The model is the number of hidden decoys plus bareClicks, so whether a point is bare
 * must be worked out before the event that may change it. A modal hook captures the farewell text,
 * which is checked after the game ends.
 */
#include "Application.h"
#include "Support.h"
#include "Tally.h"
#include "Unit1.h"
#include "Widgets.h"

#include <QLabel>
#include <QRandomGenerator>
#include <QTest>
#include <QWindow>

#include <cmath>

// Random input of every kind, game after game. After each event the count has grown by whole
// clicks only; at every farewell it equals decoys hidden + counted clicks on the bare window + 1.
// MONKEY_EVENTS sets the total (spread over the seeds), MONKEY_SEED replays one seed.
class MonkeyTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void play_data();
    void play();
};

namespace {

// Falls back when the variable is unset or is not a plain whole number: "1e6" does not parse as an
// integer, so it yields the fallback. An explicit 0 is a valid value and is returned.
qint64 EnvironmentNumber(const char *name, qint64 fallback)
{
    bool ok = false;
    const qint64 value = qEnvironmentVariable(name).toLongLong(&ok);
    return ok ? value : fallback;
}

using Support::FarewellFor;
using Support::HiddenDecoys;

// What a press at the point reaches once the given control has gone.
QWidget *TopmostWithout(QPoint at, const QWidget *gone)
{
    // Later siblings are stacked above earlier ones, so walking the children backwards meets the
    // topmost first. A null result means the press would land on the form itself.
    const QObjectList &children = Widget(Form1)->children();
    for (auto child = children.crbegin(); child != children.crend(); ++child) {
        auto *widget = qobject_cast<QWidget *>(*child);
        if (widget && widget != gone && !widget->isHidden() && widget->geometry().contains(at))
            return widget;
    }
    return nullptr;
}

} // namespace

void MonkeyTest::initTestCase()
{
    Support::InitializeApplication();
}

void MonkeyTest::play_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<qint64>("events");

    // The total is divided by the length of the seed list even when one seed is replayed, so a
    // replay runs as long as it did in the full run: 1000000 / 4 = 250000 events by default.
    const qint64 total = EnvironmentNumber("MONKEY_EVENTS", 1000000);
    const qint64 replay = EnvironmentNumber("MONKEY_SEED", 0);
    // MONKEY_SEED selects from this list, and 0 stands for the whole list, so 0 cannot serve as a
    // seed here.
    const quint32 seeds[] = {20261216, 7, 424242, 1};
    for (quint32 seed : seeds) {
        if (replay == 0 || replay == seed)
            QTest::addRow("seed %u", seed) << seed << total / qint64(std::size(seeds));
    }
}

void MonkeyTest::play()
{
    QFETCH(quint32, seed);
    QFETCH(qint64, events);

    // One generator makes every choice in the row, including how the farewell is dismissed.
    // Adding, removing or reordering a draw changes all the play that follows for a given seed.
    QRandomGenerator random(seed);
    qInfo("replay with MONKEY_SEED=%u", seed);
    // Repeated entries act as weights: the left button comes up three times in five, and no
    // modifier three times in six.
    const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::LeftButton, Qt::LeftButton,
                                       Qt::RightButton, Qt::MiddleButton};
    const Qt::Key keys[] = {Qt::Key_Tab,   Qt::Key_Backtab, Qt::Key_Space, Qt::Key_Return,
                            Qt::Key_Enter, Qt::Key_Escape,  Qt::Key_Down,  Qt::Key_Up,
                            Qt::Key_A,     Qt::Key_F4,      Qt::Key_Alt,   Qt::Key_Left};
    const Qt::KeyboardModifiers modifiers[] = {Qt::NoModifier,      Qt::NoModifier,
                                               Qt::NoModifier,      Qt::ShiftModifier,
                                               Qt::ControlModifier, Qt::AltModifier};

    qint64 event = 0;
    int games = 0;
    while (event < events) {
        Support::GameSession session;
        QVERIFY(session.active());
        ++games;
        QString farewell;
        // The hook must be in place before the first event, since any click may end the game and
        // open the farewell. QPointer turns null if the timer is deleted elsewhere, which keeps
        // the later delete valid.
        QPointer<QTimer> watch = Support::OnNextModal([&](QWidget *box) {
            farewell = box->findChild<QLabel *>()->text();
            Support::Dismiss(box, Support::Dismissal(random.bounded(6)));
        });
        qint64 bareClicks = 0;
        double previous = ClickCount;

        for (; event < events && Widget(Form1)->isVisible(); ++event) {
            const QString where = QStringLiteral("seed %1, event %2").arg(seed).arg(event);
            QWindow *window = Support::FormWindow();
            // Values 0 to 11 send a key, 12 changes the window's state or size, and 13 to 99 use
            // the mouse, so about 87 events in 100 are clicks.
            const int kind = random.bounded(100);
            QString what;
            if (kind < 12) {
                const Qt::Key key = keys[random.bounded(int(std::size(keys)))];
                const auto modifier = modifiers[random.bounded(int(std::size(modifiers)))];
                QTest::keyClick(window, key, modifier);
                what = QStringLiteral("key %1 %2").arg(key).arg(modifier.toInt());
            } else if (kind < 13) {
                // A maximized window is always restored. Otherwise it is maximized half the time,
                // or resized to a width of 200 to 1199 and a height of 150 to 949.
                const bool maximized = Widget(Form1)->isMaximized();
                if (maximized || random.bounded(2))
                    Form1->SetWindowState(maximized ? wsNormal : wsMaximized);
                else
                    Widget(Form1)->resize(200 + random.bounded(1000), 150 + random.bounded(800));
            } else {
                // Mostly over the pile, the label and the group; anywhere in the window else.
                const QRect area = random.bounded(10) < 7
                                       ? Widget(Form1)->rect() & QRect(0, 0, 880, 440)
                                       : Widget(Form1)->rect();
                // bounded() excludes its limit, so an area 880 wide starting at 0 gives x from 0
                // to 879 and the point stays inside.
                const QPoint at(area.x() + random.bounded(area.width()),
                                area.y() + random.bounded(area.height()));
                const Qt::MouseButton button = buttons[random.bounded(int(std::size(buttons)))];
                const bool left = button == Qt::LeftButton;
                // Tells whether the form itself, with no child above it, would receive the press.
                // It reads the current layout, so its result has to be stored before the click is
                // sent.
                const auto bareAt = [&] {
                    return Widget(Form1)->rect().contains(at) && !Widget(Form1)->childAt(at);
                };
                // A synthetic double-click goes on into the closed window when its first click
                // ends the game, which no window system would deliver.
                if (random.bounded(10) == 0 &&
                    Widget(Form1)->childAt(at) != Widget(Form1->Button1)) {
                    // The first press of a double-click may bare the window for the second.
                    const bool bareFirst = bareAt();
                    const QWidget *first = Widget(Form1)->childAt(at);
                    // Pressing a decoy hides it, so the second press goes to whatever lay beneath.
                    // With nothing beneath, a left double-click adds one hidden decoy and one bare
                    // click, and the count grows by 2.
                    const bool baresSecond = qobject_cast<const ButtonWidget *>(first) &&
                                             first != Widget(Form1->Button1) &&
                                             Widget(Form1)->rect().contains(at) &&
                                             !TopmostWithout(at, first);
                    QTest::mouseDClick(window, button, Qt::NoModifier, at);
                    what = QStringLiteral("double %1 at %2,%3").arg(button).arg(at.x()).arg(at.y());
                    // The sum is a bool, so a double-click adds at most one bare click, even when
                    // both presses land on the bare window.
                    if (left && Widget(Form1)->isVisible())
                        bareClicks += bareFirst || baresSecond;
                } else {
                    const bool bare = bareAt();
                    QTest::mouseClick(window, button, Qt::NoModifier, at);
                    what = QStringLiteral("click %1 at %2,%3").arg(button).arg(at.x()).arg(at.y());
                    bareClicks += left && bare;
                }
            }

            // Two is the most one event may add, reached by a double-click. The floor comparison
            // rejects fractional growth.
            const double grown = ClickCount - previous;
            QVERIFY2(grown >= 0 && grown <= 2 && grown == std::floor(grown), qPrintable(where));
            previous = ClickCount;
            // The click that closes the form belongs to neither term of the model, so this
            // equality holds only while the form is open. The closing click is the + 1 in the
            // farewell check below.
            if (Widget(Form1)->isVisible()) {
                QVERIFY2(ClickCount == double(HiddenDecoys() + bareClicks),
                         qPrintable(QStringLiteral("%1: %2 counted after %3, expected %4 + %5")
                                        .arg(where)
                                        .arg(ClickCount)
                                        .arg(what)
                                        .arg(HiddenDecoys())
                                        .arg(bareClicks)));
            }
        }

        // When the budget runs out in mid-game the hook is still waiting, and it refers to locals
        // of this iteration. It has to go before they do.
        delete watch;
        // A form still visible here means the budget ended the loop, so there is no farewell to
        // compare. After a finished game, event has already moved past the closing one, hence
        // "before event" in the message.
        if (!Widget(Form1)->isVisible()) {
            QVERIFY2(farewell == FarewellFor(HiddenDecoys() + bareClicks + 1),
                     qPrintable(QStringLiteral("seed %1, game %2, before event %3: %4")
                                    .arg(seed)
                                    .arg(games)
                                    .arg(event)
                                    .arg(farewell)));
        }
    }
    qInfo("seed %u: %lld events in %d games", seed, events, games);
}

QTEST_MAIN(MonkeyTest)
#include "tst_monkey.moc"
