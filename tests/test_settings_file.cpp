/*
 * Checks reading and writing of the settings file by running ReadSettings and WriteSettings on
 * real files below a FakeProgram's folder. A reading test writes hand-built bytes, loads them and
 * compares the resulting settings; a writing test sets values, saves them and compares the file
 * byte for byte. Message boxes are recorded by the fake, so error reports can be compared as text.
 * Each test builds its own FakeProgram, so no state passes from one to the next. The settings
 * folder has to be made before a test writes the settings file, because the writer does not create
 * it.
 */
#include "program/fake/FakeProgram.h"
#include "settings/Settings.h"

#include <QtTest>

#include <cerrno>
#include <limits>

namespace {

// Rows with clamped positions spell these limits out as 32-bit numbers in the file text, so they
// rely on int having 32 bits.
constexpr int IntMax = std::numeric_limits<int>::max();
constexpr int IntMin = std::numeric_limits<int>::min();

// Builds file bytes by hand, independent of the program's encoder.
QByteArray utf16le(const QString& text, bool withMark = true)
{
    // Each UTF-16 unit goes out low byte first: "L" becomes 4C 00, and a line end \r\n becomes 0D
    // 00 0A 00. Line feeds are not expanded, so expected texts must spell out \r\n themselves.
    QByteArray bytes;
    if (withMark)
        bytes += "\xFF\xFE";
    for (const QChar c : text) {
        bytes += char(c.unicode() & 0xFF);
        // Appended as a single char, so the zero high byte of plain letters is kept; appending it
        // as a C string would lose it.
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

QByteArray utf8WithMark(const QString& text)
{
    // toUtf8() adds no mark of its own, so it is put in front here.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    // Opened without QIODevice::Text, so line ends reach the disk just as given. WriteOnly also
    // empties a file that is already there.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<cannot open>");
}

bool makeSettingsFolder(const FakeProgram& fake)
{
    // mkpath also returns true when the folder exists already, so a second call does no harm.
    return QDir(fake.parts.folders.appFolder).mkpath(QStringLiteral("_Settings"));
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot with the same stem. Renaming one of such a pair means renaming the other, or the test loses
// its rows.
class TestSettingsFile : public QObject {
    Q_OBJECT
private slots:
    void reads_data();
    void reads();
    void initialValuesWithoutFile();
    void unreadableFileIsReportedAndChangesNothing();
    void writesExactBytes();
    void handWrittenFileKeepsItsOtherLines();
    void writesNegativePositionsAndGerman();
    void writesTheLanguageAfterAToggle();
    void roundTrip_data();
    void roundTrip();
    void writeWithoutFolderIsReported();
    void failedWriteLeavesTheOldFile();
    void wholeTextFileEncodesEveryLineFeed();
    void readsDelays_data();
    void readsDelays();
    void writesDelaysOnlyWhenChanged_data();
    void writesDelaysOnlyWhenChanged();
    void restoreClipboardOnlyWhenTrue_data();
    void restoreClipboardOnlyWhenTrue();
};

void TestSettingsFile::reads_data()
{
    // Column names and types must match the QFETCH lines in reads(), and rows must stream their
    // values in this column order.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<bool>("altGr");
    QTest::addColumn<bool>("topmost");

    // Keeps the streaming order in one place and gives the position a QPoint parameter, so rows
    // can write it as {x, y}.
    const auto row = [](const char* name, const QByteArray& bytes, const char* language, QPoint position,
                        bool altGr, bool topmost) {
        QTest::newRow(name) << bytes << QString::fromLatin1(language) << position << altGr << topmost;
    };
    // Expected where no start position was taken from the file. The other defaults are English,
    // AltGr off and Topmost on, so a row's departure from these shows what its lines changed.
    const QPoint origin(0, 0);

    row("as written by the program",
        utf16le("Language = German\r\nStartPosition = 1650,40\r\nAltGr = True\r\nTopmost = False\r\n"),
        "German", {1650, 40}, true, false);
    // A file holding just the mark and one of zero bytes both count as readable and leave the
    // defaults alone.
    row("empty file", utf16le(""), "English", origin, false, true);
    row("empty file without mark", QByteArray(), "English", origin, false, true);

    // Language
    row("language English", utf16le("Language = English\r\n"), "English", origin, false, true);
    row("language German", utf16le("Language = German\r\n"), "German", origin, false, true);
    // Only the exact word "English" selects English. Another value gives German, even a different
    // case or no value at all.
    row("language lower-case english", utf16le("Language = english\r\n"), "German", origin, false, true);
    row("language Deutsch", utf16le("Language = Deutsch\r\n"), "German", origin, false, true);
    row("language empty", utf16le("Language = \r\n"), "German", origin, false, true);
    // The blank after the equals sign belongs to the key. Without it the line is not recognised
    // and the default English stays, whereas the empty value in the row above selects German.
    row("language key without its blank", utf16le("Language =\r\n"), "English", origin, false, true);
    row("language English with trailing blanks", utf16le("Language = English   \r\n"), "English", origin,
        false, true);
    // Blanks, tabs, VT and FF are trimmed from both ends of a value. The no-break space in the
    // next row is not, so that value differs from "English" and gives German.
    row("language English with tab, VT and FF", utf16le("Language = \t\v\fEnglish\f\v\t\r\n"), "English",
        origin, false, true);
    row("language English with a no-break space", utf16le(QStringLiteral("Language = English\u00A0\r\n")),
        "German", origin, false, true);
    // A key counts only at the very start of its line and in its exact spelling. German in this
    // and the next three rows would mean that the match had become too loose.
    row("indented language key", utf16le(" Language = German\r\n"), "English", origin, false, true);
    row("tab-indented language key", utf16le("\tLanguage = German\r\n"), "English", origin, false, true);
    row("language without blanks", utf16le("Language=German\r\n"), "English", origin, false, true);
    row("language key in lower case", utf16le("language = German\r\n"), "English", origin, false, true);

    // Start position
    row("position without comma", utf16le("StartPosition = 100\r\n"), "English", origin, false, true);
    // A value without a comma is dropped whole, so 5,6 survives. With a comma each part is
    // converted on its own, and letters give 0, which is why abc,def below replaces 5,6 with 0,0.
    row("position without comma keeps the earlier one",
        utf16le("StartPosition = 5,6\r\nStartPosition = 100\r\n"), "English", {5, 6}, false, true);
    row("position with blanks around the comma", utf16le("StartPosition = -50 , 20\r\n"), "English",
        {-50, 20}, false, true);
    row("position letters", utf16le("StartPosition = abc,def\r\n"), "English", origin, false, true);
    row("position letters replace an earlier one",
        utf16le("StartPosition = 5,6\r\nStartPosition = abc,def\r\n"), "English", origin, false, true);
    // What follows the second number is ignored: 10,20,30 gives 10,20.
    row("position with three numbers", utf16le("StartPosition = 10,20,30\r\n"), "English", {10, 20}, false,
        true);
    row("position with signs", utf16le("StartPosition = +7,-0\r\n"), "English", {7, 0}, false, true);
    // Digits are taken up to the first other character, so 12px gives 12 and 3.9 gives 3, cut off
    // and not rounded.
    row("position digits then letters", utf16le("StartPosition = 12px,3.9\r\n"), "English", {12, 3}, false,
        true);
    // A sign must be followed directly by a digit. Both "-" and "- 5" give 0, as do the double
    // signs in the next row.
    row("position sign without digits", utf16le("StartPosition = -,- 5\r\n"), "English", origin, false, true);
    row("position with two signs", utf16le("StartPosition = --5,+-5\r\n"), "English", origin, false, true);
    row("position comma only", utf16le("StartPosition = 5,6\r\nStartPosition = ,\r\n"), "English", origin,
        false, true);
    row("position with tabs", utf16le("StartPosition = \t-3\t,\t4\t\r\n"), "English", {-3, 4}, false, true);
    row("position at the 32-bit limits", utf16le("StartPosition = 2147483647,-2147483648\r\n"), "English",
        {IntMax, IntMin}, false, true);
    // One past the limit must stop at the limit. Plain 32-bit arithmetic would wrap 2147483648
    // round to a negative position.
    row("position just past the limits", utf16le("StartPosition = 2147483648,-2147483649\r\n"), "English",
        {IntMax, IntMin}, false, true);
    // These numbers do not fit in 64 bits either, so converting to a wider integer first and
    // clamping afterwards would not be enough.
    row("position far past the limits",
        utf16le("StartPosition = 99999999999999999999999999,-99999999999999999999999999\r\n"), "English",
        {IntMax, IntMin}, false, true);
    // Leading zeros must not count towards the limit: 22 digits here still mean 12.
    row("position with leading zeros", utf16le("StartPosition = 0000000000000000000012,-0007\r\n"), "English",
        {12, -7}, false, true);
    // U+FF11 is a digit to Unicode but not to this format, which takes ASCII digits alone, so x
    // becomes 0.
    row("position with full-width digits", utf16le(QStringLiteral("StartPosition = \uFF11,2\r\n")), "English",
        {0, 2}, false, true);

    // Options
    row("AltGr True", utf16le("AltGr = True\r\n"), "English", origin, true, true);
    // Options work the other way round from what one might expect: anything but "False" turns them
    // on, including "false" and an empty value.
    row("AltGr yes", utf16le("AltGr = yes\r\n"), "English", origin, true, true);
    row("AltGr lower-case false", utf16le("AltGr = false\r\n"), "English", origin, true, true);
    row("AltGr empty", utf16le("AltGr = \r\n"), "English", origin, true, true);
    // AltGr starts off, so it is first turned on; otherwise an ignored False line would pass
    // unnoticed.
    row("AltGr False", utf16le("AltGr = True\r\nAltGr = False\r\n"), "English", origin, false, true);
    row("AltGr False with blanks", utf16le("AltGr =   False  \r\n"), "English", origin, false, true);
    row("Topmost False", utf16le("Topmost = False\r\n"), "English", origin, false, false);
    row("Topmost False then True", utf16le("Topmost = False\r\nTopmost = True\r\n"), "English", origin, false,
        true);
    row("Topmost True then False", utf16le("Topmost = True\r\nTopmost = False\r\n"), "English", origin, false,
        false);
    row("indented Topmost", utf16le("  Topmost = False\r\n"), "English", origin, false, true);

    // Lines and encodings
    row("last one wins",
        utf16le("Language = German\r\nLanguage = English\r\nStartPosition = 1,2\r\n"
                "StartPosition = 3,4\r\n"),
        "English", {3, 4}, false, true);
    // Lines with unknown keys and a bare "Topmost" without its equals sign change nothing and do
    // not stop the lines after them from being read.
    row("unknown lines ignored", utf16le("# comment\r\nColour = red\r\n\r\nAltGr = True\r\nTopmost\r\n"),
        "English", origin, true, true);
    row("lone LF", utf16le("Language = German\nStartPosition = 7,8\nAltGr = True\nTopmost = False\n"),
        "German", {7, 8}, true, false);
    row("last line without end", utf16le("AltGr = True\r\nTopmost = False"), "English", origin, true, false);
    // The lone CR stays inside the value, which is then "False\rTopmost = False". That is not
    // "False", so AltGr turns on, and Topmost never gets a line of its own.
    row("lone CR does not end a line", utf16le("AltGr = False\rTopmost = False\r\n"), "English", origin, true,
        true);
    // With no mark the encoding has to be told from the bytes: this row is UTF-16LE, while the
    // later rows without a mark are UTF-8.
    row("no mark is UTF-16LE", utf16le("Language = German\r\nTopmost = False\r\n", false), "German", origin,
        false, false);
    row("UTF-8 with mark", utf8WithMark("Language = German\r\nStartPosition = -1,-2\r\nAltGr = True\r\n"),
        "German", {-1, -2}, true, true);
    row("UTF-8 with mark and lone LF", utf8WithMark("Topmost = False\nLanguage = English\n"), "English",
        origin, false, false);
    // What any editor on Linux writes by hand.
    row("UTF-8 without mark", QByteArray("Language = German\r\nTopmost = False\r\n"), "German", origin, false,
        false);
    row("UTF-8 without mark, lone LF", QByteArray("Language = German\nAltGr = True\n"), "German", origin,
        true, true);
    // If the mark stayed in the text, the key would no longer stand at the start of its line and
    // Topmost would remain true.
    row("mark not part of the first line", utf16le("Topmost = False\r\n"), "English", origin, false, false);
    // The extra byte is half a UTF-16 unit. It must not spoil the complete line before it or raise
    // an error.
    row("odd trailing byte", utf16le("Topmost = False\r\n") + QByteArray("\x41", 1), "English", origin, false,
        false);
}

void TestSettingsFile::reads()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, language);
    QFETCH(QPoint, position);
    QFETCH(bool, altGr);
    QFETCH(bool, topmost);

    FakeProgram fake;
    QVERIFY(makeSettingsFolder(fake));
    const QString path = fake.parts.folders.settingsFile();
    QVERIFY(writeBytes(path, bytes));

    ReadSettings(fake.parts.settings, fake.parts.texts, fake.parts.reporter, path);

    QCOMPARE(fake.parts.texts.InterfaceLanguage, language);
    QCOMPARE(fake.parts.settings.SavedStartPosition, position);
    QCOMPARE(fake.parts.settings.AltGrOption, altGr);
    QCOMPARE(fake.parts.settings.TopmostOption, topmost);
    // Odd values are ignored or replaced silently; no row may open a message box.
    QCOMPARE(fake.boxes.boxes().size(), 0);
}

void TestSettingsFile::initialValuesWithoutFile()
{
    // Nothing is read here. These are the values of a new FakeProgram, which the rows of reads()
    // expect wherever a file leaves a setting alone.
    FakeProgram fake;
    QCOMPARE(fake.parts.texts.InterfaceLanguage, QStringLiteral("English"));
    QCOMPARE(fake.parts.settings.SavedStartPosition, QPoint(0, 0));
    QCOMPARE(fake.parts.settings.AltGrOption, false);
    QCOMPARE(fake.parts.settings.TopmostOption, true);
}

void TestSettingsFile::unreadableFileIsReportedAndChangesNothing()
{
    FakeProgram fake;
    // A folder where the file should be: it exists but cannot be read as a file.
    QVERIFY(QDir(fake.parts.folders.appFolder).mkpath(QStringLiteral("_Settings/Settings.txt")));
    // All four values differ from their defaults, so a failed read that reset any of them would
    // show. German is also the language of the box text expected below.
    fake.parts.texts.InterfaceLanguage = QStringLiteral("German");
    fake.parts.texts.ApplyLanguage();
    fake.parts.settings.SavedStartPosition = QPoint(11, 12);
    fake.parts.settings.AltGrOption = true;
    fake.parts.settings.TopmostOption = false;

    const QString path = fake.parts.folders.settingsFile();
    ReadSettings(fake.parts.settings, fake.parts.texts, fake.parts.reporter, path);

    // The number in the box is the errno value of the failed call, here EISDIR, although the text
    // speaks of a Windows code.
    QCOMPARE(fake.boxes.texts(), QStringList{"Fehler beim Öffnen der Datei. Dateiname: " + path +
                                             ". Windows Fehlercode: " + QString::number(EISDIR)});
    QCOMPARE(fake.boxes.boxes().first().icon, BoxIcon::Warning);
    QCOMPARE(fake.parts.texts.InterfaceLanguage, QStringLiteral("German"));
    QCOMPARE(fake.parts.settings.SavedStartPosition, QPoint(11, 12));
    QCOMPARE(fake.parts.settings.AltGrOption, true);
    QCOMPARE(fake.parts.settings.TopmostOption, false);
    QCOMPARE(fake.parts.reporter.ErrorBoxCount(), 1);

    // A missing file is reported too, not passed over as a first start. The earlier box is still
    // in the list, hence last().
    const QString missing = fake.parts.folders.appFolder + QStringLiteral("/nowhere/Settings.txt");
    ReadSettings(fake.parts.settings, fake.parts.texts, fake.parts.reporter, missing);
    QCOMPARE(fake.boxes.texts().last(), "Fehler beim Öffnen der Datei. Dateiname: " + missing +
                                            ". Windows Fehlercode: " + QString::number(ENOENT));
}

void TestSettingsFile::handWrittenFileKeepsItsOtherLines()
{
    // Written by hand in UTF-8, with notes and a key of a newer version: the program's own
    // values are written in its format, and every other line follows in its order.
    FakeProgram fake;
    QVERIFY(makeSettingsFolder(fake));
    const QString path = fake.parts.folders.settingsFile();
    // The indented Topmost line is not recognised as a setting. It is kept as an unknown line, and
    // the option itself stays on.
    QVERIFY(
        writeBytes(path, QStringLiteral("# Meine Einstellungen für Grüße\nLanguage = German\nAltGr = True\n\n"
                                        "Theme = dark\n  Topmost = False\n")
                             .toUtf8()));
    ReadSettings(fake.parts.settings, fake.parts.texts, fake.parts.reporter, path);
    QCOMPARE(fake.parts.texts.InterfaceLanguage, QStringLiteral("German"));
    QVERIFY(fake.parts.settings.AltGrOption);

    QVERIFY(WriteSettings(fake.parts.settings, fake.parts.texts, fake.parts.reporter, path, QPoint(5, 6)));
    // The four known settings come first in fixed order, then the unknown lines in theirs. The
    // empty line is gone, and the UTF-8 file with lone LF is now UTF-16LE with CR LF. The position
    // is the point passed to WriteSettings, not the saved one.
    QCOMPARE(readBytes(path),
             utf16le("Language = German\r\nStartPosition = 5,6\r\nAltGr = True\r\nTopmost = "
                     "True\r\n# Meine Einstellungen für Grüße\r\nTheme = dark\r\n  Topmost = "
                     "False\r\n"));
    // And so again at the next close: nothing doubles.
    FakeProgram again;
    // A second program loads the file just written. Equal texts show that the kept lines are
    // neither lost nor repeated, and that no known setting has slipped in among them.
    ReadSettings(again.parts.settings, again.parts.texts, again.parts.reporter, path);
    QCOMPARE(SettingsText(again.parts.settings, again.parts.texts, QPoint(5, 6)),
             SettingsText(fake.parts.settings, fake.parts.texts, QPoint(5, 6)));
}

void TestSettingsFile::writesExactBytes()
{
    FakeProgram fake;
    QVERIFY(makeSettingsFolder(fake));
    fake.parts.settings.AltGrOption = false;
    fake.parts.settings.TopmostOption = true;
    fake.parts.reporter.info.InfoListStopped = true; // "Stop LB2" is never saved

    QVERIFY(WriteSettings(fake.parts.settings, fake.parts.texts, fake.parts.reporter,
                          fake.parts.folders.settingsFile(), QPoint(1650, 40)));

    const QByteArray bytes = readBytes(fake.parts.folders.settingsFile());
    QCOMPARE(bytes,
             utf16le("Language = English\r\nStartPosition = 1650,40\r\nAltGr = False\r\nTopmost = True\r\n"));
    QVERIFY(bytes.startsWith("\xFF\xFE"));
    // The length 4 is given because the pattern contains zero bytes, at which a C string would
    // end. Four line ends for four lines means that the last line has one as well.
    QCOMPARE(bytes.count(QByteArray("\x0D\x00\x0A\x00", 4)), 4);
    QVERIFY(bytes.endsWith(QByteArray("\x0D\x00\x0A\x00", 4)));
    QCOMPARE(fake.boxes.boxes().size(), 0);
}

void TestSettingsFile::writesNegativePositionsAndGerman()
{
    FakeProgram fake;
    QVERIFY(makeSettingsFolder(fake));
    fake.parts.texts.InterfaceLanguage = QStringLiteral("German");
    fake.parts.settings.AltGrOption = true;
    fake.parts.settings.TopmostOption = false;

    // The point is written as x,y with its signs and no blank after the comma, the form the
    // reader's negative rows also accept.
    QVERIFY(WriteSettings(fake.parts.settings, fake.parts.texts, fake.parts.reporter,
                          fake.parts.folders.settingsFile(), QPoint(-1920, -5)));

    QCOMPARE(readBytes(fake.parts.folders.settingsFile()),
             utf16le("Language = German\r\nStartPosition = -1920,-5\r\nAltGr = True\r\nTopmost = False\r\n"));
}

void TestSettingsFile::writesTheLanguageAfterAToggle()
{
    FakeProgram fake;
    QVERIFY(makeSettingsFolder(fake));
    fake.parts.texts.ToggleLanguage();
    QVERIFY(WriteSettings(fake.parts.settings, fake.parts.texts, fake.parts.reporter,
                          fake.parts.folders.settingsFile(), QPoint(0, 0)));
    // utf16le() puts the mark in front, so this checks the start of the file as well as its first
    // line.
    QVERIFY(readBytes(fake.parts.folders.settingsFile()).startsWith(utf16le("Language = German\r\n")));
}

void TestSettingsFile::roundTrip_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<bool>("altGr");
    QTest::addColumn<bool>("topmost");
    QTest::newRow("English, on screen") << "English" << QPoint(1650, 40) << false << true;
    QTest::newRow("German, negative") << "German" << QPoint(-300, -2) << true << false;
    // The limits must come back unchanged, so the reader's clamping may not start one number too
    // early.
    QTest::newRow("limits") << "English" << QPoint(IntMin, IntMax) << true << true;
    QTest::newRow("origin, both off") << "German" << QPoint(0, 0) << false << false;
}

void TestSettingsFile::roundTrip()
{
    QFETCH(QString, language);
    QFETCH(QPoint, position);
    QFETCH(bool, altGr);
    QFETCH(bool, topmost);

    FakeProgram writer;
    QVERIFY(makeSettingsFolder(writer));
    writer.parts.texts.InterfaceLanguage = language;
    writer.parts.settings.AltGrOption = altGr;
    writer.parts.settings.TopmostOption = topmost;
    QVERIFY(WriteSettings(writer.parts.settings, writer.parts.texts, writer.parts.reporter,
                          writer.parts.folders.settingsFile(), position));

    // A separate program reads the file, so matching values cannot be left over from the writer.
    // Both options start out reversed, which makes a line that was not read show up as a mismatch.
    FakeProgram reader;
    reader.parts.settings.AltGrOption = !altGr;
    reader.parts.settings.TopmostOption = !topmost;
    ReadSettings(reader.parts.settings, reader.parts.texts, reader.parts.reporter,
                 writer.parts.folders.settingsFile());
    QCOMPARE(reader.parts.texts.InterfaceLanguage, language);
    QCOMPARE(reader.parts.settings.SavedStartPosition, position);
    QCOMPARE(reader.parts.settings.AltGrOption, altGr);
    QCOMPARE(reader.parts.settings.TopmostOption, topmost);
    QCOMPARE(reader.boxes.boxes().size(), 0);
}

void TestSettingsFile::writeWithoutFolderIsReported()
{
    FakeProgram fake; // no _Settings folder
    // The writer returns false and reports the error instead of creating the folder. The checks
    // below make sure that it leaves neither a file nor a folder behind.
    QVERIFY(!WriteSettings(fake.parts.settings, fake.parts.texts, fake.parts.reporter,
                           fake.parts.folders.settingsFile(), QPoint(1, 2)));
    const QString path = fake.parts.folders.settingsFile();
    QCOMPARE(fake.boxes.texts(), QStringList{"Error in file opening. File name: " + path +
                                             ". Windows error code: " + QString::number(ENOENT)});
    QVERIFY(!QFile::exists(path));
    QCOMPARE(QDir(fake.parts.folders.appFolder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList());
}

void TestSettingsFile::failedWriteLeavesTheOldFile()
{
    FakeProgram fake;
    QVERIFY(makeSettingsFolder(fake));
    const QString path = fake.parts.folders.settingsFile();
    const QByteArray old = utf16le("Language = German\r\nStartPosition = 3,4\r\n");
    QVERIFY(writeBytes(path, old));
    // Block the new file that the safe replacement writes beside the old one.
    const QString blocker = QFileInfo(path).fileName() + QStringLiteral(".new~");
    // The blocker is a folder named Settings.txt.new~, so it cannot be opened for writing. The
    // folder inside it keeps it from being removed as an empty one.
    QVERIFY(QDir(QFileInfo(path).path()).mkpath(blocker + QStringLiteral("/inside")));

    QVERIFY(!WriteSettings(fake.parts.settings, fake.parts.texts, fake.parts.reporter,
                           fake.parts.folders.settingsFile(), QPoint(100, 200)));

    // The old bytes must be intact, since the new text goes to the side file first. The box names
    // the settings file itself, not the side file that failed.
    QCOMPARE(readBytes(path), old);
    QCOMPARE(fake.boxes.texts(), QStringList{"Error in file opening. File name: " + path +
                                             ". Windows error code: " + QString::number(EISDIR)});
    QCOMPARE(fake.parts.reporter.ErrorBoxCount(), 1);
}

void TestSettingsFile::wholeTextFileEncodesEveryLineFeed()
{
    FakeProgram fake;
    const QString path = fake.parts.folders.appFolder + QStringLiteral("/whole.txt");
    // Each LF becomes CR LF whatever stands before it, so an existing \r\n turns into \r\r\n.
    // Nothing is added after the last character, so callers must supply the final line end.
    QVERIFY(WriteWholeTextFile(fake.parts.reporter, path, QStringLiteral("ä\n\nb\r\nc")));
    QCOMPARE(readBytes(path), utf16le(QStringLiteral("ä\r\n\r\nb\r\r\nc")));
}

void TestSettingsFile::readsDelays_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("altGrTicks");
    QTest::addColumn<int>("windowTicks");
    // Delays are written in seconds and held in ticks of half a second, so the defaults of 99 and
    // 50 ticks are 49.5 and 25 seconds.
    QTest::newRow("none: the defaults") << "Language = English\n" << 99 << 50;
    QTest::newRow("whole seconds") << "AltGrDelay = 2\nWindowEntryDelay = 3\n" << 4 << 6;
    QTest::newRow("half seconds") << "AltGrDelay = 1.5\nWindowEntryDelay = 0.5\n" << 3 << 1;
    // 1.1 seconds are 2.2 ticks and become 3; 0.2 seconds are 0.4 ticks and become 1. Rounding up
    // keeps a delay from being shorter than asked for.
    QTest::newRow("rounded up to whole ticks") << "AltGrDelay = 1.1\nWindowEntryDelay = 0.2\n" << 3 << 1;
    // Zero is valid and raised to the minimum of one tick, whereas a negative value is ignored and
    // leaves the default.
    QTest::newRow("zero is one tick") << "AltGrDelay = 0\n" << 1 << 50;
    QTest::newRow("blanks around the value") << "AltGrDelay = \t 2 \n" << 4 << 50;
    QTest::newRow("after the four standard lines")
        << "Language = German\nStartPosition = 1,2\nAltGr = True\nTopmost = False\nAltGrDelay = 10\n"
        << 20 << 50;
    QTest::newRow("the last line wins") << "AltGrDelay = 2\nAltGrDelay = 3\n" << 6 << 50;
    QTest::newRow("negative: ignored") << "AltGrDelay = -2\n" << 99 << 50;
    // The whole value must be a number: "2s" is ignored, unlike a start position, where 12px
    // counts as 12.
    QTest::newRow("not a number: ignored") << "AltGrDelay = soon\nWindowEntryDelay = 2s\n" << 99 << 50;
    QTest::newRow("decimal comma: ignored") << "AltGrDelay = 1,5\n" << 99 << 50;
    QTest::newRow("empty: ignored") << "WindowEntryDelay = \n" << 99 << 50;
    // Number parsers often accept nan and inf, so they need rejecting on their own; neither can be
    // turned into a tick count.
    QTest::newRow("not a number at all: ignored") << "AltGrDelay = nan\nWindowEntryDelay = inf\n" << 99 << 50;
    // The exponent form is accepted and the result capped at one day: 24 * 60 * 60 seconds * 2
    // ticks = 172800.
    QTest::newRow("longer than a day: a day") << "AltGrDelay = 1e12\n" << 172800 << 50;
    QTest::newRow("indented key: ignored") << " AltGrDelay = 2\n" << 99 << 50;
}

void TestSettingsFile::readsDelays()
{
    QFETCH(QString, text);
    QFETCH(int, altGrTicks);
    QFETCH(int, windowTicks);
    FakeProgram fake;
    QVERIFY(makeSettingsFolder(fake));
    const QString path = fake.parts.folders.settingsFile();
    QVERIFY(writeBytes(path, utf16le(text)));
    ReadSettings(fake.parts.settings, fake.parts.texts, fake.parts.reporter, path);
    QCOMPARE(fake.parts.settings.AltGrDelayTicks, altGrTicks);
    QCOMPARE(fake.parts.settings.WindowEntryDelayTicks, windowTicks);
    QVERIFY(fake.boxes.boxes().isEmpty());
}

void TestSettingsFile::writesDelaysOnlyWhenChanged_data()
{
    QTest::addColumn<int>("altGrTicks");
    QTest::addColumn<int>("windowTicks");
    QTest::addColumn<QString>("extraLines");
    // A delay at its default adds no line, so files of users who never changed one keep just the
    // four standard lines.
    QTest::newRow("defaults: the four lines alone") << 99 << 50 << "";
    QTest::newRow("AltGr delay changed") << 4 << 50 << "AltGrDelay = 2\r\n";
    QTest::newRow("window delay changed") << 99 << 3 << "WindowEntryDelay = 1.5\r\n";
    // Ticks are halved to get seconds: 1 gives 0.5 and 172800 gives 86400, with no decimals on
    // whole numbers.
    QTest::newRow("both changed") << 1 << 172800 << "AltGrDelay = 0.5\r\nWindowEntryDelay = 86400\r\n";
}

void TestSettingsFile::writesDelaysOnlyWhenChanged()
{
    QFETCH(int, altGrTicks);
    QFETCH(int, windowTicks);
    QFETCH(QString, extraLines);
    FakeProgram writer;
    QVERIFY(makeSettingsFolder(writer));
    writer.parts.settings.AltGrDelayTicks = altGrTicks;
    writer.parts.settings.WindowEntryDelayTicks = windowTicks;
    QVERIFY(WriteSettings(writer.parts.settings, writer.parts.texts, writer.parts.reporter,
                          writer.parts.folders.settingsFile(), QPoint(1650, 40)));
    QCOMPARE(readBytes(writer.parts.folders.settingsFile()),
             utf16le("Language = English\r\nStartPosition = 1650,40\r\nAltGr = False\r\nTopmost = True\r\n" +
                     extraLines));

    // Reading the file back must give the same ticks. For the row without extra lines this holds
    // because the reader falls back to the same defaults.
    FakeProgram reader;
    ReadSettings(reader.parts.settings, reader.parts.texts, reader.parts.reporter,
                 writer.parts.folders.settingsFile());
    QCOMPARE(reader.parts.settings.AltGrDelayTicks, altGrTicks);
    QCOMPARE(reader.parts.settings.WindowEntryDelayTicks, windowTicks);
}

void TestSettingsFile::restoreClipboardOnlyWhenTrue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("on");
    QTest::newRow("missing: off") << "Language = English\n" << false;
    QTest::newRow("True") << "RestoreClipboard = True\n" << true;
    QTest::newRow("blanks around True") << "RestoreClipboard = \tTrue \n" << true;
    // This option needs the exact word "True", the reverse of AltGr and Topmost, where anything
    // but "False" means on.
    QTest::newRow("anything else: off") << "RestoreClipboard = true\n" << false;
    QTest::newRow("the last line wins") << "RestoreClipboard = True\nRestoreClipboard = False\n" << false;
}

void TestSettingsFile::restoreClipboardOnlyWhenTrue()
{
    QFETCH(QString, text);
    QFETCH(bool, on);
    FakeProgram fake;
    QVERIFY(makeSettingsFolder(fake));
    const QString path = fake.parts.folders.settingsFile();
    QVERIFY(writeBytes(path, utf16le(text)));
    ReadSettings(fake.parts.settings, fake.parts.texts, fake.parts.reporter, path);
    QCOMPARE(fake.parts.settings.RestoreClipboard, on);
    // A recognised key must not be kept among the unknown lines as well, or the next save would
    // write it twice, or write it even when the option is off.
    QVERIFY(fake.parts.settings.OtherLines.isEmpty());
    // Written back as read: a line of its own when on, none when off.
    QVERIFY(WriteSettings(fake.parts.settings, fake.parts.texts, fake.parts.reporter, path, QPoint(0, 0)));
    QCOMPARE(readBytes(path).contains(utf16le("RestoreClipboard = True\r\n").mid(2)), on); // no mark
}

// Creates an application object without a GUI, so the tests run with no display. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSettingsFile)
#include "test_settings_file.moc"
