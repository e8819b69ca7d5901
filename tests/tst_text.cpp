#include "Arithmetic.h"
#include "Support.h"
#include "Text.h"
#include "Title.h"

#include <QTest>

#include <cmath>
#include <limits>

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
};

void TextTest::floatToStr_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("one") << 1.0 << "1";
    QTest::newRow("seventy") << 70.0 << "70";
    QTest::newRow("negative") << -42.0 << "-42";
    QTest::newRow("round thousand") << 1000.0 << "1000";
    QTest::newRow("fifteen digits") << 123456789012345.0 << "123456789012345";
    QTest::newRow("largest before exponent") << 999999999999999.0 << "999999999999999";
    QTest::newRow("ten to the fifteenth") << 1e15 << "1E15";
    QTest::newRow("sixteen digits rounded") << 1234567890123456.0 << "1.23456789012346E15";
    QTest::newRow("two to the fifty-third") << 9007199254740992.0 << "9.00719925474099E15";
    QTest::newRow("rounds up into exponent") << 999999999999999.9 << "1E15";
    QTest::newRow("fraction") << 1.5 << "1.5";
    QTest::newRow("fifteen significant") << 0.1 + 0.2 << "0.3";
    QTest::newRow("smallest fixed") << 0.00001 << "0.00001";
    QTest::newRow("below fixed") << 0.0000099 << "9.9E-6";
    QTest::newRow("negative exponent form") << -2.5e20 << "-2.5E20";
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "NAN";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "INF";
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << "-INF";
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
    QTest::newRow("rounds half up") << 11 << 120 << 96 << 14;
    QTest::newRow("rounds down") << 81 << 16 << 13 << 100;
    QTest::newRow("negative rounds away from zero") << -11 << 120 << 96 << -14;
    QTest::newRow("negative divisor") << 10 << 1 << -4 << -3;
    QTest::newRow("no intermediate overflow") << 2000000000 << 3 << 4 << 1500000000;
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
    QTest::newRow("several dots") << "my.Game.v2.exe"
                                  << "my";
    QTest::newRow("absolute path") << "/usr/games/GAME.EXE"
                                   << "Game";
    QTest::newRow("dotted directory") << "/opt/some.dir/Project1"
                                      << "Project1";
    QTest::newRow("accented letters") << "/tmp/ŽOLÍK.EXE"
                                      << "Žolík";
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

QTEST_APPLESS_MAIN(TextTest)
#include "tst_text.moc"
