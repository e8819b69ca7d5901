#include "Application.h"
#include "Arithmetic.h"
#include "Controls.h"
#include "Message.h"
#include "Support.h"
#include "Widgets.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QWindow>

namespace {

// The bounding box of the dark pixels of an image: what a caption or a mark draws.
QRect Ink(const QImage &image, int darkerThan = 96)
{
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < darkerThan)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// Within a fraction of the expected size.
bool Near(double actual, double expected, double tolerance = 0.05)
{
    return qAbs(actual - expected) <= expected * tolerance;
}

// The 96-dpi look: "Ahoj" in the 11-pixel font stands 10 pixels from the top of its capital to
// the foot of its j; the dark ring of a radio mark is 9 pixels across.
constexpr int AhojInk = 10;
constexpr int MarkInk = 9;
// The item's caption with what is drawn around it, top to bottom.
constexpr int ItemInk = 17;
// Rounding to whole device pixels, at any ratio.
constexpr double PixelSlack = 1.5;

} // namespace

// Runs once per screen density (the device pixel ratio comes from the test's environment): what
// players see must be the 96-dpi look, scaled, drawn at the screen's own resolution.
class DensityTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void captionsAreDrawnInTheButtonsFont_data();
    void captionsAreDrawnInTheButtonsFont();
    void messageBoxScales();
    void radioMarkScalesWithTheText();

private:
    qreal m_ratio = 1;
};

void DensityTest::initTestCase()
{
    Support::InitializeApplication();
    m_ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    qInfo("device pixel ratio %g", m_ratio);
}

void DensityTest::captionsAreDrawnInTheButtonsFont_data()
{
    // The form font at densities the layer itself scales to, and the size of Button67 there.
    QTest::addColumn<int>("pixelsPerInch");
    QTest::newRow("96 dpi") << 96;
    QTest::newRow("120 dpi") << 120;
    QTest::newRow("144 dpi") << 144;
    QTest::newRow("192 dpi") << 192;
}

void DensityTest::captionsAreDrawnInTheButtonsFont()
{
    QFETCH(int, pixelsPerInch);
    TForm form;
    QWidget &window = *Widget(&form);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(MulDiv(11, pixelsPerInch, 96));
    const QSize size(MulDiv(121, pixelsPerInch, 96), MulDiv(57, pixelsPerInch, 96));
    const QString caption = QString::fromUtf8("Zde zavřete formulář");

    TButton oursControl(form);
    QPushButton &ours = *Widget(&oursControl);
    QPushButton ordinary(&window);
    for (QPushButton *button : {&ours, &ordinary}) {
        button->setFont(font);
        button->setText(caption);
        button->resize(size);
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Twice: the second time the button draws what it kept of the first.
    for (int pass = 0; pass < 2; ++pass) {
        const QImage drawn = ours.grab().toImage();
        const QImage expected = ordinary.grab().toImage();
        QCOMPARE(drawn.size(), expected.size());
        const int border = qRound(4 * m_ratio);
        const QRect inner(drawn.rect().adjusted(border, border, -border, -border));
        const QRect ink = Ink(drawn.copy(inner));
        const QRect expectedInk = Ink(expected.copy(inner));
        QVERIFY2(qAbs(ink.width() - expectedInk.width()) <= 1 &&
                     qAbs(ink.height() - expectedInk.height()) <= 1,
                 qPrintable(QStringLiteral("caption ink %1x%2, an ordinary button's %3x%4")
                                .arg(ink.width())
                                .arg(ink.height())
                                .arg(expectedInk.width())
                                .arg(expectedInk.height())));
    }
}

void DensityTest::messageBoxScales()
{
    QSize okPixels;
    int textPixels = 0;
    QSize boxPixels;
    int textAdvance = 0;
    Support::OnNextModal([&](QWidget *box) {
        auto *ok = box->findChild<QPushButton *>();
        okPixels = ok->grab().size();
        auto *message = box->findChild<QLabel *>(QStringLiteral("message"));
        textPixels = Ink(message->grab().toImage()).height();
        textAdvance = message->fontMetrics().horizontalAdvance(message->text());
        boxPixels = box->grab().size();
        Support::Dismiss(box, Support::Dismissal::Enter);
    });
    ShowMessage("Ahoj");

    // What the box is at 96 dpi: an OK of 75 x 23, 11-pixel text, margins of 12 around text and
    // button.
    QVERIFY2(
        Near(okPixels.width(), 75 * m_ratio) && Near(okPixels.height(), 23 * m_ratio),
        qPrintable(QStringLiteral("OK is %1x%2").arg(okPixels.width()).arg(okPixels.height())));
    QVERIFY2(qAbs(textPixels - AhojInk * m_ratio) <= PixelSlack,
             qPrintable(QStringLiteral("text ink %1 high").arg(textPixels)));
    QVERIFY(Near(boxPixels.width(), (std::max(textAdvance, 75) + 24) * m_ratio));
    QVERIFY(Near(boxPixels.height(), (13 + 23 + 36) * m_ratio));
}

void DensityTest::radioMarkScalesWithTheText()
{
    TForm form;
    TRadioGroup groupControl(form);
    groupControl.SetItems({"jsem pako"});
    RadioGroupWidget &group = *Widget(&groupControl);
    group.setFont(QApplication::font());
    group.resize(121, 369);
    Widget(&form)->resize(group.size());
    Widget(&form)->show();
    QVERIFY(QTest::qWaitForWindowExposed(Widget(&form)));
    QRadioButton *item = group.Buttons().first();
    const QImage drawn = item->grab().toImage();
    const int indicator =
        item->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, item);
    const int split = qRound((indicator + 2) * m_ratio);
    const QRect mark = Ink(drawn.copy(0, 0, split, drawn.height()), 160);
    const QRect text = Ink(drawn.copy(split, 0, drawn.width() - split, drawn.height()));
    QVERIFY2(qAbs(mark.width() - MarkInk * m_ratio) <= PixelSlack &&
                 qAbs(mark.height() - MarkInk * m_ratio) <= PixelSlack,
             qPrintable(QStringLiteral("mark %1x%2").arg(mark.width()).arg(mark.height())));
    // The text beside it grew by the same ratio.
    QVERIFY2(qAbs(text.height() - ItemInk * m_ratio) <= PixelSlack,
             qPrintable(QStringLiteral("item text %1 high").arg(text.height())));
}

QTEST_MAIN(DensityTest)
#include "tst_density.moc"
