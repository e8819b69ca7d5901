#include "Application.h"
#include "Message.h"
#include "Support.h"
#include "Tally.h"
#include "Unit1.h"
#include "Widgets.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

using Support::Dismissal;

class MessageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void looksLikeAMessageBox_data();
    void looksLikeAMessageBox();
    void everyWayDismisses_data();
    void everyWayDismisses();
    void leavesTheWindowBelowAsItWas();
};

void MessageTest::initTestCase()
{
    Support::InitializeApplication();
}

void MessageTest::looksLikeAMessageBox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("wraps"); // -1: depends on the screen's width

    QTest::newRow("short") << QStringLiteral("x") << 0;
    QTest::newRow("greeting") << ToQt(GreetingText()) << -1;
    QTest::newRow("farewell") << ToQt(FarewellText()) << -1;
    QTest::newRow("longer than half the screen") << ToQt(GreetingText()).repeated(8) << 1;
}

void MessageTest::looksLikeAMessageBox()
{
    QFETCH(QString, text);
    QFETCH(int, wraps);

    QString caption;
    QList<QLabel *> labels;
    QList<QPushButton *> buttons;
    QRect frame;
    int width = 0;
    QString shownText;
    int lineHeight = 0;
    int labelHeight = 0;
    bool hasPixmap = true;
    // What the later checks need is read here, while the box exists. After ShowMessage returns,
    // the two lists are only counted and their pointers are not followed again.
    Support::OnNextModal([&](QWidget *box) {
        caption = box->windowTitle();
        labels = box->findChildren<QLabel *>();
        buttons = box->findChildren<QPushButton *>();
        frame = box->frameGeometry();
        width = box->width();
        shownText = labels.value(0)->text();
        hasPixmap = !labels.value(0)->pixmap().isNull();
        lineHeight = labels.value(0)->fontMetrics().height();
        labelHeight = labels.value(0)->height();
        QVERIFY(buttons.value(0)->isDefault());
        QCOMPARE(buttons.value(0)->text(), QStringLiteral("OK"));
        Support::Dismiss(box, Dismissal::Enter);
    });
    ShowMessage(FromQt(text));

    QCOMPARE(caption, ToQt(Application->Title()));
    QCOMPARE(labels.size(), 1);
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(shownText, text);
    QVERIFY(!hasPixmap);

    // The available geometry leaves out space reserved by the desktop, such as a taskbar, so both
    // the width limit and the centring are measured against the usable area.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(width <= screen.width() / 2,
             qPrintable(QStringLiteral("%1 > %2").arg(width).arg(screen.width() / 2)));
    // One pixel of slack covers integer rounding in QRect::center(). On a 100-pixel-wide screen
    // starting at 0 the centre is 49; a 51-pixel frame at x 24 has centre 49 and at x 25 has
    // centre 50, and both pass.
    const QPoint offCentre = frame.center() - screen.center();
    QVERIFY2(qAbs(offCentre.x()) <= 1 && qAbs(offCentre.y()) <= 1,
             qPrintable(QStringLiteral("box %1,%2 %3x%4 on %5x%6")
                            .arg(frame.x())
                            .arg(frame.y())
                            .arg(frame.width())
                            .arg(frame.height())
                            .arg(screen.width())
                            .arg(screen.height())));
    // A label taller than one line of its own font has wrapped. Rows with -1 skip this check.
    if (wraps >= 0)
        QCOMPARE(labelHeight > lineHeight, wraps == 1);
}

void MessageTest::everyWayDismisses_data()
{
    Support::DismissalRows({Dismissal::OkClicked, Dismissal::Enter, Dismissal::KeypadEnter,
                            Dismissal::Space, Dismissal::Escape, Dismissal::CloseButton});
}

void MessageTest::everyWayDismisses()
{
    QFETCH(Dismissal, how);
    bool shown = false;
    Support::OnNextModal([&](QWidget *box) {
        shown = true;
        Support::Dismiss(box, how);
    });
    ShowMessage("x");
    QVERIFY(shown);
    QVERIFY(
        QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, Support::WaitLimitMs));
}

// A box over a window must not make that window's controls native windows: where the toolkit
// draws the windows itself (a browser), each of them would show up as a window of its own.
void MessageTest::leavesTheWindowBelowAsItWas()
{
    QWidget below;
    auto *control = new QPushButton(QStringLiteral("x"), &below);
    below.show();
    below.activateWindow();
    // The box is expected to take this window as its parent, so the window must be active before
    // ShowMessage runs.
    QVERIFY(QTest::qWaitForWindowActive(&below));

    QWidget *owner = nullptr;
    Support::OnNextModal([&](QWidget *box) {
        owner = box->parentWidget();
        Support::Dismiss(box, Dismissal::Enter);
    });
    ShowMessage("x");

    QCOMPARE(owner, &below);
    QVERIFY(!control->testAttribute(Qt::WA_NativeWindow));
    // internalWinId() only reports an existing native handle. Calling winId() here would create
    // one and so cause the very state being tested for.
    QVERIFY(!control->internalWinId());
}

QTEST_MAIN(MessageTest)
#include "tst_message.moc"
