/*
 * Checks that LimitedMessageBox shows its first five messages as warning boxes and sends later
 * ones to the reporter's information list, whichever caller they come from. Each test builds its
 * own FakeProgram, so its count starts afresh, then compares the recorded box texts, the
 * information lines and ErrorBoxCount. One test calls the reporter directly; the other mixes such
 * calls with failing reads and writes of the settings, which share the same five boxes.
 */
#include "program/fake/FakeProgram.h"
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
        fake.parts.reporter.LimitedMessageBox(QStringLiteral("message %1").arg(i));
    QCOMPARE(fake.boxes.texts(),
             QStringList({"message 1", "message 2", "message 3", "message 4", "message 5"}));
    for (const auto& box : fake.boxes.boxes()) {
        QCOMPARE(box.icon, BoxIcon::Warning);
        QCOMPARE(box.buttons, BoxButtons::Ok);
    }
    QVERIFY(fake.parts.reporter.info.lines().isEmpty());
    QCOMPARE(fake.parts.reporter.ErrorBoxCount(), 5);
}

void TestLimitedMessageBox::laterOnesReachTheInformationList()
{
    FakeProgram fake;
    // With no folder there, both reading and writing fail with ENOENT, and both report the same
    // text, so readError stands for either below.
    const QString settingsPath = fake.parts.folders.settingsFile(); // its folder does not exist
    const QString missing = QStringLiteral(". Windows error code: ") + QString::number(ENOENT);
    const QString readError = "Error in file opening. File name: " + settingsPath + missing;
    const QString covers = fake.parts.texts.message(Msg::WindowCoversEditor);

    // Five requests from three different callers use up the boxes.
    ReadSettings(fake.parts.settings, fake.parts.texts, fake.parts.reporter, settingsPath);
    QVERIFY(!WriteSettings(fake.parts.settings, fake.parts.texts, fake.parts.reporter, fake.parts.folders.settingsFile(), QPoint(1, 1)));
    fake.parts.reporter.LimitedMessageBox(covers);
    ReadSettings(fake.parts.settings, fake.parts.texts, fake.parts.reporter, settingsPath);
    fake.parts.reporter.LimitedMessageBox(covers);
    // Repeated texts are not merged: readError takes three of the five boxes and covers two.
    QCOMPARE(fake.boxes.texts(), QStringList({readError, readError, covers, readError, covers}));
    QVERIFY(fake.parts.reporter.info.lines().isEmpty());

    // The sixth and later show no box but still tell the user.
    ReadSettings(fake.parts.settings, fake.parts.texts, fake.parts.reporter, settingsPath);
    fake.parts.reporter.LimitedMessageBox(covers);
    QVERIFY(!WriteSettings(fake.parts.settings, fake.parts.texts, fake.parts.reporter, fake.parts.folders.settingsFile(), QPoint(2, 2)));
    QCOMPARE(fake.boxes.boxes().size(), 5);
    QCOMPARE(fake.parts.reporter.info.lines(), QStringList({readError, covers, readError}));
    // The count runs on past the limit: five boxes and three lines make 8.
    QCOMPARE(fake.parts.reporter.ErrorBoxCount(), 8);
}

QTEST_GUILESS_MAIN(TestLimitedMessageBox)
#include "test_limited_message_box.moc"
