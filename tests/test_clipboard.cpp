/*
 * Checks how text reaches and leaves the clipboard through PutTextOnClipboard and
 * ReadTextFromClipboard. Each test builds its own FakeProgram, sets the fake clipboard's starting
 * text and refusal switches, makes the call, then looks at the text left behind and the message
 * boxes recorded. The switches have to be set before the call, because the fake answers from them
 * while the call runs. One test goes through DeliverSlot instead, to show that a whole delivery
 * meets the same refusal.
 */
#include "delivery/Clipboard.h"
#include "delivery/Delivery.h"
#include "snippets/Editing.h"
#include "program/fake/FakeProgram.h"

#include <QtTest>

class TestClipboard : public QObject {
    Q_OBJECT
private slots:
    void putKeepsTextExactly_data();
    void putKeepsTextExactly();
    void refusedStepShowsItsBoxOnce_data();
    void refusedStepShowsItsBoxOnce();
    void everyRefusedAttemptShowsItsOwnBox();
    void messagesIgnoreTheErrorBoxLimitAndLanguage();
    void deliveryWhileRefusingToOpenLeavesOldText();
    void readText_data();
    void readText();
    void readWhileRefusingToOpenGivesEmptyMarker();
};

void TestClipboard::putKeepsTextExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QStringLiteral("Kind regards");
    // Empty text must still replace "old" and count as one put, so it may not be treated as
    // nothing to do.
    QTest::newRow("empty text") << QString();
    QTest::newRow("two lines with CR LF and TAB") << QStringLiteral("first\r\nsecond\tcolumn");
    // U+1F600 takes two UTF-16 units, so this row also catches a put that splits or drops a
    // surrogate pair.
    QTest::newRow("beyond one code page") << QStringLiteral("Grüße \u2713 \u65E5\u672C \U0001F600");
}

void TestClipboard::putKeepsTextExactly()
{
    QFETCH(QString, text);
    FakeProgram fp;
    fp.clipboard.text = QStringLiteral("old");
    PutTextOnClipboard(fp.parts.services.clipboard, fp.parts.reporter, fp.parts.texts, text);
    QCOMPARE(fp.clipboard.text, text);
    QCOMPARE(fp.clipboard.puts, 1);
    QVERIFY(fp.boxes.boxes().isEmpty());
    QCOMPARE(ReadTextFromClipboard(fp.parts.services.clipboard), text);
}

void TestClipboard::refusedStepShowsItsBoxOnce_data()
{
    QTest::addColumn<int>("step"); // 0 open, 1 empty, 2 set
    QTest::addColumn<QString>("message");
    // What the clipboard holds afterwards, which depends on how far the put got before it was
    // refused.
    QTest::addColumn<QString>("left");
    QTest::newRow("open") << 0 << QStringLiteral("Cannot open the clipboard") << QStringLiteral("old");
    QTest::newRow("empty") << 1 << QStringLiteral("Cannot empty the clipboard") << QStringLiteral("old");
    // The clipboard was emptied before the hand-over failed.
    QTest::newRow("set") << 2 << QStringLiteral("Unable to insert clipboard data") << QString();
}

void TestClipboard::refusedStepShowsItsBoxOnce()
{
    QFETCH(int, step);
    QFETCH(QString, message);
    QFETCH(QString, left);
    FakeProgram fp;
    fp.clipboard.text = QStringLiteral("old");
    // One switch is on per row: step 1 gives unavailable false, refuseClear true and refuseText
    // false.
    fp.clipboard.unavailable = step == 0;
    fp.clipboard.refuseClear = step == 1;
    fp.clipboard.refuseText = step == 2;

    PutTextOnClipboard(fp.parts.services.clipboard, fp.parts.reporter, fp.parts.texts, QStringLiteral("new"));

    // Comparing the whole list checks the wording and also that a refused step stops the put, with
    // no second box from a later step.
    QCOMPARE(fp.boxes.texts(), QStringList{message});
    QCOMPARE(fp.boxes.boxes().first().buttons, BoxButtons::Ok);
    QCOMPARE(fp.boxes.boxes().first().icon, BoxIcon::Warning);
    QCOMPARE(fp.clipboard.text, left);
    QCOMPARE(fp.clipboard.puts, 0);
    QVERIFY(fp.parts.reporter.info.lines().isEmpty());
}

void TestClipboard::everyRefusedAttemptShowsItsOwnBox()
{
    FakeProgram fp;
    fp.clipboard.text = QStringLiteral("old");
    fp.clipboard.unavailable = true;
    // Seven attempts go beyond the five boxes that LimitedMessageBox shows in the next test, so a
    // shared limit would leave boxes missing here.
    for (int i = 0; i < 7; ++i)
        PutTextOnClipboard(fp.parts.services.clipboard, fp.parts.reporter, fp.parts.texts, QStringLiteral("new"));
    QCOMPARE(fp.boxes.texts(), QStringList(7, QStringLiteral("Cannot open the clipboard")));

    fp.clipboard.unavailable = false;
    PutTextOnClipboard(fp.parts.services.clipboard, fp.parts.reporter, fp.parts.texts, QStringLiteral("new"));
    QCOMPARE(fp.boxes.boxes().size(), 7);
    QCOMPARE(fp.clipboard.text, QStringLiteral("new"));
}

void TestClipboard::messagesIgnoreTheErrorBoxLimitAndLanguage()
{
    FakeProgram fp;
    fp.parts.texts.ToggleLanguage();
    // Six calls show five boxes, which uses up the limit before the clipboard fails.
    for (int i = 0; i < 6; ++i)
        fp.parts.reporter.LimitedMessageBox(QStringLiteral("limited %1").arg(i));
    QCOMPARE(fp.boxes.boxes().size(), 5);
    fp.boxes.clear();

    fp.clipboard.refuseClear = true;
    PutTextOnClipboard(fp.parts.services.clipboard, fp.parts.reporter, fp.parts.texts, QStringLiteral("new"));
    QCOMPARE(fp.boxes.texts(), QStringList{QStringLiteral("Cannot empty the clipboard")});
    // Still 6: the suppressed sixth call was counted, and the clipboard's own box was not.
    QCOMPARE(fp.parts.reporter.ErrorBoxCount(), 6);
}

void TestClipboard::deliveryWhileRefusingToOpenLeavesOldText()
{
    FakeProgram fp;
    // The slot holds a date pattern so that the last check can show the stored text keeps it
    // unexpanded after both refused deliveries.
    fp.parts.snippets.setSlot(3, QStringLiteral("Invoice of @@d.m.yyyy@@"));
    fp.clipboard.text = QStringLiteral("precious");
    fp.clipboard.unavailable = true;
    fp.parts.delivery.DeliverSlot(3);
    fp.parts.delivery.DeliverSlot(3);
    QCOMPARE(fp.boxes.texts(), QStringList(2, QStringLiteral("Cannot open the clipboard")));
    QCOMPARE(fp.clipboard.text, QStringLiteral("precious"));
    QCOMPARE(fp.parts.snippets.slot(3), QStringLiteral("Invoice of @@d.m.yyyy@@"));
}

void TestClipboard::readText_data()
{
    QTest::addColumn<QString>("held");
    QTest::newRow("no text") << QString();
    QTest::newRow("one character") << QStringLiteral("x");
    QTest::newRow("lines kept") << QStringLiteral("a\r\nb\r\n");
    QTest::newRow("unicode both ways") << QStringLiteral("Grüße \u2713");
}

void TestClipboard::readText()
{
    QFETCH(QString, held);
    FakeProgram fp;
    fp.clipboard.text = held;
    const QString read = ReadTextFromClipboard(fp.parts.services.clipboard);
    QCOMPARE(read, held);
    // A clipboard that opens but has no text must stay distinct from one that cannot be opened,
    // which gives the marker "empty".
    QVERIFY(read != QStringLiteral("empty"));
    QVERIFY(fp.boxes.boxes().isEmpty());
}

void TestClipboard::readWhileRefusingToOpenGivesEmptyMarker()
{
    FakeProgram fp;
    fp.clipboard.text = QStringLiteral("something");
    fp.clipboard.unavailable = true;
    QCOMPARE(ReadTextFromClipboard(fp.parts.services.clipboard), QStringLiteral("empty"));
    QVERIFY(fp.boxes.boxes().isEmpty());
}

QTEST_GUILESS_MAIN(TestClipboard)
#include "test_clipboard.moc"
