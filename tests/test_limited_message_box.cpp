#include "platform/fake/FakeProgram.h"
#include "settings/Settings.h"

#include <QtTest>

#include <cerrno>

class TestLimitedMessageBox : public QObject {
    Q_OBJECT
private slots:
    void firstFiveAreBoxes();
    void laterOnesReachTheInformationList();
};

void TestLimitedMessageBox::firstFiveAreBoxes()
{
    FakeProgram fake;
    for (int i = 1; i <= 5; ++i)
        LimitedMessageBox(fake.program, QStringLiteral("message %1").arg(i));
    QCOMPARE(fake.boxes.texts(),
             QStringList({"message 1", "message 2", "message 3", "message 4", "message 5"}));
    for (const auto& box : fake.boxes.boxes()) {
        QCOMPARE(box.icon, BoxIcon::Warning);
        QCOMPARE(box.buttons, BoxButtons::Ok);
    }
    QVERIFY(fake.program.info.lines().isEmpty());
    QCOMPARE(fake.program.ErrorBoxCount, 5);
}

void TestLimitedMessageBox::laterOnesReachTheInformationList()
{
    FakeProgram fake;
    const QString settingsPath = fake.program.folders.settingsFile(); // its folder does not exist
    const QString missing = QStringLiteral(". Windows error code: ") + QString::number(ENOENT);
    const QString readError = "Error in file opening. File name: " + settingsPath + missing;
    const QString covers = fake.program.texts.message(Msg::WindowCoversEditor);

    // Five requests from three different callers use up the boxes.
    ReadSettings(fake.program, settingsPath);
    QVERIFY(!WriteSettings(fake.program, QPoint(1, 1)));
    LimitedMessageBox(fake.program, covers);
    ReadSettings(fake.program, settingsPath);
    LimitedMessageBox(fake.program, covers);
    QCOMPARE(fake.boxes.texts(), QStringList({readError, readError, covers, readError, covers}));
    QVERIFY(fake.program.info.lines().isEmpty());

    // The sixth and later show no box but still tell the user.
    ReadSettings(fake.program, settingsPath);
    LimitedMessageBox(fake.program, covers);
    QVERIFY(!WriteSettings(fake.program, QPoint(2, 2)));
    QCOMPARE(fake.boxes.boxes().size(), 5);
    QCOMPARE(fake.program.info.lines(), QStringList({readError, covers, readError}));
    QCOMPARE(fake.program.ErrorBoxCount, 8);
}

QTEST_GUILESS_MAIN(TestLimitedMessageBox)
#include "test_limited_message_box.moc"
