/*
 * The rows show FormatZeroPadded filling with zeros on the left up to a minimum width that counts
 * the minus sign as a character and cuts nothing from a longer number.
 */
#include "common/FormatZeroPadded.h"

#include <QtTest>

#include <limits>

class TestFormatZeroPadded : public QObject {
    Q_OBJECT
private slots:
    void pads_data();
    void pads();
};

void TestFormatZeroPadded::pads_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    // QTest checks a streamed value's type against its column, so a plain int here would not fit
    // the qint64 column.
    QTest::newRow("one digit to two") << qint64(7) << 2 << "07";
    QTest::newRow("already wide enough") << qint64(42) << 2 << "42";
    QTest::newRow("wider than asked") << qint64(2024) << 2 << "2024";
    QTest::newRow("zero") << qint64(0) << 2 << "00";
    QTest::newRow("zero without width") << qint64(0) << 0 << "0";
    QTest::newRow("year to four") << qint64(987) << 4 << "0987";
    // "-5" is two characters, so width 3 puts one zero before the sign.
    QTest::newRow("zero before the minus sign") << qint64(-5) << 3 << "0-5";
    QTest::newRow("negative just fits") << qint64(-5) << 2 << "-5";
    QTest::newRow("negative width") << qint64(7) << -3 << "7";
    QTest::newRow("negative value, negative width") << qint64(-12) << -1 << "-12";
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << 2 << "9223372036854775807";
    // This value cannot be negated within qint64. Its text has 20 characters, so width 21 adds one
    // zero.
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << 21 << "0-9223372036854775808";
    QTest::newRow("large padded") << qint64(1) << 12 << "000000000001";
}

void TestFormatZeroPadded::pads()
{
    QFETCH(qint64, value);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QCOMPARE(FormatZeroPadded(value, width), expected);
}

QTEST_GUILESS_MAIN(TestFormatZeroPadded)
#include "test_format_zero_padded.moc"
