#include "Application.h"
#include "Controls.h"
#include "Form.h"
#include "Message.h"
#include "Support.h"
#include "Widgets.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <new>
#include <stdexcept>

namespace {

// An exception with its own text, one whose text comes from the standard library, and a value that
// is no std::exception at all.
enum class Thrown
{
    Standard,
    OutOfMemory,
    Other
};

enum class Where
{
    ClickHandler,
    Timer,
    WhileMessageOpen,
    OnCreate
};

void Throw(Thrown what)
{
    switch (what) {
    case Thrown::Standard:
        throw std::runtime_error("Tlačítko selhalo");
    case Thrown::OutOfMemory:
        throw std::bad_alloc();
    case Thrown::Other:
        // An int has no what(), so the box has to show a fixed text.
        throw 42;
    }
}

Thrown g_thrown = Thrown::Standard;
Where g_where = Where::ClickHandler;

// A form whose handlers count, then throw where the test row says.
class Faulty : public TForm
{
public:
    void FormCreate()
    {
        if (g_where == Where::OnCreate)
            Throw(g_thrown);
    }
    void FaultyClick()
    {
        // Counted before throwing, so a count of 1 shows that the handler ran exactly once.
        ++counted;
        if (g_where == Where::WhileMessageOpen) {
            // Queued before ShowMessage blocks, so it fires in the message box's own event loop
            // and throws while that box is open.
            QTimer::singleShot(0, Widget(this), [] { Throw(g_thrown); });
            ShowMessage("Zpráva");
            return;
        }
        Throw(g_thrown);
    }
    void HealthyClick() { ++counted; }

    // Filled in through the BindControl entries of the table below.
    TButton *faulty = nullptr;
    TButton *healthy = nullptr;
    int counted = 0;
};

const TControlDefinition<Faulty> FaultyControls[] = {
    {Support::ButtonAt("faulty", {10, 10, 100, 30}), BindControl<Faulty, &Faulty::faulty>,
     &Faulty::FaultyClick},
    {Support::ButtonAt("healthy", {10, 60, 100, 30}), BindControl<Faulty, &Faulty::healthy>,
     &Faulty::HealthyClick},
};

// The unnamed pointer only selects the overload for this form type. The definition is static
// because a reference to it is returned.
const TFormDefinition<Faulty> &DefinitionOf(const Faulty *)
{
    static const TFormDefinition<Faulty> definition = {
        Support::FormAt("Faulty", {100, 100, 300, 200}), &Faulty::FormCreate, nullptr,
        FaultyControls};
    return definition;
}

Faulty *g_form = nullptr;

// What a box showed, copied out because the box is dismissed before the checks run.
struct SeenBox
{
    QString caption;
    QString text;
    bool icon = false;
    int buttons = 0;
    bool okIsDefault = false;
};

} // namespace

Q_DECLARE_METATYPE(Thrown)
Q_DECLARE_METATYPE(Where)

class ExceptionsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void shownAndTheLoopGoesOn_data();
    void shownAndTheLoopGoesOn();
};

// The application object start-up makes, which is where exceptions are caught; a run ends it, so
// each row makes it anew.
void ExceptionsTest::init()
{
    static char name[] = "tst_exceptions";
    char *argv[] = {name, nullptr};
    Application->Initialize(1, argv);
    // With an empty title, the later caption check would also pass for a box without a caption.
    QVERIFY(!Application->Title().IsEmpty());
}

void ExceptionsTest::shownAndTheLoopGoesOn_data()
{
    QTest::addColumn<Where>("where");
    QTest::addColumn<Thrown>("thrown");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("counted");

    const QString what = QString::fromUtf8("Tlačítko selhalo");
    const QString unknown = QString::fromUtf8("Nastala neznámá chyba.");
    QTest::newRow("standard exception from a click handler")
        << Where::ClickHandler << Thrown::Standard << what << 1;
    QTest::newRow("out of memory in a click handler")
        << Where::ClickHandler << Thrown::OutOfMemory << QStringLiteral("std::bad_alloc") << 1;
    // No handler of the form runs in this row, so the count stays 0.
    QTest::newRow("something else from a timer") << Where::Timer << Thrown::Other << unknown << 0;
    QTest::newRow("while a message box is open")
        << Where::WhileMessageOpen << Thrown::Standard << what << 1;
    QTest::newRow("in OnCreate") << Where::OnCreate << Thrown::Standard << what << 0;
}

void ExceptionsTest::shownAndTheLoopGoesOn()
{
    QFETCH(Where, where);
    QFETCH(Thrown, thrown);
    QFETCH(QString, text);
    QFETCH(int, counted);
    g_where = where;
    g_thrown = thrown;

    // Every modal box that comes up is read and dismissed; the error box is the one with an icon.
    QList<SeenBox> seen;
    QTimer watch;
    watch.setInterval(5);
    connect(&watch, &QTimer::timeout, &watch, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box || !box->isVisible() || box->property("seen").toBool() ||
            !box->windowHandle()->isExposed())
            return;
        box->setProperty("seen", true);
        SeenBox read;
        read.caption = box->windowTitle();
        read.text = box->findChild<QLabel *>(QStringLiteral("message"))->text();
        const auto *icon = box->findChild<QLabel *>(QStringLiteral("icon"));
        read.icon = icon && !icon->pixmap().isNull();
        const QList<QPushButton *> buttons = box->findChildren<QPushButton *>();
        read.buttons = int(buttons.size());
        read.okIsDefault = !buttons.isEmpty() && buttons[0]->isDefault();
        seen << read;
        Support::Dismiss(box, read.icon ? Support::Dismissal::Escape : Support::Dismissal::Enter);
    });
    watch.start();

    Application->CreateForm(g_form);
    QVERIFY(g_form);
    Widget(g_form)->show();
    QVERIFY(QTest::qWaitForWindowExposed(Widget(g_form)));
    switch (where) {
    case Where::ClickHandler:
    case Where::WhileMessageOpen:
        Support::ClickAt(Widget(g_form)->windowHandle(),
                         Widget(g_form->faulty)->geometry().center());
        break;
    case Where::Timer:
        QTimer::singleShot(0, Widget(g_form), [] { Throw(g_thrown); });
        break;
    case Where::OnCreate:
        break;
    }

    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     return std::any_of(seen.cbegin(), seen.cend(),
                                        [](const SeenBox &box) { return box.icon; });
                 },
                 Support::WaitLimitMs),
             "no error box was shown");
    QVERIFY2(
        QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, Support::WaitLimitMs),
        "a box stayed open");
    const SeenBox error =
        *std::find_if(seen.cbegin(), seen.cend(), [](const SeenBox &box) { return box.icon; });
    QCOMPARE(error.caption, ToQt(Application->Title()));
    QCOMPARE(error.text, text);
    QCOMPARE(error.buttons, 1);
    QVERIFY(error.okIsDefault);
    QCOMPARE(seen.size(), where == Where::WhileMessageOpen ? 2 : 1);
    QCOMPARE(g_form->counted, counted);

    // The loop goes on: the window still takes clicks, and the game still ends normally.
    g_where = Where::Timer;
    Support::ClickAt(Widget(g_form)->windowHandle(), Widget(g_form->healthy)->geometry().center());
    QCOMPARE(g_form->counted, counted + 1);
    g_form->Close();
    QCOMPARE(Support::RunGame(), 0);
}

// Written out instead of using QTEST_MAIN, which would construct a QApplication before init sets
// up the application.
int main(int argc, char *argv[])
{
    ExceptionsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_exceptions.moc"
