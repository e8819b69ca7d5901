#include "Arithmetic.h"
#include "FloatToStrCases.h"
#include "RadioItemCases.h"
#include "RadioItems.h"
#include "Support.h"
#include "Text.h"
#include "Title.h"

#include <QTest>

class TextTest : public QObject
{
    Q_OBJECT

private slots:
    void floatToStr_data();
    void floatToStr();
    void mulDiv_data();
    void mulDiv();
    void applicationTitle_data();
    void applicationTitle();
    void radioItemBounds_data();
    void radioItemBounds();
};

void TextTest::floatToStr_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    // The cases come from a shared table, and each text is decoded as UTF-8 before it is stored in
    // the row.
    for (const FloatToStrCase &row : FloatToStrCases)
        QTest::newRow(row.Name) << row.Value << QString::fromUtf8(row.Text);
}

void TextTest::floatToStr()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(FloatToStr(value), String(text.toStdString()));
}

void TextTest::mulDiv_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("numerator");
    QTest::addColumn<int>("denominator");
    QTest::addColumn<int>("result");

    QTest::newRow("identity") << 344 << 13 << 13 << 344;
    // The exact quotient is 11 * 120 / 96 = 13.75, which becomes 14. In the next row 81 * 16 / 13
    // is about 99.69 and becomes 100.
    QTest::newRow("rounds half up") << 11 << 120 << 96 << 14;
    QTest::newRow("rounds down") << 81 << 16 << 13 << 100;
    QTest::newRow("negative rounds away from zero") << -11 << 120 << 96 << -14;
    // 10 / -4 is -2.5, and the expected -3 shows that halves move away from zero.
    QTest::newRow("negative divisor") << 10 << 1 << -4 << -3;
    // The product is 6000000000, beyond the 32-bit limit of 2147483647, though the final result
    // fits. The multiplication therefore needs a wider type.
    QTest::newRow("no intermediate overflow") << 2000000000 << 3 << 4 << 1500000000;
    // A zero denominator gives -1 instead of trapping, so callers cannot tell it from a genuine
    // result of -1.
    QTest::newRow("division by zero") << 5 << 1 << 0 << -1;
}

void TextTest::mulDiv()
{
    QFETCH(int, number);
    QFETCH(int, numerator);
    QFETCH(int, denominator);
    QFETCH(int, result);
    QCOMPARE(MulDiv(number, numerator, denominator), result);
}

void TextTest::applicationTitle_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");

    QTest::newRow("upper case with extension") << "GAME.EXE"
                                               << "Game";
    QTest::newRow("our own name") << "Project1"
                                  << "Project1";
    QTest::newRow("all capitals") << "PROJECT1"
                                  << "Project1";
    // The name is cut at the first dot, not the last. The small "m" also shows that the first
    // letter is not raised to a capital.
    QTest::newRow("several dots") << "my.Game.v2.exe"
                                  << "my";
    QTest::newRow("absolute path") << "/usr/games/GAME.EXE"
                                   << "Game";
    // The directory must be removed before the cut at the dot; in the other order this path would
    // be reduced to "/opt/some".
    QTest::newRow("dotted directory") << "/opt/some.dir/Project1"
                                      << "Project1";
    // Lower-casing has to cover letters outside ASCII, here Í to í, while the leading Ž keeps its
    // case.
    QTest::newRow("accented letters") << "/tmp/ŽOLÍK.EXE"
                                      << "Žolík";
    // The first dot is at position 0, so nothing remains before it and the title is empty.
    QTest::newRow("leading dot") << ".hidden"
                                 << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TextTest::applicationTitle()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(ApplicationTitleFor(path), title);
}

void TextTest::radioItemBounds_data()
{
    QTest::addColumn<int>("row");

    for (size_t i = 0; i < std::size(RadioItemCases); ++i)
        QTest::newRow(RadioItemCases[i].Name) << static_cast<int>(i);
}

void TextTest::radioItemBounds()
{
    QFETCH(int, row);
    const RadioItemCase &expected = RadioItemCases[row];
    const std::vector<TBounds> items =
        RadioItemBounds(expected.Width, expected.Height, expected.Count, expected.TextHeight);
    QVERIFY2(LaidOutAs(expected, items), Described(items).c_str());
}

QTEST_APPLESS_MAIN(TextTest)
#include "tst_text.moc"
