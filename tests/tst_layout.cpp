#include "Application.h"
#include "Arithmetic.h"
#include "Pile.h"
#include "Screen.h"
#include "Support.h"
#include "Tally.h"
#include "Unit1.h"
#include "Widgets.h"

#include <QApplication>
#include <QFontInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QRawFont>
#include <QScopeGuard>
#include <QSet>
#include <QStyle>
#include <QTest>
#include <QWindow>

namespace {

using Support::ButtonNo;

QRect DesignedBounds(const DesignedButton &button)
{
    return {button.bounds.x, button.bounds.y, button.bounds.width, button.bounds.height};
}

// Each edge scaled on its own; the size follows from the edges.
QRect ScaledEdges(QRect r, int numerator, int denominator)
{
    const int left = MulDiv(r.x(), numerator, denominator);
    const int top = MulDiv(r.y(), numerator, denominator);
    const int right = MulDiv(r.x() + r.width(), numerator, denominator);
    const int bottom = MulDiv(r.y() + r.height(), numerator, denominator);
    // If MulDiv rounds to nearest, as the Win32 function does, a height of 33 at y 33 scaled by
    // 16/13 has its top at 41 and its bottom at 81, so it is 40 high; scaling the height alone
    // would give 41. Neighbours that share an edge still share it after scaling.
    return {left, top, right - left, bottom - top};
}

// Records which widget each mouse press is delivered to first.
class PressRecorder : public QObject
{
public:
    // Filters the events of the whole application for as long as the recorder lives.
    PressRecorder() { qApp->installEventFilter(this); }
    ~PressRecorder() override { qApp->removeEventFilter(this); }
    QWidget *receiver = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The window object sees the press too but is no widget, so it is skipped. A press that a
        // widget ignores is offered to its parents in turn, and the check on receiver keeps the
        // first.
        if (event->type() == QEvent::MouseButtonPress && !receiver && watched->isWidgetType())
            receiver = static_cast<QWidget *>(watched);
        return false;
    }
};

// A definition whose window font is taller than its stored text height, designed at the density
// and with the text height given here.
int g_designedPixelsPerInch = 96;
int g_designedTextHeight = 13;
class TScaledForm : public TForm
{
public:
    TLabel *Caption = nullptr;
    TButton *Button = nullptr;
};

TControlProperties ScaledCaption()
{
    TControlProperties caption;
    caption.Class = TControlClass::Label;
    caption.Name = "Caption";
    // Only the position is checked later; the label is expected to take the size of its text.
    caption.Bounds = {7, 5, 40, 13};
    caption.Caption = "Ahoj";
    caption.Font.Height = -20;
    return caption;
}

// The null in each entry means that the control has no click handler.
const TControlDefinition<TScaledForm> ScaledControls[] = {
    {ScaledCaption(), BindControl<TScaledForm, &TScaledForm::Caption>, nullptr},
    {Support::ButtonAt("Button", {10, 33, 81, 33}, "OK"),
     BindControl<TScaledForm, &TScaledForm::Button>, nullptr},
};

// Refills the one static definition from the globals on every call, so a test must set them before
// it creates the form. A reference from an earlier call sees the new values.
const TFormDefinition<TScaledForm> &DefinitionOf(const TScaledForm *)
{
    static TFormDefinition<TScaledForm> definition;
    TFormProperties form = Support::FormAt("ScaledForm", {0, 0, 300, 200});
    form.Font.Name = "MS Sans Serif";
    form.Font.Height = -16;
    form.PixelsPerInch = g_designedPixelsPerInch;
    form.TextHeight = g_designedTextHeight;
    definition = {form, nullptr, nullptr, ScaledControls};
    return definition;
}

} // namespace

class LayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs after every row, failed ones included, so one test's density does not reach the next.
    void cleanup() { Screen::SetPixelsPerInch(0); }
    void window();
    void buttons_data();
    void buttons();
    void radioGroup();
    void label();
    void stacking();
    void button1IsCoveredByExactlyTheDecoysOverIt();
    void tabOrderAndInitialFocus();
    void nothingMovesWithTheWindow();
    void buttonsLookLikeOrdinaryPushButtons_data();
    void buttonsLookLikeOrdinaryPushButtons();
    void scalesToDensity_data();
    void scalesToDensity();
    void scalesByDesignAndMeasuredTextHeight_data();
    void scalesByDesignAndMeasuredTextHeight();
};

void LayoutTest::initTestCase()
{
    Support::InitializeApplication();
}

void LayoutTest::window()
{
    // The window is filled with the button face, which this palette tells from the window colour.
    const QPalette previous = QApplication::palette();
    QPalette distinct = previous;
    distinct.setColor(QPalette::Window, QColor(0, 128, 0));
    distinct.setColor(QPalette::Button, QColor(192, 192, 192));
    QApplication::setPalette(distinct);
    // A failed check returns from the function early; the guard puts the palette back even then.
    auto restore = qScopeGuard([&] { QApplication::setPalette(previous); });

    Screen::SetPixelsPerInch(96);
    Support::GameSession session;
    QVERIFY(session.active());
    QCOMPARE(Widget(Form1)->windowTitle(), QStringLiteral("Form1"));
    QCOMPARE(Widget(Form1)->font().pixelSize(), 11);
    // This 13 is the divisor in the scaling tests. At 96 dpi the ratio is 13/13, so controls stand
    // exactly at their designed bounds.
    QCOMPARE(QFontMetrics(Widget(Form1)->font()).height(), 13);
    QCOMPARE(QApplication::style()->name(), QStringLiteral("windows"));
    const QImage drawn = Widget(Form1)->grab(QRect(0, 0, 8, 8)).toImage();
    // Grey is the button role and green the window role, so this one pixel tells which of them
    // filled the form.
    QCOMPARE(drawn.pixelColor(4, 4), QColor(192, 192, 192));
}

void LayoutTest::buttons_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<QString>("caption");
    // One row for each button, each with a session of its own, so a failure names its button.
    for (const DesignedButton &button : DesignedPile) {
        QTest::addRow("Button%d", button.number)
            << button.number << DesignedBounds(button)
            << QString::fromUtf8(reinterpret_cast<const char *>(button.caption));
    }
}

void LayoutTest::buttons()
{
    QFETCH(int, number);
    QFETCH(QRect, bounds);
    QFETCH(QString, caption);

    Screen::SetPixelsPerInch(96);
    Support::GameSession session;
    ButtonWidget *button = ButtonNo(number);
    QVERIFY(button);
    QCOMPARE(button->geometry(), bounds);
    QCOMPARE(button->text(), caption);
    QVERIFY(button->isVisible());
    QVERIFY(button->isEnabled());
    QVERIFY(!button->isDefault());
    QVERIFY(!button->autoDefault());
    // An ampersand in a caption would make Qt derive a shortcut from it.
    QVERIFY(button->shortcut().isEmpty());
    QCOMPARE(button->font(), Widget(Form1)->font());
}

void LayoutTest::radioGroup()
{
    Screen::SetPixelsPerInch(96);
    Support::GameSession session;
    RadioGroupWidget *group = Widget(Form1->RadioGroup1);
    QCOMPARE(group->geometry(), QRect(744, 56, 121, 369));
    // 744 + 121 = 865. QRect::right() would give 864, the last column inside.
    QCOMPARE(group->geometry().x() + group->geometry().width(), 865);
    QCOMPARE(group->title(), QString::fromUtf8("Momentální stav"));
    QCOMPARE(group->ItemIndex(), -1);

    const QStringList items =
        QString::fromUtf8("jsem pako|blbec|osel|co se děje?|nevím si rady|asi se zblázním|"
                          "kokot|balim to tu !!!!|Alt+F4|nazdar!!!|hurá, už vím|mám to!")
            .split(QLatin1Char('|'));
    QCOMPARE(group->Items(), items);
    const QList<QRadioButton *> buttons = group->Buttons();
    QCOMPARE(buttons.size(), 12);
    for (int i = 0; i < 12; ++i) {
        // From the height of 369, 13 for the title line and 5 more leave 351, which is 12 items of
        // 29 with 3 over. Half of the 3, rounded down, goes above the first item: 13 + 1 + 1 = 15.
        // The width is 121 - 10 = 111.
        QCOMPARE(buttons[i]->geometry(), QRect(8, 15 + 29 * i, 111, 29));
        QVERIFY(!buttons[i]->isChecked());
        QVERIFY(buttons[i]->isVisible());
    }
}

void LayoutTest::label()
{
    Screen::SetPixelsPerInch(96);
    Support::GameSession session;
    LabelWidget *label = Widget(Form1->Label1);
    QCOMPARE(label->text(), QString::fromUtf8("Vítej..."));
    QCOMPARE(label->pos(), QPoint(264, 16));
    QCOMPARE(label->font().pixelSize(), 96);
    QVERIFY(label->font().italic());
    QCOMPARE(label->palette().color(label->foregroundRole()), QColor(Qt::red));

    // Whatever face stands in for the requested one is italic and has every letter of the
    // caption (no symbol font), and the label takes that face's size.
    const QFontInfo shown(label->font());
    // QFontInfo describes the face really in use, while QFont only repeats the request.
    QVERIFY2(shown.italic(), qPrintable(shown.family()));
    const QRawFont face = QRawFont::fromFont(label->font());
    for (const QChar letter : label->text())
        QVERIFY2(face.supportsCharacter(letter), qPrintable(shown.family() + u' ' + letter));
    QCOMPARE(label->size(), label->sizeHint());
    QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
    QVERIFY(label->height() >= label->fontMetrics().height());
}

void LayoutTest::stacking()
{
    Screen::SetPixelsPerInch(96);
    Support::GameSession session;
    QList<QWidget *> order;
    // Qt keeps child widgets in stacking order, the lowest first, so this list also tells who
    // covers whom.
    for (QObject *child : Widget(Form1)->children()) {
        if (child->isWidgetType())
            order << static_cast<QWidget *>(child);
    }
    // One label, 69 buttons and one radio group.
    QCOMPARE(order.size(), 71);
    QCOMPARE(order.first(), Widget(Form1->Label1));
    // The label takes index 0, so each button's index equals its number.
    for (int number = 1; number <= 69; ++number)
        QCOMPARE(order[number], ButtonNo(number));
    QCOMPARE(order.last(), Widget(Form1->RadioGroup1));
}

void LayoutTest::button1IsCoveredByExactlyTheDecoysOverIt()
{
    Screen::SetPixelsPerInch(96);
    Support::GameSession session;
    const QRect button1 = Widget(Form1->Button1)->geometry();

    QSet<QString> overlapping;
    for (const DesignedButton &button : DesignedPile) {
        // Buttons that merely touch Button1 along an edge share no pixel with it and are not
        // counted.
        if (button.number != 1 && DesignedBounds(button).intersects(button1))
            overlapping << QStringLiteral("Button%1").arg(button.number);
    }
    QCOMPARE(overlapping.size(), 14);

    // Every pixel goes to the last-created visible button over it. Secondary-button clicks go
    // through the window's hit-testing and change nothing; each round then peels what it found.
    QSet<QString> peeled;
    // A round that finds a decoy hides it, and a round that finds none ends the loop. Even if the
    // 14 came off one at a time, the fifteenth round would find Button1 bare.
    for (int round = 0; round < 15; ++round) {
        QSet<QWidget *> found;
        for (int y = button1.top(); y <= button1.bottom(); ++y) {
            for (int x = button1.left(); x <= button1.right(); ++x) {
                // Starts from Button1 and lets each later match replace the earlier one, which
                // relies on the table being in creation order.
                ButtonWidget *topmost = Widget(Form1->Button1);
                for (const DesignedButton &button : DesignedPile) {
                    if (DesignedBounds(button).contains(x, y) &&
                        ButtonNo(button.number)->isVisible())
                        topmost = ButtonNo(button.number);
                }
                // A recorder keeps only its first receiver, so each pixel needs a new one.
                PressRecorder recorder;
                Support::ClickAt(Support::FormWindow(), {x, y}, Qt::RightButton);
                QVERIFY2(recorder.receiver == topmost,
                         qPrintable(QStringLiteral("%1,%2 went to %3, not %4")
                                        .arg(x)
                                        .arg(y)
                                        .arg(recorder.receiver ? recorder.receiver->objectName()
                                                               : "nothing",
                                             topmost->objectName())));
                if (topmost != Widget(Form1->Button1))
                    found << topmost;
            }
        }
        // If nothing covered Button1 at the start, the rest would prove nothing.
        if (round == 0)
            QVERIFY(!found.isEmpty());
        if (found.isEmpty())
            break;
        // Hidden only after the whole area has been swept, so the stacking does not change in the
        // middle of a round.
        for (QWidget *decoy : found) {
            peeled << decoy->objectName();
            decoy->hide();
        }
    }
    // Equal sets mean that each overlapping decoy was on top somewhere and that no other button
    // took a press.
    QCOMPARE(peeled, overlapping);
    QCOMPARE(ClickCount, 0.0);
}

void LayoutTest::tabOrderAndInitialFocus()
{
    Screen::SetPixelsPerInch(96);
    Support::GameSession session;
    QVERIFY(session.active());
    QCOMPARE(QApplication::focusWidget(), Widget(Form1->Button1));

    // Tab must follow the button numbers, one step each, from Button1 to Button69.
    for (int number = 2; number <= 69; ++number) {
        QTest::keyClick(Support::FormWindow(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), ButtonNo(number));
    }
    QTest::keyClick(Support::FormWindow(), Qt::Key_Tab);
    // The focus goes to an item inside the group, not to the group, hence the look at its parent.
    QCOMPARE(QApplication::focusWidget()->parentWidget(), Widget(Form1->RadioGroup1));
    QTest::keyClick(Support::FormWindow(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), ButtonNo(69));
}

void LayoutTest::nothingMovesWithTheWindow()
{
    Screen::SetPixelsPerInch(96);
    Support::GameSession session;
    auto geometries = [] {
        QList<QRect> all;
        for (QWidget *child : Widget(Form1)->findChildren<QWidget *>())
            all << child->geometry();
        return all;
    };
    const QList<QRect> designed = geometries();
    Form1->SetWindowState(wsMaximized);
    QVERIFY(QTest::qWaitFor([] { return Widget(Form1)->isMaximized(); }, Support::WaitLimitMs));
    QCOMPARE(geometries(), designed);
    Form1->SetWindowState(wsNormal);
    QVERIFY(QTest::qWaitFor([] { return !Widget(Form1)->isMaximized(); }, Support::WaitLimitMs));
    QCOMPARE(geometries(), designed);
    Widget(Form1)->resize(300, 200);
    QCOMPARE(geometries(), designed);
}

void LayoutTest::buttonsLookLikeOrdinaryPushButtons_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("down");
    QTest::addColumn<bool>("focused");
    QTest::newRow("plain") << QString::fromUtf8("Zavřít") << false << false;
    QTest::newRow("pressed") << QString::fromUtf8("Zavřít") << true << false;
    QTest::newRow("focused") << QString::fromUtf8("Zavřít") << false << true;
    QTest::newRow("pressed and focused") << QString::fromUtf8("Zavřít") << true << true;
    QTest::newRow("other caption") << QString::fromUtf8("Nebo že by tady?") << false << false;
}

void LayoutTest::buttonsLookLikeOrdinaryPushButtons()
{
    QFETCH(QString, caption);
    QFETCH(bool, down);
    QFETCH(bool, focused);

    Support::GameSession session;
    QVERIFY(session.active());
    // Puts both kinds of button through the same steps at the same place, so the pictures can
    // differ only by how the buttons draw themselves.
    auto drawn = [&](QPushButton *button) {
        button->setGeometry(900, 500, 81, 33);
        button->setText(caption);
        button->show();
        button->setDown(down);
        if (focused)
            button->setFocus();
        // Gives back a null image if the focus does not end up as the row asks, which fails the
        // check on the result.
        if (!QTest::qWaitFor([&] { return button->hasFocus() == focused; }))
            return QImage();
        return button->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    QPushButton ordinary(Widget(Form1));
    const QImage expected = drawn(&ordinary);
    // Two null images would compare equal, so the reference must be a real picture.
    QVERIFY(!expected.isNull());
    // Gives up the focus and the place, which the other button takes over next.
    ordinary.hide();
    // Drawn twice, so that the second time comes from what the first one kept.
    TButton oursControl(*Form1);
    ButtonWidget *ours = Widget(&oursControl);
    QCOMPARE(drawn(ours), expected);
    ours->update();
    QCOMPARE(drawn(ours), expected);
}

void LayoutTest::scalesToDensity_data()
{
    QTest::addColumn<int>("dpi");
    QTest::newRow("96 dpi") << 96;
    QTest::newRow("120 dpi") << 120;
    QTest::newRow("144 dpi") << 144;
}

void LayoutTest::scalesToDensity()
{
    QFETCH(int, dpi);
    Screen::SetPixelsPerInch(dpi);
    Support::GameSession session;

    QCOMPARE(Widget(Form1)->font().pixelSize(), MulDiv(11, dpi, 96));
    // Controls scale by this measured height over 13, not by dpi over 96; only the form's font
    // follows the density directly.
    const int measured = QFontMetrics(Widget(Form1)->font()).height();
    if (dpi == 96)
        QCOMPARE(measured, 13);
    else
        QVERIFY(measured > 13);

    for (const DesignedButton &button : DesignedPile)
        QCOMPARE(ButtonNo(button.number)->geometry(),
                 ScaledEdges(DesignedBounds(button), measured, 13));
    const QRect group = ScaledEdges({744, 56, 121, 369}, measured, 13);
    QCOMPARE(Widget(Form1->RadioGroup1)->geometry(), group);
    QCOMPARE(Widget(Form1->Label1)->pos(),
             ScaledEdges({264, 16, 320, 131}, measured, 13).topLeft());
    // The 96 here is the label's designed font size in pixels, not a density.
    QCOMPARE(Widget(Form1->Label1)->font().pixelSize(), MulDiv(96, measured, 13));
    QCOMPARE(Widget(Form1->Label1)->size(), Widget(Form1->Label1)->sizeHint());

    // Title line and margins come off first, then 12 items share the rest. With a measured height
    // of 16 the group is 149 by 454, so 454 - 16 - 5 = 433 leaves 36 for each item and 1 over; the
    // first starts at 16 + 1 + 0 = 17 and is 139 wide.
    const int room = group.height() - measured - 5;
    const QRadioButton *first = Widget(Form1->RadioGroup1)->Buttons().first();
    QCOMPARE(first->geometry(),
             QRect(8, measured + 1 + room % 12 / 2, group.width() - 10, room / 12));
}

void LayoutTest::scalesByDesignAndMeasuredTextHeight_data()
{
    QTest::addColumn<int>("designed");
    QTest::addColumn<int>("textHeight");
    QTest::addColumn<int>("screen");
    QTest::newRow("designed and shown at 96 dpi") << 96 << 13 << 96;
    // The 16-pixel font shrinks to 16 * 96 / 120 = 12.8, so about 13 pixels.
    QTest::newRow("designed at 120, shown at 96") << 120 << 13 << 96;
    QTest::newRow("designed at 96, shown at 144") << 96 << 13 << 144;
    // The font stays at 16 pixels and only the divisor of the bounds changes, from 13 to 17.
    QTest::newRow("designed with taller text") << 96 << 17 << 96;
}

void LayoutTest::scalesByDesignAndMeasuredTextHeight()
{
    QFETCH(int, designed);
    QFETCH(int, textHeight);
    QFETCH(int, screen);
    // Both globals and the density must be set before CreateForm, which builds the form from them.
    g_designedPixelsPerInch = designed;
    g_designedTextHeight = textHeight;
    Screen::SetPixelsPerInch(screen);
    TScaledForm *form = nullptr;
    Application->CreateForm(form);
    // Closes the form and runs the application to its end, even when a check fails, so the next
    // row starts without this form.
    auto end = qScopeGuard([&] {
        form->Close();
        Support::RunGame();
    });

    QCOMPARE(Widget(form)->font().pixelSize(), MulDiv(16, screen, designed));
    const int measured = QFontMetrics(Widget(form)->font()).height();
    // With equal heights the ratio would be 1, and a form that was never scaled would pass.
    QVERIFY(measured != textHeight);
    QCOMPARE(Widget(form->Button)->geometry(), ScaledEdges({10, 33, 81, 33}, measured, textHeight));
    const LabelWidget *caption = Widget(form->Caption);
    QCOMPARE(caption->pos(), ScaledEdges({7, 5, 40, 13}, measured, textHeight).topLeft());
    // The label's own font follows the text height ratio, while the form's font above follows the
    // two densities.
    QCOMPARE(caption->font().pixelSize(), MulDiv(20, measured, textHeight));
    QCOMPARE(caption->size(), caption->sizeHint());
}

QTEST_MAIN(LayoutTest)
#include "tst_layout.moc"
