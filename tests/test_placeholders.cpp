/*
 * Checks how marks between double at signs in a snippet become dates, times, clipboard text and a
 * caret position, and how timestamps are put together. The tests call ExpandPlaceholders,
 * ExpandSnippet and MakeTimestamp with a FakeClock, so the expected strings hold on whatever day
 * they run. ExpandSnippet returns the text together with a cursor position, and CaretLeftPresses
 * turns that result into a number of key presses. Tables in the _data slots feed the test slot of
 * the same name, one run per row. The clock and the clipboard source also count their reads, which
 * pins down when the outside world is asked.
 */
#include "delivery/Placeholders.h"
#include "platform/fake/FakeClock.h"

#include <QtTest>

namespace {

// The default time has a one-digit minute and second, so a missing leading zero shows in the
// result; expected strings such as 14:07 and 14.07.09 depend on these defaults.
QDateTime at(int year, int month, int day, int hour = 14, int minute = 7, int second = 9)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

} // namespace

// Qt Test finds the slots by name and runs a slot ending in _data before its partner, so renaming
// one means renaming both.
class TestPlaceholders : public QObject {
    Q_OBJECT
private slots:
    void expands_data();
    void expands();
    void sampleSnippetKeepsItsTab();
    void ordinalDays_data();
    void ordinalDays();
    void monthNames_data();
    void monthNames();
    void readsTheClockOncePerCall();
    void argumentIsNotChanged();
    void largeTextWithManyPlaceholders();
    void timestamps_data();
    void timestamps();
    void timestampPadsEveryField();
    void deliveryPlaceholders_data();
    void deliveryPlaceholders();
    void timeIsPadded();
    void clipboardIsReadOnceAndOnlyWhenAsked();
    void caretPressesStopAtTheLimit();
};

// The rows fit one rule: the first lowercase d and the first lowercase m are compared by position,
// a missing letter counting as -1. With d before m the German form comes out, otherwise the
// English one, and a lowercase monat or month spells the month out. So "mm.yy" (d -1, m 0) gives
// 05.03.2024, while "dd.yy" (d 0, m -1) gives 03/05/2024.
void TestPlaceholders::expands_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const auto row = [](const char* name, const QString& text, const QString& expected) {
        QTest::newRow(name) << text << expected;
    };
    row("day first numeric", "@@d.m.yyyy@@", "05.03.2024");
    row("day first named", "@@d.monat.yyyy@@", "5. März 2024");
    row("month first numeric", "@@m/d/yyyy@@", "03/05/2024");
    row("month first named", "@@month d, yyyy@@", "March 5th, 2024");
    row("d before the word month", "@@d. month yyyy@@", "5. März 2024");
    row("word monat before d", "@@monat d@@", "March 5th, 2024");
    row("capitals only", "@@DD.MM.YYYY@@", "03/05/2024");
    row("no d and no m", "@@yyyy@@", "03/05/2024");
    row("m without d", "@@mm.yy@@", "05.03.2024");
    row("capital Monat", "@@d.Monat.yyyy@@", "03/05/2024");
    row("d without m", "@@dd.yy@@", "03/05/2024");
    row("identical copies", "Due @@d.m.yyyy@@, sent @@d.m.yyyy@@", "Due 05.03.2024, sent 05.03.2024");
    // The first token settles what is replaced: its identical copies follow, a differently written
    // one stays as typed.
    row("other placeholder stays", "From @@d.m.yyyy@@ to @@m/d/yyyy@@", "From 05.03.2024 to @@m/d/yyyy@@");
    // A token needs three characters. One that is too short still counts as the first, so the
    // valid date behind it stays unexpanded too.
    row("first token too short", "@@ab@@ and @@d.m.yyyy@@", "@@ab@@ and @@d.m.yyyy@@");
    row("no closing mark", "Price 5@@ each", "Price 5@@ each");
    row("empty token", "@@@@", "@@@@");
    row("one character token", "@@x@@ @@d.m.yyyy@@", "@@x@@ @@d.m.yyyy@@");
    row("three character token", "x@@abc@@y", "x03/05/2024y");
    row("no mark", "plain text", "plain text");
    row("empty text", "", "");
    row("single at signs", "a@b@c", "a@b@c");
    // The first two at signs open the token and the third belongs to it, so it disappears with the
    // token.
    row("third at sign opens the token", "@@@d.m.y@@", "05.03.2024");
    row("five at signs", "@@@@@", "@@@@@");
    // The first copy uses up the middle marks; what is left, "d.m@@", has no opening mark and
    // stays.
    row("copies do not overlap", "@@d.m@@d.m@@", "05.03.2024d.m@@");
    row("line ends around it", "a\r\n@@d.m.yyyy@@\r\nb", "a\r\n05.03.2024\r\nb");
    row("token with line end", "@@d\r\nm@@", "05.03.2024");
    row("both words", "@@d monat month@@", "5. März 2024");
    row("word month without any d", "@@ month @@", "5. März 2024");
    row("word month before a d", "@@ month d@@", "March 5th, 2024");
}

void TestPlaceholders::expands()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // Day 5 and month 3 differ, so a swapped order cannot pass unnoticed.
    const FakeClock clock(at(2024, 3, 5));
    QCOMPARE(ExpandPlaceholders(text, clock), expected);
}

// The tab stands directly behind the closing mark, where a replacement reaching one character too
// far would swallow it.
void TestPlaceholders::sampleSnippetKeepsItsTab()
{
    const FakeClock clock(at(2024, 3, 5));
    const QString sample = QStringLiteral("Musterstadt, den @@d.monat.yyyy@@\tMit freundlichen Grüßen");
    QCOMPARE(ExpandPlaceholders(sample, clock),
             QStringLiteral("Musterstadt, den 5. März 2024\tMit freundlichen Grüßen"));
}

// 11, 12 and 13 take "th" although they end in 1, 2 and 3; 21, 22, 23 and 31 go back to "st", "nd"
// and "rd". March is used because it has a 31st.
void TestPlaceholders::ordinalDays_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("expected");
    QTest::newRow("1") << 1 << "March 1st, 2024";
    QTest::newRow("2") << 2 << "March 2nd, 2024";
    QTest::newRow("3") << 3 << "March 3rd, 2024";
    QTest::newRow("4") << 4 << "March 4th, 2024";
    QTest::newRow("11") << 11 << "March 11th, 2024";
    QTest::newRow("12") << 12 << "March 12th, 2024";
    QTest::newRow("13") << 13 << "March 13th, 2024";
    QTest::newRow("20") << 20 << "March 20th, 2024";
    QTest::newRow("21") << 21 << "March 21st, 2024";
    QTest::newRow("22") << 22 << "March 22nd, 2024";
    QTest::newRow("23") << 23 << "March 23rd, 2024";
    QTest::newRow("24") << 24 << "March 24th, 2024";
    QTest::newRow("30") << 30 << "March 30th, 2024";
    QTest::newRow("31") << 31 << "March 31st, 2024";
}

void TestPlaceholders::ordinalDays()
{
    QFETCH(int, day);
    QFETCH(QString, expected);
    const FakeClock clock(at(2024, 3, day));
    QCOMPARE(ExpandPlaceholders(QStringLiteral("@@month d, yyyy@@"), clock), expected);
}

void TestPlaceholders::monthNames_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("german");
    QTest::addColumn<QString>("english");
    // Indexed by month - 1, with the German name first and the English one second.
    const char* names[][2] = {{"Januar", "January"},  {"Februar", "February"},  {"März", "March"},
                              {"April", "April"},     {"Mai", "May"},           {"Juni", "June"},
                              {"Juli", "July"},       {"August", "August"},     {"September", "September"},
                              {"Oktober", "October"}, {"November", "November"}, {"Dezember", "December"}};
    for (int month = 1; month <= 12; ++month)
        QTest::addRow("%d", month) << month << QString::fromUtf8(names[month - 1][0])
                                   << QString::fromUtf8(names[month - 1][1]);
}

void TestPlaceholders::monthNames()
{
    QFETCH(int, month);
    QFETCH(QString, german);
    QFETCH(QString, english);
    // A one-digit day shows the difference between the forms: the named ones print 9, the numeric
    // one pads it to 09.
    const FakeClock clock(at(2031, month, 9));
    QCOMPARE(ExpandPlaceholders(QStringLiteral("@@d.monat.yyyy@@"), clock), "9. " + german + " 2031");
    QCOMPARE(ExpandPlaceholders(QStringLiteral("@@month d, yyyy@@"), clock), english + " 9th, 2031");
    QCOMPARE(ExpandPlaceholders(QStringLiteral("@@d.m.yyyy@@"), clock),
             QStringLiteral("09.%1.2031").arg(month, 2, 10, QLatin1Char('0')));
}

// One reading per call keeps the copies in a text alike, even if midnight passes during the
// expansion.
void TestPlaceholders::readsTheClockOncePerCall()
{
    FakeClock clock(at(2024, 3, 5));
    ExpandPlaceholders(QStringLiteral("@@d.m.yyyy@@ @@d.m.yyyy@@ @@d.m.yyyy@@"), clock);
    QCOMPARE(clock.reads(), 1);
    // The count goes from 1 to 2, so date and time come from the same reading; two readings could
    // join the old date to the new day's time.
    MakeTimestamp(QStringLiteral("datetime"), QStringLiteral(" "), QStringLiteral("-"), QStringLiteral("."),
                  clock);
    QCOMPARE(clock.reads(), 2);
}

// Were the caller's text expanded in place, its mark would be gone and a later expansion would
// still show the old date.
void TestPlaceholders::argumentIsNotChanged()
{
    const FakeClock clock(at(2024, 3, 5));
    const QString text = QStringLiteral("x @@d.m.yyyy@@ y");
    const QString copy = text;
    QCOMPARE(ExpandPlaceholders(text, clock), QStringLiteral("x 05.03.2024 y"));
    QCOMPARE(text, copy);
}

// Each replacement is two characters shorter than its mark (17 to 15), so later positions keep
// shifting; the running number in each line reveals a lost or misplaced one.
void TestPlaceholders::largeTextWithManyPlaceholders()
{
    const FakeClock clock(at(2024, 3, 5));
    QString text;
    QString expected;
    for (int i = 0; i < 20000; ++i) {
        text += QStringLiteral("@@month d, yyyy@@ line %1\r\n").arg(i);
        expected += QStringLiteral("March 5th, 2024 line %1\r\n").arg(i);
    }
    QCOMPARE(ExpandPlaceholders(text, clock), expected);
}

// The middle text appears only between date and time, so the "date" and "time" rows pass a blank
// that must not show up.
void TestPlaceholders::timestamps_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("middle");
    QTest::addColumn<QString>("dateSeparator");
    QTest::addColumn<QString>("timeSeparator");
    QTest::addColumn<QString>("expected");
    QTest::newRow("date") << "date"
                          << " "
                          << "-"
                          << "."
                          << "2024-03-05";
    QTest::newRow("time") << "time"
                          << " "
                          << "-"
                          << "."
                          << "14.07.09";
    QTest::newRow("datetime") << "datetime"
                              << " "
                              << "-"
                              << "."
                              << "2024-03-05 14.07.09";
    QTest::newRow("other separators") << "datetime"
                                      << " / "
                                      << ""
                                      << ":"
                                      << "20240305 / 14:07:09";
    // The kind is matched exactly, without folding case or trimming; an unknown kind gives an
    // empty text.
    QTest::newRow("capital kind") << "Date"
                                  << " "
                                  << "-"
                                  << "."
                                  << "";
    QTest::newRow("empty kind") << ""
                                << " "
                                << "-"
                                << "."
                                << "";
    QTest::newRow("kind with blank") << "date "
                                     << " "
                                     << "-"
                                     << "."
                                     << "";
}

void TestPlaceholders::timestamps()
{
    QFETCH(QString, kind);
    QFETCH(QString, middle);
    QFETCH(QString, dateSeparator);
    QFETCH(QString, timeSeparator);
    QFETCH(QString, expected);
    const FakeClock clock(at(2024, 3, 5));
    QCOMPARE(MakeTimestamp(kind, middle, dateSeparator, timeSeparator, clock), expected);
}

void TestPlaceholders::timestampPadsEveryField()
{
    const FakeClock clock(at(2024, 1, 1, 9, 5, 3));
    const QString dash = QStringLiteral("-");
    const QString dot = QStringLiteral(".");
    QCOMPARE(MakeTimestamp(QStringLiteral("time"), QString(), dash, dot, clock), QStringLiteral("09.05.03"));
    QCOMPARE(MakeTimestamp(QStringLiteral("date"), QString(), dash, dot, clock),
             QStringLiteral("2024-01-01"));
    // A year below 1000 is filled up to four digits, and midnight gives zeros rather than empty
    // fields.
    const FakeClock early(at(987, 12, 31, 0, 0, 0));
    QCOMPARE(MakeTimestamp(QStringLiteral("datetime"), QStringLiteral("T"), dash, dot, early),
             QStringLiteral("0987-12-31T00.00.00"));
}

void TestPlaceholders::deliveryPlaceholders_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("presses");

    // The defaults stand for a text without a cursor mark: position -1 and no presses.
    const auto row = [](const char* name, const QString& text, const QString& clipboard, const QString& expected,
                        int cursor = -1, int presses = 0) {
        QTest::newRow(name) << text << clipboard << expected << cursor << presses;
    };
    const QString none;
    // The time is a form of the first placeholder: the date's rules hold for it.
    row("time", "at @@HH:mm@@", none, "at 14:07");
    row("time copies", "@@HH:mm@@-@@HH:mm@@", none, "14:07-14:07");
    row("time first, date stays", "@@HH:mm@@ on @@d.m.yyyy@@", none, "14:07 on @@d.m.yyyy@@");
    row("date first, time stays", "@@d.m.yyyy@@ at @@HH:mm@@", none, "05.03.2024 at @@HH:mm@@");
    // Only the exact spelling HH:mm is the time. This token falls back to the date rule, where an
    // m without a d gives the day-first form.
    row("lowercase hh is a date", "@@hh:mm@@", none, "05.03.2024");
    row("time with more is a date", "@@HH:mm Uhr@@", none, "05.03.2024");
    // The clipboard's text, wherever the mark stands, never expanded itself.
    row("clipboard", "Re: @@clipboard@@!", "Offer 12", "Re: Offer 12!");
    row("clipboard copies", "@@clipboard@@/@@clipboard@@", "ab", "ab/ab");
    row("clipboard empty", "[@@clipboard@@]", "", "[]");
    row("clipboard holding a placeholder", "@@clipboard@@", "@@d.m.yyyy@@", "@@d.m.yyyy@@");
    // The clipboard holds the very token being replaced. Inserting it before the dates are
    // expanded would turn it into a date as well.
    row("clipboard holding the date's copy", "@@d.m.yyyy@@ @@clipboard@@", "@@d.m.yyyy@@",
        "05.03.2024 @@d.m.yyyy@@");
    row("clipboard holding a cursor mark", "@@clipboard@@", "x@@cursor@@", "x@@cursor@@");
    // Neither the clipboard mark nor the cursor mark takes the place of the first placeholder, so
    // the date behind it still expands.
    row("date after the clipboard", "@@clipboard@@ @@d.m.yyyy@@", "a", "a 05.03.2024");
    row("capital Clipboard is a date", "@@Clipboard@@", "a", "03/05/2024");
    // Marks pair up from the left: abc takes the middle at signs as its closing mark, and
    // "clipboard@@" is left without an opening one.
    row("clipboard inside a date token", "@@abc@@clipboard@@", "a", "03/05/2024clipboard@@");
    // The cursor mark goes; the caret comes back over what follows it on its line.
    row("cursor", "Dear @@cursor@@,", none, "Dear ,", 5, 1);
    row("cursor at the end", "abc@@cursor@@", none, "abc", 3, 0);
    row("cursor at the start", "@@cursor@@abc", none, "abc", 0, 3);
    row("only the first cursor counts", "a@@cursor@@b@@cursor@@c", none, "abc", 1, 2);
    // A line break anywhere behind the cursor gives no presses at all, even though b follows on
    // the cursor's own line.
    row("line break after the cursor", "a@@cursor@@b\r\nc", none, "ab\r\nc", 1, 0);
    row("lone LF after the cursor", "a@@cursor@@b\nc", none, "ab\nc", 1, 0);
    // A break before the cursor does no harm. The position counts both CR and LF (a, CR, LF, b
    // make 4), and c and d need two presses.
    row("line break before the cursor", "a\r\nb@@cursor@@cd", none, "a\r\nbcd", 4, 2);
    row("tab counts once", "@@cursor@@\tx", none, "\tx", 0, 2);
    // Presses count visible characters, not UTF-16 units: the accented e, the thumb with its skin
    // tone and x make 3 presses for 7 units.
    row("combined characters count once", QString::fromUtf8("@@cursor@@e\u0301\U0001F44D\U0001F3FDx"), none,
        QString::fromUtf8("e\u0301\U0001F44D\U0001F3FDx"), 0, 3);
    // Presses are counted on the expanded text: a blank and the ten characters of the date.
    row("date after the cursor", "@@cursor@@ @@d.m.yyyy@@", none, " 05.03.2024", 0, 11);
    row("time after the cursor", "@@cursor@@@@HH:mm@@", none, "14:07", 0, 5);
    row("clipboard after the cursor", "@@cursor@@ @@clipboard@@", "ab", " ab", 0, 3);
    row("clipboard line break after the cursor", "@@cursor@@@@clipboard@@", "a\nb", "a\nb", 0, 0);
    row("cursor inside a date token", "@@abc@@cursor@@", none, "03/05/2024cursor@@");
    // Since "ab" is too short to be a token, its closing at signs are free to open the cursor
    // mark.
    row("cursor after a short token", "@@ab@@cursor@@", none, "@@ab", 4, 0);
    row("capital Cursor is a date", "x@@Cursor@@", none, "x03/05/2024");
    // Without the new marks nothing changed.
    row("date alone", "From @@d.m.yyyy@@ to @@m/d/yyyy@@", "a", "From 05.03.2024 to @@m/d/yyyy@@");
}

void TestPlaceholders::deliveryPlaceholders()
{
    QFETCH(QString, text);
    QFETCH(QString, clipboard);
    QFETCH(QString, expected);
    QFETCH(int, cursor);
    QFETCH(int, presses);
    FakeClock clock(at(2024, 3, 5));
    const ExpandedSnippet snippet = ExpandSnippet(text, clock, [&clipboard] { return clipboard; });
    QCOMPARE(snippet.text, expected);
    QCOMPARE(snippet.cursor, qsizetype(cursor));
    QCOMPARE(CaretLeftPresses(snippet), presses);
    // Checked before the plain expansion below, which reads the same clock again. Rows without a
    // date or time may not read it at all.
    QVERIFY(clock.reads() <= 1);
    // The plain expansion gives the same text with an empty clipboard.
    if (!text.contains(QLatin1String("@@clipboard@@")))
        QCOMPARE(ExpandPlaceholders(text, clock), expected);
}

// Seconds are cut off, not rounded: 23:59:59 stays 23:59.
void TestPlaceholders::timeIsPadded()
{
    QCOMPARE(ExpandPlaceholders(QStringLiteral("@@HH:mm@@"), FakeClock(at(2024, 3, 5, 9, 5, 59))),
             QStringLiteral("09:05"));
    QCOMPARE(ExpandPlaceholders(QStringLiteral("@@HH:mm@@"), FakeClock(at(2024, 3, 5, 0, 0, 0))),
             QStringLiteral("00:00"));
    QCOMPARE(ExpandPlaceholders(QStringLiteral("@@HH:mm@@"), FakeClock(at(2024, 3, 5, 23, 59, 59))),
             QStringLiteral("23:59"));
}

void TestPlaceholders::clipboardIsReadOnceAndOnlyWhenAsked()
{
    const FakeClock clock(at(2024, 3, 5));
    int reads = 0;
    // The answer changes with each call, so a second read within one expansion would show up as
    // c2.
    const ClipboardTextSource source = [&reads] {
        ++reads;
        return QStringLiteral("c%1").arg(reads);
    };
    // Two blanks remain because the cursor mark between them is removed; neither it nor the date
    // asks for the clipboard.
    QCOMPARE(ExpandSnippet(QStringLiteral("@@d.m.yyyy@@ @@cursor@@ x"), clock, source).text,
             QStringLiteral("05.03.2024  x"));
    QCOMPARE(reads, 0);
    QCOMPARE(ExpandSnippet(QStringLiteral("@@clipboard@@ @@clipboard@@ @@clipboard@@"), clock, source).text,
             QStringLiteral("c1 c1 c1"));
    QCOMPARE(reads, 1);
    // No source: the empty text.
    QCOMPARE(ExpandSnippet(QStringLiteral("<@@clipboard@@>"), clock).text, QStringLiteral("<>"));
}

void TestPlaceholders::caretPressesStopAtTheLimit()
{
    const FakeClock clock(at(2024, 3, 5));
    const QString atLimit = QStringLiteral("@@cursor@@") + QString(MaxCaretLeftPresses, QLatin1Char('x'));
    QCOMPARE(CaretLeftPresses(ExpandSnippet(atLimit, clock)), MaxCaretLeftPresses);
    // Past it, a caret sent that far would crawl: it stays at the end.
    QCOMPARE(CaretLeftPresses(ExpandSnippet(atLimit + QLatin1Char('x'), clock)), 0);
    // A long snippet keeps its place and expands whole.
    const QString longText = QString(1 << 20, QLatin1Char('a')) + QStringLiteral("@@cursor@@b");
    // The limit concerns what follows the cursor: over a million characters stand before it, yet
    // the single b needs one press.
    const ExpandedSnippet expanded = ExpandSnippet(longText, clock);
    QCOMPARE(expanded.text.size(), qsizetype((1 << 20) + 1));
    QCOMPARE(CaretLeftPresses(expanded), 1);
}

// No window or real clipboard is used, so a core application without a display is enough. The moc
// include must stay, as the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestPlaceholders)
#include "test_placeholders.moc"
