/*
 * Checks how sets of snippets are read from and written to text files, by comparing file bytes,
 * slot texts and message boxes. Each test builds a FakeProgram of its own, works on real files in
 * that program's folder and mostly calls ReadSnippetFile and WriteSnippetFile directly. The tests
 * about keeping a file's format go the longer way: a file is placed as the default set, StartUp
 * loads it, and SaveActiveSet writes it back. Reading fills slots by the order of entries and
 * records their count; RefillSnippetList then deals with a set that came up short. The failure
 * tests provoke real system errors and check that slots, flags and the old file survive.
 */
#include "program/fake/FakeProgram.h"
#include "snippet_test_support.h"
#include "snippets/SnippetFile.h"
#include "snippets/SnippetFiles.h"
#include "snippets/SnippetList.h"

#include <QtTest>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

namespace {

// A string of one NUL character. Written inside an ordinary literal, the NUL would end the text
// when QString is built from it, so it has to be joined on as a piece of its own.
QString nul()
{
    return QString(QChar(u'\0'));
}

QString lone(char16_t unit)
{
    return QString(QChar(unit));
}

// The number is not padded, unlike the one in an entry's prefix: slot 7 holds "s7" and stands in
// the file as "#07: s7".
QString numbered(const QString& text, int n)
{
    return text + QString::number(n);
}

// Slot n holds "<stem>n" for every n, so a shifted or lost entry shows at once.
void fillNumbered(SnippetSet& set, const QString& stem)
{
    for (int n = 1; n <= SlotCount; ++n)
        set.setSlot(n, numbered(stem, n));
}

// The whole English text of the box, compared character by character, so the path must be spelled
// just as it was handed to the read or write. The number is an errno value, on Windows too.
QString openErrorBox(const QString& path, int error)
{
    return QStringLiteral("Error in file opening. File name: ") + path +
           QStringLiteral(". Windows error code: ") + QString::number(error);
}

} // namespace

// Qt Test runs the private slots, and calls a slot once for each row of the one named like it with
// _data. The class has no fields, so a test takes nothing over from the one before it.
class TestSnippetFile : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void hashAtContinuationLineShiftsLaterEntries();
    void hugeSnippetRoundTrip();
    void reader_data();
    void reader();
    void entriesPastTheLastSlotAreKept_data();
    void entriesPastTheLastSlotAreKept();
    void saveKeepsTheFormatItCameIn_data();
    void saveKeepsTheFormatItCameIn();
    void strayByteSetIsSavedAsCleanUtf8();
    void theSetSharedWithWindowsIsSavedByteForByte();
    void newSetIsWrittenInTheStandardFormat();
    void fewerEntriesArePaddedAndMarkModified();
    void emptyFileLeavesEveryoneEmpty();
    void missingFileIsReportedAndChangesNothing();
    void missingFileReportInGerman();
    void deniedReadIsReported();
    void deniedWriteKeepsOldFile();
    void writeIntoMissingFolderIsReported();
    void directoryInTheWayStaysAndIsReported();
    void writeErrorAfterOpenKeepsOldFile();
    void writingLeavesFlagsAlone_data();
    void writingLeavesFlagsAlone();
};

// The rows follow one rule: writing puts a CR before each LF and touches no CR already there;
// reading takes one CR off before an LF and then drops the LFs at the end of the entry.
void TestSnippetFile::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fileEntry"); // entry 05 as it must stand in the file
    // Differs from the text only in the rows whose text ends with an LF.
    QTest::addColumn<QString>("readBack");

    QTest::newRow("plain") << "Hello"
                           << "#05: Hello\r\n"
                           << "Hello";
    QTest::newRow("LF") << "a\nb"
                        << "#05: a\r\nb\r\n"
                        << "a\nb";
    // The LF gets its CR although one is there already, giving CR CR LF. Reading takes one of them
    // off, so the snippet's own CR survives; writing a plain CR LF here would lose it.
    QTest::newRow("CR LF") << "a\r\nb"
                           << "#05: a\r\r\nb\r\n"
                           << "a\r\nb";
    QTest::newRow("lone CR") << "a\rb"
                             << "#05: a\rb\r\n"
                             << "a\rb";
    QTest::newRow("two CRs") << "a\r\rb"
                             << "#05: a\r\rb\r\n"
                             << "a\r\rb";
    // The CR after the line end belongs to the next line and must not be paired with the LF before
    // it.
    QTest::newRow("CR starts a line") << "a\n\rb"
                                      << "#05: a\r\n\rb\r\n"
                                      << "a\n\rb";
    QTest::newRow("TAB") << "a\tb\t"
                         << "#05: a\tb\t\r\n"
                         << "a\tb\t";
    QTest::newRow("blank lines inside") << "a\n\n\nb"
                                        << "#05: a\r\n\r\n\r\nb\r\n"
                                        << "a\n\n\nb";
    QTest::newRow("non-BMP") << QStringLiteral("x\U0001F600\U0001D11Ey")
                             << QStringLiteral("#05: x\U0001F600\U0001D11Ey\r\n")
                             << QStringLiteral("x\U0001F600\U0001D11Ey");
    QTest::newRow("umlauts") << "Grüße"
                             << "#05: Grüße\r\n"
                             << "Grüße";
    // A hash starts an entry only as the first character of a line. Here the prefix stands before
    // it, so it is text.
    QTest::newRow("hash in the entry line") << "#hash"
                                            << "#05: #hash\r\n"
                                            << "#hash";
    // The prefix is written even with nothing after it. Without that line the entry would be
    // missing from the file, and s6 would be read into slot 5.
    QTest::newRow("empty text") << ""
                                << "#05: \r\n"
                                << "";
    // Unused slots are filled with the word "empty"; a text that merely begins with it is a
    // snippet like any other and must come back whole.
    QTest::newRow("empty with words") << "empty for now"
                                      << "#05: empty for now\r\n"
                                      << "empty for now";
    // The file does hold the extra line end, but the reader cannot tell it from blank lines
    // between entries and drops it.
    QTest::newRow("trailing LF lost") << "abc\n"
                                      << "#05: abc\r\n\r\n"
                                      << "abc";
    QTest::newRow("trailing LFs lost") << "abc\n\n\n"
                                       << "#05: abc\r\n\r\n\r\n\r\n"
                                       << "abc";
    // Read line by line this is "abc", CR, LF, LF. Dropping the LFs at the end stops at the CR,
    // which is text.
    QTest::newRow("trailing CR LF leaves CR") << "abc\r\n"
                                              << "#05: abc\r\r\n\r\n"
                                              << "abc\r";
    QTest::newRow("only LF") << "\n"
                             << "#05: \r\n\r\n"
                             << "";
    QTest::newRow("trailing CR") << "abc\r"
                                 << "#05: abc\r\r\n"
                                 << "abc\r";
    // The half pair must reach the file as the unit it is; a converter that insists on valid text
    // would put a replacement character there.
    QTest::newRow("unpaired surrogate")
        << QString("a" + lone(0xD800) + "b") << QString("#05: a" + lone(0xD800) + "b\r\n")
        << QString("a" + lone(0xD800) + "b");
    QTest::newRow("NUL") << QString("a" + nul() + "b") << QString("#05: a" + nul() + "b\r\n")
                         << QString("a" + nul() + "b");
}

// Only slot 5 changes from row to row. The other fifty hold numbered texts, so an entry that is
// split, lost or joined to its neighbour shows in them.
void TestSnippetFile::roundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, fileEntry);
    QFETCH(QString, readBack);

    // Writer and reader are two programs, so what the second one holds can have come from the file
    // only.
    FakeProgram writer;
    fillNumbered(writer.parts.snippets, QStringLiteral("s"));
    writer.parts.snippets.setSlot(5, text);
    const QString path = writer.dir.filePath(QStringLiteral("set.txt"));
    QVERIFY(WriteSnippetFile(writer.parts.snippets, writer.parts.reporter, path));

    QString expected;
    // Builds the expected file without the writer's help, for instance "#04: s4", the row's entry,
    // "#06: s6", each with its CR LF.
    for (int n = 1; n <= SlotCount; ++n)
        expected +=
            n == 5 ? fileEntry : QStringLiteral("#%1: s%2\r\n").arg(n, 2, 10, QLatin1Char('0')).arg(n);
    // Comparing the whole file also proves that the mark stands first and that nothing follows the
    // last entry.
    QCOMPARE(fileBytes(path), utf16Mark() + utf16le(expected));

    FakeProgram reader;
    QCOMPARE(ReadSnippetFile(reader.parts.snippets, reader.parts.reporter, path), SlotCount);
    QCOMPARE(reader.parts.snippets.slot(5), readBack);
    for (int n = 1; n <= SlotCount; ++n) {
        if (n != 5)
            QCOMPARE(reader.parts.snippets.slot(n), numbered(QStringLiteral("s"), n));
    }
    QVERIFY(reader.boxes.boxes().isEmpty());
}

// A known limit of the format: a hash at the start of a snippet's second line looks like a new
// entry when read back. The test pins down what happens then, so that it does not change
// unnoticed.
void TestSnippetFile::hashAtContinuationLineShiftsLaterEntries()
{
    FakeProgram f;
    fillNumbered(f.parts.snippets, QStringLiteral("s"));
    f.parts.snippets.setSlot(5, QStringLiteral("line one\n#xx: moved"));
    const QString path = f.dir.filePath(QStringLiteral("set.txt"));
    QVERIFY(WriteSnippetFile(f.parts.snippets, f.parts.reporter, path));

    FakeProgram reader;
    // The 51 slots give 52 entries, as slot 5 is read as two. The count is of entries found in the
    // file, not of slots filled.
    QCOMPARE(ReadSnippetFile(reader.parts.snippets, reader.parts.reporter, path), 52);
    QCOMPARE(reader.parts.snippets.LastReadCount, 52);
    QCOMPARE(reader.parts.snippets.slot(4), QStringLiteral("s4"));
    QCOMPARE(reader.parts.snippets.slot(5), QStringLiteral("line one"));
    // The prefix is cut off by its length of five characters without a look at what it says, so
    // "#xx: " goes just as "#06: " would.
    QCOMPARE(reader.parts.snippets.slot(6), QStringLiteral("moved"));
    QCOMPARE(reader.parts.snippets.slot(7), QStringLiteral("s6"));
    // Everything after the split moves up by one: slot 51 gets s50, and s51 becomes the 52nd
    // entry, past the last slot.
    QCOMPARE(reader.parts.snippets.slot(51), QStringLiteral("s50"));
}

void TestSnippetFile::hugeSnippetRoundTrip()
{
    // Long lines, many lines, CR LF pairs and lone CRs in one large snippet.
    QString big;
    // The line ends take turns by i % 3: CR LF for 0, LF for 1, a lone CR for 2. The last line,
    // 39999, gets CR LF.
    for (int i = 0; i < 40000; ++i)
        big += QStringLiteral("line %1 with some text\t").arg(i) + (i % 3 == 0   ? QStringLiteral("\r\n")
                                                                    : i % 3 == 1 ? QStringLiteral("\n")
                                                                                 : QStringLiteral("\r"));
    big += QString(300000, QLatin1Char('x'));

    FakeProgram f;
    fillNumbered(f.parts.snippets, QStringLiteral("s"));
    // The first and the last slot, so one long entry is ended by the next entry and the other by
    // the end of the file.
    f.parts.snippets.setSlot(1, big);
    f.parts.snippets.setSlot(51, big);
    const QString path = f.dir.filePath(QStringLiteral("big.txt"));
    QVERIFY(WriteSnippetFile(f.parts.snippets, f.parts.reporter, path));

    FakeProgram reader;
    QCOMPARE(ReadSnippetFile(reader.parts.snippets, reader.parts.reporter, path), SlotCount);
    QVERIFY(reader.parts.snippets.slot(1) == big);
    QVERIFY(reader.parts.snippets.slot(51) == big);
    QCOMPARE(reader.parts.snippets.slot(2), QStringLiteral("s2"));
}

// Each row is the raw content of a file, the number of entries it must give and their texts. The
// rows cover how the encoding is recognised first, then how lines become entries.
void TestSnippetFile::reader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("found");
    QTest::addColumn<QStringList>("entries"); // slots 1.. as read; later slots keep "old"

    const QByteArray utf8Mark("\xEF\xBB\xBF");
    // Nearly every second byte is NUL here, which is what tells UTF-16LE from UTF-8 when no mark
    // says so.
    QTest::newRow("no mark") << utf16le("#01: a\r\n#02: b\r\n") << 2 << QStringList{"a", "b"};
    QTest::newRow("UTF-16 mark") << utf16Mark() + utf16le("#01: a\r\n#02: b\r\n") << 2
                                 << QStringList{"a", "b"};
    QTest::newRow("UTF-8 mark") << utf8Mark + QStringLiteral("#01: Grüße\r\n#02: \U0001F600\n").toUtf8() << 2
                                << QStringList{"Grüße", QStringLiteral("\U0001F600")};
    // Without a mark, bytes with no NUL that are valid UTF-8 are UTF-8 (as editors on Linux
    // save); anything else is UTF-16LE.
    QTest::newRow("UTF-8 without mark") << QByteArray("#01: ab\r\n") << 1 << QStringList{"ab"};
    // "Notes" stands before the first hash and belongs to no entry; the last line has no hash and
    // continues entry 2.
    QTest::newRow("UTF-8 without mark, LF ends")
        << QStringLiteral("Notes\n#01: Grüße\n#02: a\tb\n€ \U0001F600\n").toUtf8() << 2
        << QStringList{"Grüße", QStringLiteral("a\tb\n€ \U0001F600")};
    // The prefix is 5 bytes and the filler 262138, together 262143: one short of 256 KiB. The
    // first byte of the two-byte ü is then the last of that block and its second byte opens the
    // next, so decoding block by block must carry it over.
    QTest::newRow("UTF-8 split over the read buffer")
        << QByteArray("#01: ") + QByteArray(256 * 1024 - 6, 'x') + QStringLiteral("ü€\U0001F600").toUtf8()
        << 1 << QStringList{QString(256 * 1024 - 6, QLatin1Char('x')) + QStringLiteral("ü€\U0001F600")};
    // Not valid UTF-8 and no NUL: the legacy 8-bit code page, never UTF-16 garbage.
    QTest::newRow("Windows-1252 without mark")
        << QByteArray("#01: caf\xE9 \x80 5\r\n#02: \x93q\x94\r\n") << 2
        << QStringList{QStringLiteral("café € 5"), QStringLiteral("“q”")};
    // Valid UTF-8 stays UTF-8; only the bytes of no valid sequence are Windows-1252.
    QTest::newRow("UTF-8 with one Latin-1 byte after 5 KiB")
        << QByteArray("#01: Grüße\n#02: ") + QByteArray(5 * 1024, 'x') + QByteArray(" caf\xE9\n#03: c\n") << 3
        << QStringList{QStringLiteral("Grüße"), QString(5 * 1024, QLatin1Char('x')) + QStringLiteral(" café"),
                       QStringLiteral("c")};
    // The mark does not make the decoding strict: the lone E9 is still é. The literal is in two
    // pieces because an e right after \x9F would be read as one more hex digit.
    QTest::newRow("UTF-8 mark with a stray byte") << QByteArray("\xEF\xBB\xBF#01: Gr\xC3\xBC\xC3\x9F"
                                                                "e caf\xE9\n")
                                                  << 1 << QStringList{"Grüße café"};
    // In entry 1, C3 A4 is ä, while FC and the C3 before the line end belong to no sequence and
    // become ü and Ã. In entry 2, 80 alone is €, E2 82 AC is the same character in UTF-8, and the
    // unfinished E2 82 becomes two characters.
    QTest::newRow("stray bytes around UTF-8")
        << QByteArray("#01: \xC3\xA4\xFC\xC3\n#02: \x80\xE2\x82\xAC\xE2\x82\n") << 2
        << QStringList{QStringLiteral("äüÃ"), QStringLiteral("€€â‚")};
    // C0 AF is a slash in too many bytes, ED A0 80 a surrogate and F4 90 80 80 lies above
    // U+10FFFF: none is valid UTF-8, so each byte is decoded singly. Byte 90 has no character in
    // Windows-1252 and comes through as U+0090. The C3 A4 at the end is valid again and gives ä.
    QTest::newRow("overlong forms and surrogates are stray bytes")
        << QByteArray("#01: \xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80 \xC3\xA4") << 1
        << QStringList{QStringLiteral("À¯ í\u00A0€ ô\u0090€€ ä")};
    // The end of the file must hand over the two bytes still waiting for a third instead of
    // dropping them.
    QTest::newRow("UTF-8 cut off at the end")
        << QByteArray("#01: \xC3\xA4\xE2\x82") << 1 << QStringList{QStringLiteral("äâ‚")};
    // The length 14 is given because the literal holds NULs and would otherwise end at the first.
    // It is split before the digits 0 and 1, as \0 followed by such a digit would be one octal
    // escape.
    QTest::newRow("UTF-16BE mark") << QByteArray("\xFE\xFF\0#\0" "0\0" "1\0:\0 \0\xE9", 14) << 1
                                   << QStringList{QStringLiteral("é")};
    // NULs without a mark are taken as UTF-16, and there is no hash among them, so this is a file
    // without entries and not an error.
    QTest::newRow("only NULs") << QByteArray(64, '\0') << 0 << QStringList{};
    QTest::newRow("empty file") << QByteArray() << 0 << QStringList{};
    QTest::newRow("mark only") << utf16Mark() << 0 << QStringList{};
    // Position alone decides the slot: the entry numbered 07 comes first and goes to slot 1.
    QTest::newRow("numbers not read")
        << utf16le("#07: x\r\n#03: y\r\n#51: z\r\n") << 3 << QStringList{"x", "y", "z"};
    // A hash alone is enough for an entry. A line shorter than the five characters of the prefix
    // gives an empty text but still takes its slot, and the last entry needs no line end.
    QTest::newRow("short entry lines")
        << utf16le("#\r\n#01:\r\n#01: \r\n#01: x") << 4 << QStringList{"", "", "", "x"};
    QTest::newRow("heading dropped") << utf16le("My snippets\r\n\r\n#01: a\r\n") << 1 << QStringList{"a"};
    // The single byte left over at the end is half a UTF-16 unit and is dropped; the entry before
    // it stays whole.
    QTest::newRow("odd byte count") << utf16Mark() + utf16le("#01: ab") + QByteArray("A") << 1
                                    << QStringList{"ab"};
    QTest::newRow("unpaired surrogates")
        << utf16le(QString("#01: a" + lone(0xD800) + "b\r\n#02: " + lone(0xDC00))) << 2
        << QStringList{QString("a" + lone(0xD800) + "b"), lone(0xDC00)};
    // The second line holds just a NUL, which is text and not a blank line, so the LF before it is
    // kept.
    QTest::newRow("NUL") << utf16le(QString("#01: a" + nul() + "b\r\n" + nul() + "\r\n")) << 1
                         << QStringList{QString("a" + nul() + "b\n" + nul())};
    // A lone CR is no line end, so it is not dropped at the end of the entry as an LF would be.
    QTest::newRow("lone CR at the end") << utf16le("#01: a\rb\r") << 1 << QStringList{"a\rb\r"};
    QTest::newRow("CR CR LF") << utf16le("#01: a\r\r\n#02: b") << 2 << QStringList{"a\r", "b"};
    QTest::newRow("LF line ends") << utf16le("#01: a\n#02: b\nc\n") << 2 << QStringList{"a", "b\nc"};
    // Blank lines before the next entry are dropped just like those at the end of the file.
    QTest::newRow("blank lines only") << utf16le("#01:\r\n\r\n\r\n#02: b") << 2 << QStringList{"", "b"};
    QTest::newRow("hash inside lines") << utf16le("#01: a # b\r\nc#d\r\n") << 1 << QStringList{"a # b\nc#d"};
    // The line is "#01" and a CR, four characters in all, so the cut for the prefix takes the CR
    // too. The text is then an empty first line followed by "x".
    QTest::newRow("CR before the prefix ends") << utf16le("#01\r\r\nx\r\n") << 1 << QStringList{"\nx"};
    // The CR is the first character of the line, so the hash behind it starts no entry.
    QTest::newRow("line starting with CR") << utf16le("#01: a\r\n\r#02\r\n") << 1 << QStringList{"a\n\r#02"};
}

// The slots are filled beforehand to show that reading overwrites just as many as it finds and
// clears none of the others.
void TestSnippetFile::reader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, found);
    QFETCH(QStringList, entries);

    FakeProgram f;
    fillNumbered(f.parts.snippets, QStringLiteral("old"));
    const QString path = f.dir.filePath(QStringLiteral("in.txt"));
    QVERIFY(writeBytes(path, bytes));

    QCOMPARE(ReadSnippetFile(f.parts.snippets, f.parts.reporter, path), found);
    QCOMPARE(f.parts.snippets.LastReadCount, found);
    // Checks the row itself, so that the loop below cannot read past the end of the list.
    QCOMPARE(entries.size(), found);
    for (int n = 1; n <= found; ++n)
        QCOMPARE(f.parts.snippets.slot(n), entries.at(n - 1));
    for (int n = found + 1; n <= SlotCount; ++n)
        QCOMPARE(f.parts.snippets.slot(n), numbered(QStringLiteral("old"), n));
    // No row may bring up a box, not even an empty file or one of broken bytes: the reader reports
    // files it cannot open, not odd content.
    QVERIFY(f.boxes.boxes().isEmpty());
}

void TestSnippetFile::entriesPastTheLastSlotAreKept_data()
{
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::addColumn<bool>("utf16");
    QTest::newRow("UTF-16, CR LF") << QByteArray("\r\n") << true;
    QTest::newRow("UTF-8, LF") << QByteArray("\n") << false;
}

// A file may hold more entries than the program has slots. They cannot be shown, yet a save must
// not lose them.
void TestSnippetFile::entriesPastTheLastSlotAreKept()
{
    QFETCH(QByteArray, lineEnd);
    QFETCH(bool, utf16);
    // Past slot 51: a snippet of two lines, a blank line, a lone CR, a line without a line end.
    const auto setText = [&](const QString& first, const QString& second) {
        // Makes both the file that comes in and the one expected after the save. The two differ
        // only in the texts of entries 1 and 2.
        QString text;
        for (int i = 1; i <= 51; ++i)
            text += QStringLiteral("#%1: e%2\n")
                        .arg(i, 2, 10, QLatin1Char('0'))
                        .arg(i == 1   ? first
                             : i == 2 ? second
                                      : QString::number(i));
        // The last entry is the 54th but carries the number 07: it has to be written back with its
        // own prefix, not with a new number.
        text += QStringLiteral("#52: two\nlines\n\n#53: lone\rCR\n#07: x");
        text.replace(QLatin1String("\n"), QString::fromLatin1(lineEnd));
        return utf16 ? utf16Mark() + utf16le(text) : text.toUtf8();
    };
    FakeProgram f;
    const QString path = f.dir.filePath(QStringLiteral("many.txt"));
    QVERIFY(writeBytes(path, setText(QStringLiteral("1"), QStringLiteral("2"))));

    // 51 entries for the slots and three past them.
    QCOMPARE(ReadSnippetFile(f.parts.snippets, f.parts.reporter, path), 54);
    f.parts.snippets.ActiveFilePath = path;
    f.parts.list.RefillSnippetList();
    QCOMPARE(f.parts.snippets.slot(51), QStringLiteral("e51"));
    // Nothing had to be filled in, so the set counts as unchanged, unlike one with too few
    // entries.
    QVERIFY(!f.parts.snippets.SnippetsModified);

    // A move in the window, then a save: every entry past 51 is written back as it was.
    f.parts.snippets.SnippetSlots[1].swap(f.parts.snippets.SnippetSlots[2]);
    // The format is passed on purpose. Left out, the standard one would be written, and the UTF-8
    // row would fail.
    QVERIFY(
        WriteSnippetFile(f.parts.snippets, f.parts.reporter, path, SnippetFileFormatFor(f.parts.snippets)));
    QCOMPARE(fileBytes(path), setText(QStringLiteral("2"), QStringLiteral("1")));
}

// In the first five rows the format stays as it was. In the last three the new text does not fit
// it, and the least change that keeps the text is expected.
void TestSnippetFile::saveKeepsTheFormatItCameIn_data()
{
    QTest::addColumn<QString>("encoding"); // of the file as it comes in and as it is saved
    QTest::addColumn<bool>("mark");
    QTest::addColumn<QString>("lineEnd");
    QTest::addColumn<QString>("replacement"); // the text slot 2 gets in the window
    QTest::addColumn<QString>("savedEncoding");
    QTest::addColumn<bool>("savedMark");
    QTest::addColumn<QString>("savedLineEnd");

    QTest::newRow("UTF-8, no mark, LF") << "UTF-8" << false << "\n"
                                        << "zwei ü €"
                                        << "UTF-8" << false << "\n";
    QTest::newRow("UTF-8, mark, CR LF") << "UTF-8" << true << "\r\n"
                                        << "zwei ü"
                                        << "UTF-8" << true << "\r\n";
    QTest::newRow("UTF-16LE, no mark") << "UTF-16LE" << false << "\r\n"
                                       << "zwei"
                                       << "UTF-16LE" << false << "\r\n";
    QTest::newRow("UTF-16BE, mark, LF") << "UTF-16BE" << true << "\n"
                                        << "zwei 😀"
                                        << "UTF-16BE" << true << "\n";
    QTest::newRow("Windows-1252, LF") << "Windows-1252" << false << "\n"
                                      << "zwei é €"
                                      << "Windows-1252" << false << "\n";
    // A text the file's encoding cannot hold: the program's own format rather than a lost character.
    QTest::newRow("Windows-1252, a character it lacks") << "Windows-1252" << false << "\n"
                                                        << "→ 😀"
                                                        << "UTF-16LE" << true << "\r\n";
    // UTF-8 itself can hold a NUL, but without a mark the NUL would make the next reading take the
    // file for UTF-16. Hence the change of encoding, with a mark.
    QTest::newRow("UTF-8 without mark, a NUL") << "UTF-8" << false << "\n"
                                               << QString(QChar(0)) << "UTF-16LE" << true << "\r\n";
    // A CR before a line end would be lost in LF line ends: CR LF then, in the same encoding.
    QTest::newRow("LF, a snippet with CR LF") << "UTF-8" << false << "\n"
                                              << "a\r\nb"
                                              << "UTF-8" << false << "\r\n";
}

void TestSnippetFile::saveKeepsTheFormatItCameIn()
{
    QFETCH(QString, encoding);
    QFETCH(bool, mark);
    QFETCH(QString, lineEnd);
    QFETCH(QString, replacement);
    QFETCH(QString, savedEncoding);
    QFETCH(bool, savedMark);
    QFETCH(QString, savedLineEnd);
    // Turns a text into the bytes of a file in the named encoding, independently of the program's
    // own encoders.
    const auto encoded = [](const QString& text, const QString& how, bool withMark) {
        if (how == QLatin1String("UTF-8"))
            return (withMark ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + text.toUtf8();
        if (how == QLatin1String("Windows-1252")) {
            // By hand, as Qt without ICU (the Windows build's) has no such encoder: these texts
            // hold Latin-1 letters and the euro sign only.
            QByteArray bytes;
            for (QChar c : text) {
                Q_ASSERT(c.unicode() < 0x80 || (c.unicode() >= 0xA0 && c.unicode() < 0x100) || c == u'€');
                // In the range asserted above, a Latin-1 letter's byte equals its code, é being
                // E9. The euro sign is the exception, with byte 80.
                bytes.append(c == u'€' ? '\x80' : char(c.unicode()));
            }
            return bytes;
        }
        QByteArray le = (withMark ? utf16Mark() : QByteArray()) + utf16le(text);
        if (how == QLatin1String("UTF-16BE")) {
            // Big-endian is made by swapping the bytes of each unit. The mark is swapped along
            // with the text, so FF FE becomes FE FF as it should.
            for (qsizetype i = 0; i + 1 < le.size(); i += 2)
                std::swap(le[i], le[i + 1]);
        }
        return le;
    };
    // Entry 1 carries the letters outside ASCII. Without them the incoming UTF-8 and Windows-1252
    // files would be the same bytes, and there would be nothing to recognise the encoding by.
    const auto setText = [](const QString& second, const QString& end) {
        QString text;
        for (int i = 1; i <= 51; ++i)
            text += QStringLiteral("#%1: ").arg(i, 2, 10, QLatin1Char('0')) +
                    (i == 1   ? QStringLiteral("Grüße, café")
                     : i == 2 ? second
                              : QStringLiteral("s%1").arg(i)) +
                    QLatin1Char('\n');
        // This also changes line ends inside the second text, as the writer does. In the last row
        // "a\r\nb" becomes "a\r\r\nb", which reads back as "a\r\nb".
        text.replace(QLatin1String("\n"), end);
        return text;
    };
    FakeProgram f;
    // The file has to be in place before StartUp, which loads it and notes the format it came in.
    QVERIFY(QDir().mkpath(snippetFolder(f)));
    const QString path = snippetFolder(f) + QStringLiteral("+Default.txt");
    QVERIFY(writeBytes(path, encoded(setText(QStringLiteral("zwei"), lineEnd), encoding, mark)));
    StartUp(f.parts);
    QCOMPARE(f.parts.snippets.slot(1), QStringLiteral("Grüße, café"));

    f.parts.snippets.setSlot(2, replacement);
    f.parts.snippets.SnippetsModified = true;
    // Start-up may have left lines of its own, so only those added by the save are compared.
    const QStringList infoBefore = f.parts.reporter.info.lines();
    QVERIFY(f.parts.files.SaveActiveSet());
    QCOMPARE(fileBytes(path), encoded(setText(replacement, savedLineEnd), savedEncoding, savedMark));
    // A change of encoding is said; the line ends alone are not worth a line.
    QCOMPARE(
        f.parts.reporter.info.lines().mid(infoBefore.size()),
        savedEncoding == encoding
            ? QStringList()
            : QStringList{QStringLiteral("+Default.txt was saved in UTF-16, as its own encoding cannot hold "
                                         "every snippet it holds now.")});

    // And read back as it was.
    SnippetSet again;
    int found = 0;
    // Read into a bare set without a reporter: the file alone must be enough to get the text back,
    // in whichever format it was saved.
    QVERIFY(ReadSnippetFileQuietly(again, path, found).ok);
    QCOMPARE(again.slot(2), replacement);
}

// The set the Windows build's test saves under Wine and compares byte for byte: read and saved
// here, it is the same file too, so either build reads what the other wrote.
void TestSnippetFile::theSetSharedWithWindowsIsSavedByteForByte()
{
    QFile fixture(QStringLiteral(QUILLBOX_TESTS_DIR "/fixtures/shared-set.txt"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    const QByteArray shared = fixture.readAll();
    FakeProgram f;
    QVERIFY(QDir().mkpath(snippetFolder(f)));
    const QString path = snippetFolder(f) + QStringLiteral("+Default.txt");
    // Works on a copy, so the save does not touch the fixture itself.
    QVERIFY(writeBytes(path, shared));
    StartUp(f.parts);
    // The slots looked at cover a line end, a tab with a character outside the BMP, umlauts and
    // the last slot. Equal bytes after the save would not prove that the texts were decoded
    // properly.
    QCOMPARE(f.parts.snippets.slot(3), QStringLiteral("first line\nsecond line"));
    QCOMPARE(f.parts.snippets.slot(9), QStringLiteral("tab\tand \U0001F600"));
    QCOMPARE(f.parts.snippets.slot(42), QStringLiteral("Grüße aus Köln"));
    QCOMPARE(f.parts.snippets.slot(51), QStringLiteral("the last slot"));
    // Nothing was changed, so the flag is set by hand: a save that passed over an unmodified set
    // would leave the file equal without having written it.
    f.parts.snippets.SnippetsModified = true;
    QVERIFY(f.parts.files.SaveActiveSet());
    QCOMPARE(fileBytes(path), shared);
}

void TestSnippetFile::strayByteSetIsSavedAsCleanUtf8()
{
    // Hand-written UTF-8 with one Latin-1 byte: saved back as UTF-8, the stray byte as its character.
    FakeProgram f;
    QVERIFY(QDir().mkpath(snippetFolder(f)));
    const QString path = snippetFolder(f) + QStringLiteral("+Default.txt");
    QByteArray bytes;
    // Both %1 take the same padded number, so entry 7 is "#07: Grüße 07" and the replacement below
    // hits that entry alone.
    for (int i = 1; i <= 51; ++i)
        bytes += QStringLiteral("#%1: Grüße %1\n").arg(i, 2, 10, QLatin1Char('0')).toUtf8();
    bytes.replace("Grüße 07", "caf\xE9 07");
    QVERIFY(writeBytes(path, bytes));
    StartUp(f.parts);
    // The neighbour shows that one stray byte does not turn the whole file into Windows-1252; this
    // text would then read "GrÃ¼ÃŸe 06".
    QCOMPARE(f.parts.snippets.slot(6), QStringLiteral("Grüße 06"));
    QCOMPARE(f.parts.snippets.slot(7), QStringLiteral("café 07"));
    f.parts.snippets.SnippetsModified = true;
    QVERIFY(f.parts.files.SaveActiveSet());
    // The expected file is one byte longer: é takes two bytes in UTF-8 where the stray one was
    // single. Everything else stays as it came in.
    QByteArray clean = bytes;
    clean.replace("caf\xE9 07", "café 07");
    QCOMPARE(fileBytes(path), clean);
}

void TestSnippetFile::newSetIsWrittenInTheStandardFormat()
{
    // The window's version of a set kept in UTF-8 with LF, written beside it as a set of its own.
    FakeProgram f;
    fillNumbered(f.parts.snippets, QStringLiteral("s"));
    f.parts.snippets.DiskFormat = TextFileFormat{TextEncoding::Utf8, false, false};
    const QString path = f.dir.filePath(QStringLiteral("new.txt"));
    // Without a format argument the standard one is used, whatever DiskFormat says about the file
    // the set came from.
    QVERIFY(WriteSnippetFile(f.parts.snippets, f.parts.reporter, path));
    QCOMPARE(fileBytes(path), snippetFileFixture(numberedEntries(QStringLiteral("s"))));
}

void TestSnippetFile::fewerEntriesArePaddedAndMarkModified()
{
    FakeProgram f;
    const QString path = f.dir.filePath(QStringLiteral("three.txt"));
    QVERIFY(writeBytes(path, snippetFileFixture({"one", "two\nlines", "three"})));
    fillNumbered(f.parts.snippets, QStringLiteral("old"));

    QCOMPARE(ReadSnippetFile(f.parts.snippets, f.parts.reporter, path), 3);
    f.parts.snippets.ActiveFilePath = path;
    // Reading has left slots 4 to 51 at their old texts. This call must replace them with "empty",
    // or a save would mix the previous set into this file.
    f.parts.list.RefillSnippetList();
    // The set in memory now holds more entries than its file, so it counts as changed.
    QVERIFY(f.parts.snippets.SnippetsModified);

    QVERIFY(WriteSnippetFile(f.parts.snippets, f.parts.reporter, path));
    QStringList expected{"one", "two\nlines", "three"};
    while (expected.size() < SlotCount)
        expected << QStringLiteral("empty");
    QCOMPARE(fileBytes(path), snippetFileFixture(expected));
}

// A file with a mark and nothing else opens without trouble and gives no entries, so all slots are
// filled in afterwards.
void TestSnippetFile::emptyFileLeavesEveryoneEmpty()
{
    FakeProgram f;
    const QString path = f.dir.filePath(QStringLiteral("blank.txt"));
    QVERIFY(writeBytes(path, utf16Mark()));
    QCOMPARE(ReadSnippetFile(f.parts.snippets, f.parts.reporter, path), 0);
    f.parts.snippets.ActiveFilePath = path;
    f.parts.list.RefillSnippetList();
    // The line for slot n is at index n of the list, not at n - 1.
    for (int n = 1; n <= SlotCount; ++n)
        QCOMPARE(f.list.lines.at(n), QStringLiteral("#%1: empty").arg(n, 2, 10, QLatin1Char('0')));
    QVERIFY(f.parts.snippets.SnippetsModified);
}

void TestSnippetFile::missingFileIsReportedAndChangesNothing()
{
    FakeProgram f;
    fillNumbered(f.parts.snippets, QStringLiteral("keep"));
    // A count that neither a successful nor an empty read would produce here, to show that a
    // failed one leaves it alone.
    f.parts.snippets.LastReadCount = 7;
    const QString path = f.dir.filePath(QStringLiteral("gone.txt"));

    // The 0 is also what an empty file returns. The box and the untouched count are what set the
    // two apart.
    QCOMPARE(ReadSnippetFile(f.parts.snippets, f.parts.reporter, path), 0);
    QCOMPARE(f.boxes.texts(), QStringList{openErrorBox(path, 2)});
    QCOMPARE(f.boxes.boxes().first().buttons, BoxButtons::Ok);
    QCOMPARE(f.parts.snippets.LastReadCount, 7);
    for (int n = 1; n <= SlotCount; ++n)
        QCOMPARE(f.parts.snippets.slot(n), numbered(QStringLiteral("keep"), n));
}

void TestSnippetFile::missingFileReportInGerman()
{
    FakeProgram f;
    // The texts start out in English, so one toggle gives German.
    f.parts.texts.ToggleLanguage();
    const QString path = f.dir.filePath(QStringLiteral("fehlt.txt"));
    QCOMPARE(ReadSnippetFile(f.parts.snippets, f.parts.reporter, path), 0);
    QCOMPARE(f.boxes.texts(), QStringList{QStringLiteral("Fehler beim Öffnen der Datei. Dateiname: ") + path +
                                          QStringLiteral(". Windows Fehlercode: 2")});
}

// Linux: a file the user may not read. Windows: a file another program holds open and shares with
// no one.
void TestSnippetFile::deniedReadIsReported()
{
    FakeProgram f;
    const QString path = QDir::toNativeSeparators(f.dir.filePath(QStringLiteral("secret.txt")));
    QVERIFY(writeBytes(path, snippetFileFixture({"hidden"})));
    fillNumbered(f.parts.snippets, QStringLiteral("keep"));

    // Starts at a value the reader is not expected to return, so the 0 checked below must come
    // from the call.
    int found = -1;
#ifdef _WIN32
    const int expectedError = EBUSY;
    {
        // Share mode 0 keeps everyone else from opening the file until the block ends.
        HeldFile held(path, 0);
        QVERIFY(held.ok());
        found = ReadSnippetFile(f.parts.snippets, f.parts.reporter, path);
    }
#else
    const int expectedError = EACCES;
    // Opens the folder to other users. If it stayed closed, the read would fail at the folder
    // instead of the file, with the same EACCES, and the test would prove nothing about the file.
    QVERIFY(::chmod(QFile::encodeName(f.dir.path()).constData(), 0755) == 0);
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0) == 0);
    {
        // Root may read a file whatever its mode, so the read runs as another user. The block
        // keeps that to this one call.
        UnprivilegedScope unprivileged;
        if (!unprivileged.ok())
            QSKIP("running as root without the right to act as another user");
        found = ReadSnippetFile(f.parts.snippets, f.parts.reporter, path);
    }
#endif
    QCOMPARE(found, 0);
    QCOMPARE(f.boxes.texts(), QStringList{openErrorBox(path, expectedError)});
    QCOMPARE(f.parts.snippets.slot(1), QStringLiteral("keep1"));
}

// Linux: a set in a folder the user may not write to. Windows: a set an editor holds open, letting
// others read it but never replace it.
void TestSnippetFile::deniedWriteKeepsOldFile()
{
    FakeProgram f;
    const QString folder = QDir::toNativeSeparators(f.dir.filePath(QStringLiteral("locked")));
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + QDir::separator() + QStringLiteral("set.txt");
    const QByteArray old = snippetFileFixture({"old one"});
    QVERIFY(writeBytes(path, old));
    fillNumbered(f.parts.snippets, QStringLiteral("new"));
    f.parts.snippets.SnippetsModified = true;

    // Starts as true, so that the failure has to come from the call itself.
    bool written = true;
#ifdef _WIN32
    {
        HeldFile held(path, FILE_SHARE_READ);
        QVERIFY(held.ok());
        written = WriteSnippetFile(f.parts.snippets, f.parts.reporter, path);
    }
#else
    QVERIFY(::chmod(QFile::encodeName(f.dir.path()).constData(), 0755) == 0);
    // Without write permission on the folder, no file can be created in it or renamed into place.
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
    {
        UnprivilegedScope unprivileged;
        if (!unprivileged.ok())
            QSKIP("running as root without the right to act as another user");
        written = WriteSnippetFile(f.parts.snippets, f.parts.reporter, path);
    }
    // Restored so that the temporary folder can be emptied and removed afterwards.
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
#endif
    QVERIFY(!written);
#ifdef _WIN32
    // Windows says either, by how the other program shares the file.
    if (f.boxes.texts() != QStringList{openErrorBox(path, EBUSY)})
        QCOMPARE(f.boxes.texts(), QStringList{openErrorBox(path, EACCES)});
#else
    QCOMPARE(f.boxes.texts(), QStringList{openErrorBox(path, EACCES)});
#endif
    QCOMPARE(fileBytes(path), old);
    // A failed save must not leave a half-written helper file beside the set; hidden files are
    // listed too, as such a file might be one.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"set.txt"});
    // The new texts are still unsaved, and the flag has to keep saying so.
    QVERIFY(f.parts.snippets.SnippetsModified);
}

void TestSnippetFile::writeIntoMissingFolderIsReported()
{
    FakeProgram f;
    const QString path = f.dir.filePath(QStringLiteral("no folder/set.txt"));
    QVERIFY(!WriteSnippetFile(f.parts.snippets, f.parts.reporter, path));
    QCOMPARE(f.boxes.texts(), QStringList{openErrorBox(path, 2)});
    // The writer reports the missing folder and does not create it.
    QVERIFY(!QFileInfo::exists(f.dir.filePath(QStringLiteral("no folder"))));
}

void TestSnippetFile::directoryInTheWayStaysAndIsReported()
{
    FakeProgram f;
    const QString path = f.dir.filePath(QStringLiteral("set.txt"));
    QVERIFY(QDir().mkdir(path));
    // With a file inside, a writer that cleared the way by deleting the folder would be found out
    // by the lost content.
    QVERIFY(writeBytes(path + QStringLiteral("/inside"), "kept"));

    QVERIFY(!WriteSnippetFile(f.parts.snippets, f.parts.reporter, path));
    QCOMPARE(f.boxes.texts(), QStringList{openErrorBox(path, EISDIR)});
    QVERIFY(QFileInfo(path).isDir());
    QCOMPARE(fileBytes(path + QStringLiteral("/inside")), QByteArray("kept"));
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"set.txt"});
}

void TestSnippetFile::writeErrorAfterOpenKeepsOldFile()
{
#ifdef _WIN32
    QSKIP("a file-size limit that fails a write after the open is Linux's own (setrlimit)");
#else
    FakeProgram f;
    const QString path = f.dir.filePath(QStringLiteral("set.txt"));
    const QByteArray old = snippetFileFixture({"old one", "old two"});
    QVERIFY(writeBytes(path, old));
    fillNumbered(f.parts.snippets, QStringLiteral("new"));
    // In UTF-16 this slot alone takes 400000 bytes, far over the 65536 allowed below, so the write
    // cannot fit.
    f.parts.snippets.setSlot(3, QString(200000, QLatin1Char('w')));

    // A file-size limit makes the write fail after the file was opened.
    rlimit saved{};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &saved) == 0);
    // By default the signal for passing the limit ends the process. Ignored, it lets the write
    // fail with EFBIG instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard one stays, so the old value can be set again
    // without special rights.
    small.rlim_cur = 64 * 1024;
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
    // The result is kept and checked after the limit is lifted: a failing check returns at once
    // and would leave the limit on for the tests that follow.
    const bool written = WriteSnippetFile(f.parts.snippets, f.parts.reporter, path);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY(!written);
    QCOMPARE(f.boxes.texts(), QStringList{openErrorBox(path, EFBIG)});
    // The old content is still whole although the new one had begun to be written, so the set is
    // not overwritten in place.
    QCOMPARE(fileBytes(path), old);
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"set.txt"});
#endif
}

void TestSnippetFile::writingLeavesFlagsAlone_data()
{
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<bool>("modified");
    QTest::newRow("written, modified") << true << true;
    QTest::newRow("written, unmodified") << true << false;
    QTest::newRow("failed, modified") << false << true;
    QTest::newRow("failed, unmodified") << false << false;
}

// Writing does not clear SnippetsModified even when it succeeds; that is left to the caller, as
// the file written need not be the active set.
void TestSnippetFile::writingLeavesFlagsAlone()
{
    QFETCH(bool, folderExists);
    QFETCH(bool, modified);
    FakeProgram f;
    fillNumbered(f.parts.snippets, QStringLiteral("s"));
    f.parts.snippets.SnippetsModified = modified;
    f.parts.snippets.LastReadCount = 12;
    // The missing folder "none" is what makes the write fail in the last two rows.
    const QString path =
        f.dir.filePath(folderExists ? QStringLiteral("set.txt") : QStringLiteral("none/set.txt"));

    QCOMPARE(WriteSnippetFile(f.parts.snippets, f.parts.reporter, path), folderExists);
    QCOMPARE(f.parts.snippets.SnippetsModified, modified);
    QCOMPARE(f.parts.snippets.LastReadCount, 12);
    QCOMPARE(f.parts.snippets.slot(12), QStringLiteral("s12"));
    QCOMPARE(f.boxes.boxes().size(), folderExists ? 0 : 1);
}

// Runs without a GUI application, so no display is needed. The include that follows brings in the
// meta-object code that Q_OBJECT needs for a class defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSnippetFile)
#include "test_snippet_file.moc"
