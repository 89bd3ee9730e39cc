/*
 * Checks that FormatZeroPadded turns 7 into "07" at width 2, without a GUI.
 */
#include "common/FormatZeroPadded.h"

#include <QtTest>

class TestSmoke : public QObject {
    Q_OBJECT
private slots:
    void padded() { QCOMPARE(FormatZeroPadded(7, 2), QStringLiteral("07")); }
};

QTEST_GUILESS_MAIN(TestSmoke)
#include "test_smoke.moc"
