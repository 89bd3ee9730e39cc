/*
 * Checks the commands box: which entries it is filled with in English and German, and what
 * RunSelectedCommand does with the text of a picked entry. Most tests start a FakeProgram with two
 * snippet files, pass one entry's text to RunSelectedCommand, and compare the fake desktop's
 * opened paths, the info lines and the message boxes with what they were before. Failures to open
 * are simulated by giving the fake desktop a ShellExecute code, either as its immediate answer or
 * through failLater once the handler seemed to start. Several tests pick entries by index, so they
 * depend on the order that fillInBothLanguages fixes.
 */
#include "program/fake/FakeProgram.h"
#include "window/CommandsBox.h"
#include "snippet_test_support.h"
#include "snippets/SnippetFiles.h"

#include <QtTest>

namespace {

// Has to equal the box's separator entry exactly, 100 dashes; the line of 300 dashes that a reread
// writes to the info list is a different one.
const QString Separator(100, QLatin1Char('-'));

// A started program with the files "+Default.txt" and "my set.txt" in its snippet folder.
void startWithFiles(FakeProgram& f, bool german)
{
    QVERIFY(QDir().mkpath(snippetFolder(f)));
    QVERIFY(writeBytes(snippetFolder(f) + QStringLiteral("+Default.txt"), snippetFileFixture({"default"})));
    QVERIFY(writeBytes(snippetFolder(f) + QStringLiteral("my set.txt"), snippetFileFixture({"mine", "two"})));
    // The files must be on disk before this, because the box gets its load entries from the names
    // found at the start.
    StartUp(f.parts);
    if (german) {
        f.parts.texts.ToggleLanguage();
        // The box is filled again after the switch so that its entries are German; the tests pass
        // these entries back as commands, and they are matched in the current language.
        f.parts.commands.FillCommandsBox();
    }
    // Starts each test with an unmodified set, so that loading another file does not first ask
    // about changes.
    f.parts.snippets.SnippetsModified = false;
}

// The box's entry that the user picks: the one holding the given text.
QString entryWith(const FakeProgram& f, const QString& text)
{
    // Gives the first match in box order, or an empty string when nothing matches.
    // RunSelectedCommand ignores an empty string, so a caller should check the result before using
    // it.
    for (const QString& entry : f.commands.entries) {
        if (entry.contains(text))
            return entry;
    }
    return QString();
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data supplies the rows, and
// the slot of the same name without that ending runs once for each row.
class TestCommandsBox : public QObject {
    Q_OBJECT
private slots:
    void fillInBothLanguages_data();
    void fillInBothLanguages();
    void opensPaths_data();
    void opensPaths();
    void failedOpenWritesInfoLine_data();
    void failedOpenWritesInfoLine();
    void handlerFailingLaterWritesInfoLine_data();
    void handlerFailingLaterWritesInfoLine();
    void guideWithoutPdfViewer_data();
    void guideWithoutPdfViewer();
    void separatorOnlyTellsTheUser_data();
    void separatorOnlyTellsTheUser();
    void rereadThroughTheBox();
    void loadThroughTheBox_data();
    void loadThroughTheBox();
    void otherTextsDoNothing_data();
    void otherTextsDoNothing();
    void errorTexts_data();
    void errorTexts();
};

void TestCommandsBox::fillInBothLanguages_data()
{
    QTest::addColumn<bool>("german");
    QTest::addColumn<QStringList>("expected");
    // The positions matter to other tests: 0 and 1 are the documents, 2 and 8 the separators, 3 to
    // 7 the folders, 9 the reread, and the load entries start at 10. Adding or moving an entry
    // means changing the numbers there too.
    QTest::newRow("English") << false
                             << QStringList{"Open Help.pdf",
                                            "Open Hilfe.pdf",
                                            Separator,
                                            "Open Application Directory in File Explorer",
                                            "Open _Help Sub-Directory in File Explorer",
                                            "Open _Settings Sub-Directory in File Explorer",
                                            "Open _SnippetFiles Sub-Directory in File Explorer",
                                            "Open _UserFiles Sub-Directory in File Explorer",
                                            Separator,
                                            "Read the available Snippet Files again",
                                            "Load Snippet File: b.txt",
                                            "Load Snippet File: a b.txt"};
    QTest::newRow("German") << true
                            << QStringList{"Öffne Help.pdf",
                                           "Öffne Hilfe.pdf",
                                           Separator,
                                           "Öffne das Anwendungs-Verzeichnis im Datei-Explorer",
                                           "Öffne das _Help Unterverzeichnis im Datei-Explorer",
                                           "Öffne das _Settings Unterverzeichnis im Datei-Explorer",
                                           "Öffne das _SnippetFiles Unterverzeichnis im Datei-Explorer",
                                           "Öffne das _UserFiles Unterverzeichnis im Datei-Explorer",
                                           Separator,
                                           "Lese die vorhandenen Textausschnitt Dateien erneut ein",
                                           "Lade die Textausschnitt Datei: b.txt",
                                           "Lade die Textausschnitt Datei: a b.txt"};
}

void TestCommandsBox::fillInBothLanguages()
{
    QFETCH(bool, german);
    QFETCH(QStringList, expected);
    FakeProgram f;
    if (german)
        f.parts.texts.ToggleLanguage();
    // Deliberately not in alphabetical order: the box must keep the order of SnippetFileNames and
    // not sort it.
    f.parts.snippets.SnippetFileNames = QStringList{"b.txt", "a b.txt"};
    // A selection other than 0 makes the reset to the first entry visible.
    f.commands.selected = 5;
    f.parts.commands.FillCommandsBox();
    QCOMPARE(f.commands.entries, expected);
    QCOMPARE(f.commands.selected, 0);

    f.parts.snippets.SnippetFileNames.clear();
    // A second fill must replace the old entries, not add to them. With no file names left, just
    // the ten fixed entries remain.
    f.parts.commands.FillCommandsBox();
    QCOMPARE(f.commands.entries, expected.mid(0, 10));
}

void TestCommandsBox::opensPaths_data()
{
    QTest::addColumn<bool>("german");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("tail");
    // Entry 2 is left out because it is a separator, which opens nothing.
    const struct {
        int entry;
        const char* tail;
    } rows[] = {{0, "/_Help/Help.pdf"}, {1, "/_Help/Hilfe.pdf"}, {3, ""}, {4, "/_Help/"}, {5, "/_Settings/"},
                {6, "/_SnippetFiles/"}, {7, "/_UserFiles/"}};
    // Both languages share the same tails: the language changes an entry's label but not the path
    // behind it. Two languages times seven entries give 14 rows.
    for (bool german : {false, true}) {
        for (const auto& row : rows) {
            QTest::addRow("%s entry %d", german ? "German" : "English", row.entry)
                << german << row.entry << QString::fromLatin1(row.tail);
        }
    }
}

void TestCommandsBox::opensPaths()
{
    QFETCH(bool, german);
    QFETCH(int, entry);
    QFETCH(QString, tail);
    FakeProgram f;
    startWithFiles(f, german);
    const QStringList infoBefore = f.parts.reporter.info.lines();

    f.parts.commands.RunSelectedCommand(f.commands.entries.at(entry));
    // The application directory has an empty tail and is opened without a closing slash, while the
    // other folders keep theirs. The expected path goes through toNativeSeparators because the
    // desktop is given native separators.
    QCOMPARE(f.desktop.opened, QStringList{QDir::toNativeSeparators(f.dir.path() + tail)});
    // A successful open is silent: it adds no info line.
    QCOMPARE(f.parts.reporter.info.lines(), infoBefore);
    QVERIFY(f.boxes.boxes().isEmpty());
}

void TestCommandsBox::failedOpenWritesInfoLine_data()
{
    QTest::addColumn<bool>("german");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("line"); // empty: no line
    QTest::newRow("missing Help.pdf")
        << false << 2 << "Error in ShellExecute: The specified file was not found.";
    // Just the start of the line is translated; the error text itself stays English.
    QTest::newRow("missing Help.pdf, German")
        << true << 2 << "Fehler in ShellExecute: The specified file was not found.";
    // 32 and 33 are the two sides of the ShellExecute boundary: codes above 32 mean success, so 32
    // must still write a line and 33 must not.
    QTest::newRow("32 still fails") << false << 32
                                    << "Error in ShellExecute: The specified DLL was not found.";
    QTest::newRow("zero") << false << 0
                          << "Error in ShellExecute: The operating system is out of memory or resources.";
    QTest::newRow("negative") << false << -7 << "Error in ShellExecute: The return value is unknown";
    QTest::newRow("33 succeeds") << false << 33 << "";
}

void TestCommandsBox::failedOpenWritesInfoLine()
{
    QFETCH(bool, german);
    QFETCH(int, result);
    QFETCH(QString, line);
    FakeProgram f;
    startWithFiles(f, german);
    const QStringList infoBefore = f.parts.reporter.info.lines();
    // Set after the start and before the command, since the fake desktop gives this answer when it
    // is asked to open something.
    f.desktop.result = OpenResultOfShellCode(result);

    f.parts.commands.RunSelectedCommand(f.commands.entries.at(0));
    QCOMPARE(f.desktop.opened, QStringList{QDir::toNativeSeparators(f.dir.path() + QStringLiteral("/_Help/Help.pdf"))});
    // One more line than before for a failure, and exactly the old lines for a success, where the
    // row's line is empty.
    QStringList expected = infoBefore;
    if (!line.isEmpty())
        expected << line;
    QCOMPARE(f.parts.reporter.info.lines(), expected);
    QVERIFY(f.boxes.boxes().isEmpty());

    // While "Stop LB2" is checked nothing is written.
    f.parts.reporter.info.InfoListStopped = true;
    // Entry 1 is Hilfe.pdf, which has its own fallback to a browser for codes 31 and 27. This
    // test's rows use neither, so the missing line here comes from the stopped list.
    f.parts.commands.RunSelectedCommand(f.commands.entries.at(1));
    QCOMPARE(f.parts.reporter.info.lines(), expected);
}

void TestCommandsBox::handlerFailingLaterWritesInfoLine_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("line");
    // For a folder, code 31 ends in an info line. The same code for Hilfe.pdf leads to the browser
    // instead, as guideWithoutPdfViewer shows.
    QTest::newRow("folder, no handler found")
        << 3 << 31
        << "Error in ShellExecute: There is no application associated with the given file name extension. This "
           "error will also be returned if you attempt to print a file that is not printable.";
    QTest::newRow("help, file gone meanwhile") << 0 << 2 << "Error in ShellExecute: The specified file was not found.";
    QTest::newRow("folder, handler failed")
        << 5 << 27 << "Error in ShellExecute: The file name association is incomplete or invalid.";
}

void TestCommandsBox::handlerFailingLaterWritesInfoLine()
{
    QFETCH(int, entry);
    QFETCH(int, result);
    QFETCH(QString, line);
    FakeProgram f;
    startWithFiles(f, false);
    const QStringList infoBefore = f.parts.reporter.info.lines();
    f.desktop.result = OpenResult::Opened; // the handler starts

    f.parts.commands.RunSelectedCommand(f.commands.entries.at(entry));
    // Nothing may be written yet, because at this point the open counts as successful.
    QCOMPARE(f.parts.reporter.info.lines(), infoBefore);
    // Reports the failure after RunSelectedCommand has returned, so the line must come from
    // whatever the command left listening for the handler's end.
    f.desktop.failLater(OpenResultOfShellCode(result));
    QCOMPARE(f.parts.reporter.info.lines(), infoBefore + QStringList{line});
    QVERIFY(f.boxes.boxes().isEmpty());
}

void TestCommandsBox::guideWithoutPdfViewer_data()
{
    QTest::addColumn<bool>("german");
    QTest::addColumn<int>("pdfResult");     // the default handler's answer
    QTest::addColumn<bool>("pdfLater");     // given when the handler ends, not at once
    QTest::addColumn<int>("browserResult"); // 0: the browser is not asked
    QTest::addColumn<bool>("browserLater");
    QTest::addColumn<bool>("box");
    // 42 serves as a success code here, being above 32. The row reads: no handler for the PDF at
    // once, then the browser opens it, so no box appears.
    QTest::newRow("no handler: the browser shows it") << false << 31 << false << 42 << false << false;
    QTest::newRow("handler ends finding none: the browser") << false << 31 << true << 42 << false << false;
    // A late 27 counts as having no viewer, just like 31, and moves on to the browser.
    QTest::newRow("desktop's opener knows none: the browser") << false << 27 << true << 42 << false << false;
    QTest::newRow("no browser either: the box") << false << 31 << false << 31 << false << true;
    QTest::newRow("no browser either, German") << true << 31 << false << 31 << false << true;
    QTest::newRow("browser fails later: the box") << false << 31 << true << 42 << true << true;
    QTest::newRow("a viewer opens it") << false << 42 << false << 0 << false << false;
    // A missing file is no reason to try the browser, which could not show it either.
    QTest::newRow("file gone: the line, no browser") << false << 2 << false << 0 << false << false;
}

void TestCommandsBox::guideWithoutPdfViewer()
{
    QFETCH(bool, german);
    QFETCH(int, pdfResult);
    QFETCH(bool, pdfLater);
    QFETCH(int, browserResult);
    QFETCH(bool, browserLater);
    QFETCH(bool, box);
    FakeProgram f;
    startWithFiles(f, german);
    const QString guide = QDir::toNativeSeparators(f.dir.path() + QStringLiteral("/_Help/Hilfe.pdf"));
    // With a late failure the desktop first answers 42, so the open seems to work, and the row's
    // real code follows through failLater. For the second row that means 42 now and 31 afterwards.
    f.desktop.result = OpenResultOfShellCode(pdfLater ? 42 : pdfResult);
    // The same scheme for the browser: it seems to start, and its failure is sent further down.
    f.desktop.browserResult = OpenResultOfShellCode(browserLater ? 42 : browserResult);

    f.parts.commands.RunSelectedCommand(f.commands.entries.at(1));
    if (pdfLater)
        f.desktop.failLater(OpenResultOfShellCode(pdfResult));
    // Has to come after the PDF handler's failure, because the browser is not asked before that
    // and would have nothing to fail.
    if (browserLater)
        f.desktop.failLater(OpenResult::NoHandler);
    QCOMPARE(f.desktop.opened, QStringList{guide});
    // The browser gets the same native path as the default handler. A browserResult of 0 marks the
    // rows where it must not be asked.
    QCOMPARE(f.desktop.inBrowser, browserResult != 0 ? QStringList{guide} : QStringList());
    if (!box) {
        QVERIFY(f.boxes.boxes().isEmpty());
        return;
    }
    QCOMPARE(f.boxes.boxes().size(), 1);
    const QString text = f.boxes.texts().at(0);
    // The box names the file first, so the user knows what could not be shown. QVERIFY2 prints the
    // actual text if the check fails.
    QVERIFY2(text.startsWith(QStringLiteral("Hilfe.pdf ")), qPrintable(text));
    QVERIFY2(text.contains(german ? QStringLiteral("PDF-Betrachter") : QStringLiteral("PDF viewer")),
             qPrintable(text));
    // Said in the box, not cut off in the list.
    QVERIFY(!f.parts.reporter.info.lines().last().contains(QStringLiteral("ShellExecute")));
}

void TestCommandsBox::separatorOnlyTellsTheUser_data()
{
    QTest::addColumn<bool>("german");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("line");
    const QString english =
        QStringLiteral("You have selected a non-executable separator line. Plase select a command.");
    const QString deutsch = QStringLiteral(
        "Sie haben eine nicht ausführbare Separatorzeile ausgewählt. Bitte wählen Sie einen Befehl.");
    // 2 and 8 are the separators' positions in the filled box. Both have the same text, so both
    // must lead to the same message.
    QTest::newRow("first separator") << false << 2 << english;
    QTest::newRow("second separator") << false << 8 << english;
    QTest::newRow("German separator") << true << 8 << deutsch;
}

void TestCommandsBox::separatorOnlyTellsTheUser()
{
    QFETCH(bool, german);
    QFETCH(int, entry);
    QFETCH(QString, line);
    FakeProgram f;
    startWithFiles(f, german);
    const QStringList boxBefore = f.commands.entries;
    f.parts.commands.RunSelectedCommand(f.commands.entries.at(entry));
    QCOMPARE(f.parts.reporter.info.lines().last(), line);
    QVERIFY(f.desktop.opened.isEmpty());
    // The box is left as it was: picking a separator neither refills it nor drops an entry.
    QCOMPARE(f.commands.entries, boxBefore);
}

void TestCommandsBox::rereadThroughTheBox()
{
    FakeProgram f;
    startWithFiles(f, false);
    // The file goes away after the start, so the box still offers it until the reread looks at the
    // folder again.
    QVERIFY(QFile::remove(snippetFolder(f) + QStringLiteral("my set.txt")));
    const int infoBefore = f.parts.reporter.info.lines().size();

    // The command is given by its text, not its index, which is how RunSelectedCommand recognises
    // what to do.
    f.parts.commands.RunSelectedCommand(QStringLiteral("Read the available Snippet Files again"));
    // Taking the lines from infoBefore onwards leaves just those the reread wrote: the dashes, the
    // heading and one path, given relative to "./".
    QCOMPARE(f.parts.reporter.info.lines().mid(infoBefore),
             (QStringList{QString(300, QLatin1Char('-')),
                          "Found Snippet Files: ", QDir::toNativeSeparators("./_SnippetFiles/+Default.txt")}));
    // Ten fixed entries plus the one remaining file; before the reread there were 12.
    QCOMPARE(f.commands.entries.size(), 11);
    QCOMPARE(f.commands.entries.last(), QStringLiteral("Load Snippet File: +Default.txt"));
    QCOMPARE(f.commands.selected, 0);
}

void TestCommandsBox::loadThroughTheBox_data()
{
    QTest::addColumn<bool>("german");
    QTest::newRow("English") << false;
    QTest::newRow("German") << true;
}

void TestCommandsBox::loadThroughTheBox()
{
    QFETCH(bool, german);
    FakeProgram f;
    startWithFiles(f, german);
    const QString entry = entryWith(f, QStringLiteral("my set.txt"));
    // Also fails when entryWith found nothing, since an empty string does not have this ending.
    QVERIFY(entry.endsWith(QStringLiteral(": my set.txt")));

    f.parts.commands.RunSelectedCommand(entry);
    const QString path = snippetFolder(f) + QStringLiteral("my set.txt");
    QCOMPARE(f.parts.snippets.ActiveFilePath, QDir::toNativeSeparators(path));
    QCOMPARE(f.list.lines.at(0), QStringLiteral("my set.txt:"));
    QCOMPARE(f.list.lines.at(2), QStringLiteral("#02: two"));
    // The full native path is the last info line in both languages, with nothing translated in it.
    QCOMPARE(f.parts.reporter.info.lines().last(), QDir::toNativeSeparators(path));
    QVERIFY(f.boxes.boxes().isEmpty());
}

void TestCommandsBox::otherTextsDoNothing_data()
{
    QTest::addColumn<bool>("german");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << false << "";
    QTest::newRow("typed text") << false << "hello";
    // Entries are matched letter for letter, so a difference in case is enough to make the text
    // unknown.
    QTest::newRow("case differs") << false << "open help.pdf";
    QTest::newRow("English entry in German") << true << "Open Help.pdf";
    // The load command is recognised by its text in the current language, so the file name alone
    // does not make it work, even though my set.txt exists.
    QTest::newRow("English load in German") << true << "Load Snippet File: my set.txt";
}

void TestCommandsBox::otherTextsDoNothing()
{
    QFETCH(bool, german);
    QFETCH(QString, text);
    FakeProgram f;
    startWithFiles(f, german);
    // Taken after the start, which may write lines of its own, so that the comparison shows just
    // what the command added.
    const QStringList infoBefore = f.parts.reporter.info.lines();
    const QStringList listBefore = f.list.lines;
    f.parts.commands.RunSelectedCommand(text);
    QVERIFY(f.desktop.opened.isEmpty());
    QCOMPARE(f.parts.reporter.info.lines(), infoBefore);
    QCOMPARE(f.list.lines, listBefore);
    QVERIFY(f.boxes.boxes().isEmpty());
}

void TestCommandsBox::errorTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "The operating system is out of memory or resources.";
    QTest::newRow("2") << 2 << "The specified file was not found.";
    QTest::newRow("3") << 3 << "The specified path was not found.";
    QTest::newRow("5") << 5 << "The operating system denied access to the specified file.";
    QTest::newRow("8") << 8 << "There was not enough memory to complete the operation.";
    QTest::newRow("11") << 11 << "The .exe file is invalid (non-Win32 .exe or error in .exe image).";
    QTest::newRow("26") << 26 << "A sharing violation occurred.";
    QTest::newRow("27") << 27 << "The file name association is incomplete or invalid.";
    QTest::newRow("28") << 28 << "The DDE transaction could not be completed because the request timed out.";
    QTest::newRow("29") << 29 << "The DDE transaction failed.";
    QTest::newRow("30")
        << 30
        << "The DDE transaction could not be completed because other DDE transactions were being "
           "processed.";
    QTest::newRow("31")
        << 31
        << "There is no application associated with the given file name extension. This error "
           "will also be returned if you attempt to print a file that is not printable.";
    QTest::newRow("32") << 32 << "The specified DLL was not found.";
    // Gaps between the known codes, such as 1, 4 and 25, must fall back to the unknown text and
    // not to a neighbouring message.
    QTest::newRow("1") << 1 << "The return value is unknown";
    QTest::newRow("4") << 4 << "The return value is unknown";
    QTest::newRow("25") << 25 << "The return value is unknown";
    QTest::newRow("-1") << -1 << "The return value is unknown";
    // The lowest int, like -1, must count as a failure with an unknown code.
    QTest::newRow("INT_MIN") << INT_MIN << "The return value is unknown";
    // The first success code; from here on the text is "OK".
    QTest::newRow("33") << 33 << "OK";
    QTest::newRow("42") << 42 << "OK";
}

void TestCommandsBox::errorTexts()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    // Runs both conversions, from code to OpenResult and from there to text, so two codes with
    // different messages must not share one OpenResult.
    QCOMPARE(OpenFailureText(OpenResultOfShellCode(code)), text);
}

QTEST_GUILESS_MAIN(TestCommandsBox)
#include "test_commands_box.moc"
