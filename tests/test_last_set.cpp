// The set used last: its settings line, the check of the kept name, and the start that opens it
// or falls back to the default set.
#include "program/fake/FakeProgram.h"
#include "settings/Settings.h"
#include "snippets/LastSet.h"
#include "snippets/SnippetFile.h"

#include <QtTest>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

// Writes a set with slot 01 alone. A failing QVERIFY leaves just this helper: the test is marked
// as failed, but its caller runs on.
void writeSet(const QString& path, const QString& firstSnippet)
{
    QVERIFY(writeUnicodeTextFile(path, QStringLiteral("#01: ") + firstSnippet + QStringLiteral("\n")).ok);
}

int linesStartingWith(const QStringList& lines, const QString& start)
{
    int count = 0;
    for (const QString& line : lines)
        count += line.startsWith(start) ? 1 : 0;
    return count;
}

} // namespace

class TestLastSet : public QObject {
    Q_OBJECT
private slots:
    void settingsLinesRoundTrip();
    void defaultValuesKeepTheFourLines();
    void keptNameIsChecked_data();
    void keptNameIsChecked();
    void activeSetIsKeptByItsName();
    void startOpensTheLastSetOrFallsBack_data();
    void startOpensTheLastSetOrFallsBack();
};

// Goes from settings to text, through a file to a second Settings, and back to text, so a line
// that is written but not read, or the reverse, shows up as a difference.
void TestLastSet::settingsLinesRoundTrip()
{
    Settings written;
    // This value and KeepInTray below are the opposites of the defaults, so reading them back
    // proves that they came from the file.
    written.ReopenLastSet = false;
    written.LastSet = QStringLiteral("Work notes.txt");
    written.KeepInTray = true;
    written.OtherLines = {QStringLiteral("MyNote = kept")};
    TextTables texts;
    // The window position is passed separately from the settings. Lines under OtherLines come last
    // and must survive unchanged.
    const QString text = SettingsText(written, texts, QPoint(3, 4));
    QCOMPARE(text, QStringLiteral("Language = English\nStartPosition = 3,4\nAltGr = False\nTopmost = True\n"
                                  "ReopenLastSet = False\nLastSet = Work notes.txt\nKeepInTray = True\n"
                                  "MyNote = kept\n"));

    FakeProgram fake;
    QVERIFY(QDir(fake.dir.path()).mkpath(QStringLiteral("_Settings")));
    const QString path = fake.parts.folders.settingsFile();
    QVERIFY(writeUnicodeTextFile(path, text).ok);
    Settings read;
    ReadSettings(read, fake.parts.texts, fake.parts.reporter, path);
    QCOMPARE(read.ReopenLastSet, false);
    QCOMPARE(read.LastSet, QStringLiteral("Work notes.txt"));
    QCOMPARE(read.KeepInTray, true);
    QCOMPARE(read.OtherLines, QStringList{QStringLiteral("MyNote = kept")});
    QCOMPARE(SettingsText(read, texts, QPoint(3, 4)), text);
}

// Counts line feeds: four remain of the eight in the round trip above, so options at their
// defaults, an empty LastSet and absent other lines add nothing to the file.
void TestLastSet::defaultValuesKeepTheFourLines()
{
    const Settings defaults;
    QVERIFY(defaults.ReopenLastSet);
    QVERIFY(!defaults.KeepInTray);
    TextTables texts;
    QCOMPARE(SettingsText(defaults, texts, QPoint(0, 0)).count(QLatin1Char('\n')), 4);
}

void TestLastSet::keptNameIsChecked_data()
{
    QTest::addColumn<QString>("kept");
    // An empty result means that the name was refused.
    QTest::addColumn<QString>("checked");
    const QString work = QStringLiteral("Work.txt");
    QTest::newRow("a found set") << work << work;
    QTest::newRow("a name with blanks") << QStringLiteral("My set.txt") << QStringLiteral("My set.txt");
    QTest::newRow("not found") << QStringLiteral("Gone.txt") << QString();
    // The last part of this path is the name of a found set, so a check that first cut off the
    // folder would wrongly accept it.
    QTest::newRow("up a folder") << QStringLiteral("../Work.txt") << QString();
    // The backslash form must be refused on all platforms, though just Windows treats it as a
    // separator.
    QTest::newRow("up a folder, Windows") << QStringLiteral("..\\Work.txt") << QString();
    QTest::newRow("parent alone") << QStringLiteral("..") << QString();
    QTest::newRow("absolute") << QStringLiteral("/tmp/Work.txt") << QString();
    // On Windows this means Work.txt in the current folder of drive C, so a name can leave the
    // folder without containing any slash.
    QTest::newRow("drive") << QStringLiteral("C:Work.txt") << QString();
    QTest::newRow("drive path") << QStringLiteral("C:\\Sets\\Work.txt") << QString();
    QTest::newRow("sub-folder") << QStringLiteral("old/Work.txt") << QString();
    QTest::newRow("empty") << QString() << QString();
    // Such a name would spread over two lines of the settings file.
    QTest::newRow("line break") << QStringLiteral("Work.txt\nx") << QString();
}

void TestLastSet::keptNameIsChecked()
{
    QFETCH(QString, kept);
    QFETCH(QString, checked);
    // "old" is in the list so that "old/Work.txt" is made up of two listed names and must still be
    // refused as a whole.
    const QStringList found = {QStringLiteral("+Default.txt"), QStringLiteral("Work.txt"),
                               QStringLiteral("My set.txt"), QStringLiteral("old")};
    QCOMPARE(CheckedLastSetName(kept, found), checked);
}

// The reverse of CheckedLastSetName: a full path becomes the bare name to keep, or an empty string
// when there is nothing to keep.
void TestLastSet::activeSetIsKeptByItsName()
{
    AppFolders folders{QStringLiteral("/home/u/Quillbox")};
    QCOMPARE(LastSetNameFor(folders.snippetFolder() + QStringLiteral("Work.txt"), folders),
             QStringLiteral("Work.txt"));
    // The default set needs no kept name, because a start without one opens it anyway.
    QCOMPARE(LastSetNameFor(folders.defaultSnippetFile(), folders), QString());
    // The file name matches the first case, but the file lies one folder higher: the folder
    // decides, not the name.
    QCOMPARE(LastSetNameFor(QStringLiteral("/home/u/Work.txt"), folders), QString());
    QCOMPARE(LastSetNameFor(QString(), folders), QString());
}

void TestLastSet::startOpensTheLastSetOrFallsBack_data()
{
    QTest::addColumn<QString>("settingsLines");
    QTest::addColumn<QStringList>("sets");
    QTest::addColumn<QString>("opened");
    // The number of notices about a set that could not be opened. A plain name that fails gives
    // one; a refused path or no name gives none.
    QTest::addColumn<int>("fallbackLines");
    const QStringList both = {QStringLiteral("+Default.txt"), QStringLiteral("Work.txt")};
    QTest::newRow("kept set opens") << "LastSet = Work.txt\n" << both << "Work.txt" << 0;
    QTest::newRow("option off") << "ReopenLastSet = False\nLastSet = Work.txt\n" << both << "+Default.txt" << 0;
    QTest::newRow("none kept") << "" << both << "+Default.txt" << 0;
    QTest::newRow("missing set") << "LastSet = Gone.txt\n" << both << "+Default.txt" << 1;
    // The test body really creates outside.txt, so this row shows that the path is refused, not
    // that the file is missing.
    QTest::newRow("outside the folder is ignored") << "LastSet = ../outside.txt\n" << both << "+Default.txt" << 0;
    QTest::newRow("absolute is ignored") << "LastSet = /etc/hostname\n" << both << "+Default.txt" << 0;
    // With no sets on disk the default one is created, yet the kept Work.txt is still missed,
    // hence one notice.
    QTest::newRow("first start makes the default set")
        << "LastSet = Work.txt\n" << QStringList() << "+Default.txt" << 1;
#ifndef _WIN32
    if (::geteuid() != 0) // root reads any file
        QTest::newRow("unreadable set") << "LastSet = Locked.txt\n"
                                        << QStringList{QStringLiteral("+Default.txt"), QStringLiteral("Locked.txt")}
                                        << "+Default.txt" << 1;
#endif
}

void TestLastSet::startOpensTheLastSetOrFallsBack()
{
    QFETCH(QString, settingsLines);
    QFETCH(QStringList, sets);
    QFETCH(QString, opened);
    QFETCH(int, fallbackLines);

    FakeProgram fake;
    const QDir app(fake.dir.path());
    QVERIFY(app.mkpath(QStringLiteral("_Settings")) && app.mkpath(QStringLiteral("_SnippetFiles")));
    // Slot 1 of each set names its own file, so the slot's text later proves whose contents were
    // loaded, not just which path is active.
    for (const QString& name : sets)
        writeSet(fake.parts.folders.snippetFolder() + name, QStringLiteral("first of ") + name);
    writeSet(app.filePath(QStringLiteral("outside.txt")), QStringLiteral("not a set of ours"));
    // Empty permissions take reading away from the owner too, so the file is listed in the folder
    // but cannot be opened.
    if (sets.contains(QStringLiteral("Locked.txt")))
        QVERIFY(QFile::setPermissions(fake.parts.folders.snippetFolder() + QStringLiteral("Locked.txt"), {}));
    // The language is fixed because the notices are compared below with English text.
    QVERIFY(writeUnicodeTextFile(fake.parts.folders.settingsFile(),
                                 QStringLiteral("Language = English\n") + settingsLines)
                .ok);

    fake.parts.files.StartUpFiles(fake.parts.settings, fake.parts.texts);

    QCOMPARE(QFileInfo(fake.parts.snippets.ActiveFilePath).fileName(), opened);
    // The sample text is expected just when no set existed and the default was created. In the
    // "missing set" row the default was there already, so slot 1 must read "first of
    // +Default.txt".
    QCOMPARE(fake.parts.snippets.slot(1),
             opened == QLatin1String("+Default.txt") && sets.isEmpty() ? SampleSnippet()
                                                                       : QStringLiteral("first of ") + opened);
    const QStringList& info = fake.parts.reporter.info.lines();
    QCOMPARE(linesStartingWith(info, QStringLiteral("The set ")), fallbackLines);
    // The notice must also name the set opened in its place, in exactly one line; on failure all
    // info lines are printed.
    if (fallbackLines == 1)
        QVERIFY2(info.filter(QStringLiteral("+Default.txt was opened instead")).size() == 1,
                 qPrintable(info.join(QLatin1Char('\n'))));
    // Falling back is reported in the info lines alone and asks the user nothing.
    QVERIFY(fake.boxes.boxes().isEmpty());
}

QTEST_GUILESS_MAIN(TestLastSet)
#include "test_last_set.moc"
