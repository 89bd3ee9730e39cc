// The user guides, the README and the manual page say what the program does: a few of their
// statements are checked against the program itself.
#include "program/fake/FakeProgram.h"
#include "settings/Settings.h"
#include "snippets/SnippetFile.h"
#include "snippets/SnippetSet.h"
#include "texts/TextTables.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

// Gives an empty text when the file cannot be opened, so a check for wanted wording then fails
// instead of crashing.
QString sourceFile(const QString& relative)
{
    // The build has to define QUILLBOX_SOURCE_DIR as a string literal, since it is joined to the
    // slash at compile time.
    QFile f(QStringLiteral(QUILLBOX_SOURCE_DIR "/") + relative);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// Opens without text mode, so the bytes reach the disk unchanged on every platform. The result is
// true only if all of them were written, and the file is closed on return, ready for the program
// to read.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The keys the program writes when every setting differs from its default: all it knows.
QStringList programSettingsKeys()
{
    // A setting that is written only when it differs from its default has to be changed here too,
    // or its key is missing from the list the documents are compared with.
    Settings settings;
    settings.AltGrDelayTicks = 3;
    settings.WindowEntryDelayTicks = 5;
    settings.PastePermissionToken = QStringLiteral("token");
    settings.RestoreClipboard = true;
    settings.ReopenLastSet = false;
    settings.LastSet = QStringLiteral("Work.txt");
    settings.KeepInTray = true;
    TextTables texts;
    QStringList keys;
    // Takes what stands before the first " = ", so "Topmost = False" gives "Topmost". The empty
    // piece after a final line break is skipped.
    for (const QString& line : SettingsText(settings, texts, QPoint(10, 20)).split(QLatin1Char('\n'))) {
        if (!line.isEmpty())
            keys << line.section(QStringLiteral(" = "), 0, 0);
    }
    // Sorted like the lists from the documents, so their order does not matter. Duplicates stay
    // in, so a key documented twice fails the comparison.
    keys.sort();
    return keys;
}

// The keys of the settings table in a guide: the rows "| `Key` | ..." of its settings section.
QStringList guideSettingsKeys(const QString& guide, const QString& sectionHeading)
{
    const qsizetype start = guide.indexOf(sectionHeading);
    // The section ends at the next second-level heading, which keeps tables of later sections out.
    const qsizetype end = guide.indexOf(QStringLiteral("\n## "), start + 1);
    const QString section = guide.mid(start, end - start);
    QStringList keys;
    // The multiline option lets ^ match at each line and not just at the start of the section. The
    // header and separator rows have no backquoted word in their first cell and drop out. A first
    // cell with anything besides one key is not matched either.
    static const QRegularExpression row(QStringLiteral("^\\| `(\\w+)` \\|"),
                                        QRegularExpression::MultilineOption);
    for (auto it = row.globalMatch(section); it.hasNext();)
        keys << it.next().captured(1);
    keys.sort();
    return keys;
}

// The keys the manual page names in its entry for the settings file.
QStringList manualSettingsKeys(const QString& manual)
{
    const qsizetype start = manual.indexOf(QStringLiteral("/_Settings/Settings.txt"));
    // The entry ends where the next .TP macro begins a new one.
    const qsizetype end = manual.indexOf(QStringLiteral("\n.TP"), start);
    const QString entry = manual.mid(start, end - start);
    QStringList keys;
    // Matches the troff markup for one bold word: \fBTopmost\fR gives "Topmost". Every single bold
    // word in this entry counts as a key, so other words there must not be set in bold.
    static const QRegularExpression bold(QStringLiteral("\\\\fB(\\w+)\\\\fR"));
    for (auto it = bold.globalMatch(entry); it.hasNext();)
        keys << it.next().captured(1);
    keys.sort();
    return keys;
}

// The cells of a guide's table row that begins with the given first cell.
QStringList rowCells(const QString& guide, const QString& firstCell)
{
    // The line break and the closing bar tie the match to a whole first cell, so a longer cell
    // that merely begins with the same word is not taken.
    const qsizetype start = guide.indexOf(QStringLiteral("\n| ") + firstCell + QStringLiteral(" |"));
    if (start < 0)
        return {};
    // Start is the line break before the row. With breaks at 100 and 140 this takes the 39
    // characters from 101 to 139.
    const QString line = guide.mid(start + 1, guide.indexOf(QLatin1Char('\n'), start + 1) - start - 1);
    QStringList cells;
    // Splitting "| English | A | B |" gives an empty piece, the label, A, B and another empty
    // piece. The first two are dropped by position, the last one by the test for emptiness.
    for (const QString& cell : line.split(QLatin1Char('|')).mid(2))
        if (!cell.trimmed().isEmpty())
            cells << cell.trimmed();
    cells.sort();
    return cells;
}

// Takes the list by value, so the program's own tables are not reordered.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

// Wording is checked both ways where it matters: a sentence that agrees with the program has to be
// there, and one that contradicts it must not be.
class TestUserDocs : public QObject {
    Q_OBJECT
private slots:
    void settingsKeysAreThoseTheProgramKnows_data();
    void settingsKeysAreThoseTheProgramKnows();
    void unknownSettingsLinesAreKept();
    void utf8NeedsNoMark();
    void buttonCaptionsAreTheProgramsOwn();
    void aLoadedSetIsReadAgainAndEnterClosesNothing();
};

void TestUserDocs::settingsKeysAreThoseTheProgramKnows_data()
{
    QTest::addColumn<QStringList>("documented");
    // The headings carry their section number, so renumbering a guide's sections means changing
    // them here as well.
    QTest::newRow("Help.md") << guideSettingsKeys(sourceFile(QStringLiteral("docs/help/Help.md")),
                                                  QStringLiteral("## 11. The settings file"));
    QTest::newRow("Hilfe.md") << guideSettingsKeys(sourceFile(QStringLiteral("docs/help/Hilfe.md")),
                                                   QStringLiteral("## 11. Die Einstellungsdatei"));
    QTest::newRow("manual page") << manualSettingsKeys(sourceFile(QStringLiteral("resources/quillbox.1.in")));
}

void TestUserDocs::settingsKeysAreThoseTheProgramKnows()
{
    QFETCH(QStringList, documented);
    QCOMPARE(documented, programSettingsKeys());
    // And the program reads each of them as its own: none is left over as an unknown line.
    FakeProgram f;
    const QString path = f.dir.filePath(QStringLiteral("Settings.txt"));
    QString text;
    // The value 1 need not suit each setting; the check asks only whether the key is recognised.
    for (const QString& key : documented)
        text += key + QStringLiteral(" = 1\n");
    QVERIFY(writeBytes(path, text.toUtf8()));
    Settings settings;
    ReadSettings(settings, f.parts.texts, f.parts.reporter, path);
    QCOMPARE(settings.OtherLines, QStringList());
}

void TestUserDocs::unknownSettingsLinesAreKept()
{
    FakeProgram f;
    const QString path = f.dir.filePath(QStringLiteral("Settings.txt"));
    // The unknown line stands between two known ones, so keeping it cannot depend on its being
    // first or last.
    QVERIFY(writeBytes(path, "Language = German\nMyNote = call Alex\nTopmost = False\n"));
    Settings settings;
    ReadSettings(settings, f.parts.texts, f.parts.reporter, path);
    // The line breaks on both sides demand the whole line, unchanged, with another line before it.
    QVERIFY(
        SettingsText(settings, f.parts.texts, QPoint()).contains(QStringLiteral("\nMyNote = call Alex\n")));

    const QString help = sourceFile(QStringLiteral("docs/help/Help.md"));
    QVERIFY(help.contains(QStringLiteral("Lines Quillbox does not know are kept")));
    QVERIFY(!help.contains(QStringLiteral("does not know are ignored")));
    const QString hilfe = sourceFile(QStringLiteral("docs/help/Hilfe.md"));
    QVERIFY(hilfe.contains(QStringLiteral("Unbekannte Zeilen werden behalten")));
    QVERIFY(!hilfe.contains(QStringLiteral("Unbekannte Zeilen werden übergangen")));
    // The search heeds case: the README has this phrase in the middle of a sentence, hence the
    // small l.
    QVERIFY(sourceFile(QStringLiteral("README.md"))
                .contains(QStringLiteral("lines Quillbox does not know are kept")));
    QVERIFY(sourceFile(QStringLiteral("resources/quillbox.1.in"))
                .contains(QStringLiteral("Lines Quillbox does not know are kept")));
}

void TestUserDocs::utf8NeedsNoMark()
{
    FakeProgram f;
    const QString path = f.dir.filePath(QStringLiteral("Mine.txt"));
    // toUtf8 writes no byte-order mark, and the umlauts would come out garbled if the file were
    // read in a one-byte encoding.
    QVERIFY(writeBytes(path, QStringLiteral("#01: Grüße aus Köln\n#02: Straße\n").toUtf8()));
    SnippetSet set;
    int found = 0;
    QVERIFY(ReadSnippetFileQuietly(set, path, found).ok);
    QCOMPARE(set.slot(1), QStringLiteral("Grüße aus Köln"));
    QCOMPARE(set.slot(2), QStringLiteral("Straße"));

    // So no guide asks for a mark on UTF-8.
    for (const QString& file : {QStringLiteral("docs/help/Help.md"), QStringLiteral("README.md")}) {
        const QString text = sourceFile(file);
        // The loop covers two files, so the message names the one that failed.
        QVERIFY2(!text.contains(QStringLiteral("UTF-8 with a byte-order mark")), qPrintable(file));
        QVERIFY2(!text.contains(QStringLiteral("UTF-8 with its byte-order mark")), qPrintable(file));
    }
    QVERIFY(!sourceFile(QStringLiteral("docs/help/Hilfe.md"))
                 .contains(QStringLiteral("UTF-8 mit Byte-Order-Mark")));
}

void TestUserDocs::buttonCaptionsAreTheProgramsOwn()
{
    const QString help = sourceFile(QStringLiteral("docs/help/Help.md"));
    const QString hilfe = sourceFile(QStringLiteral("docs/help/Hilfe.md"));
    // Sorting both sides leaves the guides free to order the captions, but each caption has to
    // appear exactly as the program shows it.
    const QStringList english = sorted(EnglishTables().CaptionTable);
    const QStringList german = sorted(GermanTables().CaptionTable);
    // Each guide lists the captions of both languages, whichever language it is written in.
    QCOMPARE(rowCells(help, QStringLiteral("English")), english);
    QCOMPARE(rowCells(help, QStringLiteral("German")), german);
    QCOMPARE(rowCells(hilfe, QStringLiteral("Englisch")), english);
    QCOMPARE(rowCells(hilfe, QStringLiteral("Deutsch")), german);
    // The German guide names the German window's labels.
    for (const Lbl label : {Lbl::MoveLabel, Lbl::PasteLabel}) {
        // The enum value is the index into the label table.
        QString name = GermanTables().LabelTable.at(int(label));
        name.chop(1); // the colon
        QVERIFY2(hilfe.contains(QStringLiteral("Feld ") + name), qPrintable(name));
    }
    QVERIFY(hilfe.contains(QStringLiteral("**") + GermanTables().LabelTable.at(int(Lbl::StopInfoBox)) +
                           QStringLiteral("**")));
    QVERIFY(!hilfe.contains(QStringLiteral("Feld Move")));
}

// Looks only at the wording of the documents; the program's behaviour is not exercised here.
void TestUserDocs::aLoadedSetIsReadAgainAndEnterClosesNothing()
{
    const QString help = sourceFile(QStringLiteral("docs/help/Help.md"));
    const QString hilfe = sourceFile(QStringLiteral("docs/help/Hilfe.md"));
    // The active set's file is followed (the outside-edit tests hold the program to it).
    QVERIFY(!help.contains(QStringLiteral("only reads a file when it loads it")));
    QVERIFY(help.contains(QStringLiteral("reads the file again by itself")));
    QVERIFY(!hilfe.contains(QStringLiteral("liest eine Datei nur, wenn es sie lädt")));
    QVERIFY(hilfe.contains(QStringLiteral("von selbst neu ein")));
    QVERIFY(sourceFile(QStringLiteral("README.md")).contains(QStringLiteral("the set is read again")));
    // Enter never closes the window (the dialog tests hold the program to it).
    QVERIFY(!help.contains(QStringLiteral("with Enter in the lists or fields")));
    QVERIFY(help.contains(QStringLiteral("Enter never closes it")));
    QVERIFY(!hilfe.contains(QStringLiteral("mit der Eingabetaste in den Listen oder Feldern")));
    QVERIFY(hilfe.contains(QStringLiteral("Die Eingabetaste schließt es nie")));
}

// No test opens a window, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestUserDocs)
#include "test_user_docs.moc"
