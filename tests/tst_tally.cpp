/*
 * Tests the click counter and the two texts built around it, without any window. ClickCount is a
 * global that CountClick raises and FarewellText formats, so init clears it before each test and
 * the farewell tests assign it directly instead of clicking.
 */
#include "Support.h"
#include "Tally.h"

#include <QLocale>
#include <QTest>

#include <clocale>

class TallyTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { ClickCount = 0; }
    void countsWholeClicks();
    void greeting();
    void farewell_data();
    void farewell();
    void farewellIgnoresLocale();
};

void TallyTest::countsWholeClicks()
{
    QCOMPARE(ClickCount, 0.0);
    for (int i = 1; i <= 70; ++i) {
        CountClick();
        QCOMPARE(ClickCount, double(i));
    }
    // A double holds whole numbers exactly up to 2^53, about 9.007e15, so adding one at this size
    // must still give exactly 1e15.
    ClickCount = 1e15 - 1;
    CountClick();
    QCOMPARE(ClickCount, 1e15);
}

void TallyTest::greeting()
{
    QCOMPARE(
        GreetingText(),
        String("Ahoj, zahrajem si takovou bezva hru, co tomu říkáš? Já si zatím něco zjistím"));
}

void TallyTest::farewell_data()
{
    QTest::addColumn<double>("count");
    QTest::addColumn<QString>("countText");

    QTest::newRow("only the final click") << 1.0 << "1";
    QTest::newRow("whole pile and one") << 70.0 << "70";
    QTest::newRow("many background clicks") << 1234567.0 << "1234567";
    QTest::newRow("fifteen digits") << 999999999999999.0 << "999999999999999";
    // Fifteen digits are the most written out in full; one click more than the row above switches
    // to exponent form.
    QTest::newRow("ten to the fifteenth") << 1e15 << "1E15";
}

void TallyTest::farewell()
{
    QFETCH(double, count);
    QFETCH(QString, countText);

    ClickCount = count;
    QCOMPARE(FarewellText(), "Právě jste se proklikal na konec. Přitom jste kliknul " +
                                 String(countText.toStdString()) + "x :D. NAVIDĚNOU!!!");
    // Building the text must only read the count, not reset or change it.
    QCOMPARE(ClickCount, count);
}

void TallyTest::farewellIgnoresLocale()
{
    // A comma decimal separator and space digit grouping must not reach the count.
    QVERIFY2(std::setlocale(LC_ALL, CZECH_LOCALE),
             "the Czech locale " CZECH_LOCALE
             " is missing (on Linux the build compiles it; is `locales` installed?)");
    // Both the C library locale and Qt's default are switched, since number formatting could take
    // its separators from either.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
    ClickCount = 1234567;
    const std::string text = FarewellText().Utf8();
    // Both locales are restored before the check, because a failing QVERIFY2 returns at once and
    // would leave the Czech settings in place for later tests.
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(previous);
    // The needle joins the digits to the "x", so "1 234 567x" or "1234567,0x" would not match.
    QVERIFY2(text.find("kliknul 1234567x") != std::string::npos, text.c_str());
}

QTEST_APPLESS_MAIN(TallyTest)
#include "tst_tally.moc"
