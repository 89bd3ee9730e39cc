#include "program/fake/FakeProgram.h"
#include "snippet_test_support.h"
#include "snippets/SnippetFile.h"
#include "snippets/SnippetList.h"

#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

QString nul()
{
    return QString(QChar(u'\0'));
}

QString lone(char16_t unit)
{
    return QString(QChar(unit));
}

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

QString openErrorBox(const QString& path, int error)
{
    return QStringLiteral("Error in file opening. File name: ") + path +
           QStringLiteral(". Windows error code: ") + QString::number(error);
}

} // namespace

class TestSnippetFile : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void hashAtContinuationLineShiftsLaterEntries();
    void hugeSnippetRoundTrip();
    void reader_data();
    void reader();
    void entriesPastTheLastSlotAreCountedOnly();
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

void TestSnippetFile::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fileEntry"); // entry 05 as it must stand in the file
    QTest::addColumn<QString>("readBack");

    QTest::newRow("plain") << "Hello"
                           << "#05: Hello\r\n"
                           << "Hello";
    QTest::newRow("LF") << "a\nb"
                        << "#05: a\r\nb\r\n"
                        << "a\nb";
    QTest::newRow("CR LF") << "a\r\nb"
                           << "#05: a\r\r\nb\r\n"
                           << "a\r\nb";
    QTest::newRow("lone CR") << "a\rb"
                             << "#05: a\rb\r\n"
                             << "a\rb";
    QTest::newRow("two CRs") << "a\r\rb"
                             << "#05: a\r\rb\r\n"
                             << "a\r\rb";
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
    QTest::newRow("hash in the entry line") << "#hash"
                                            << "#05: #hash\r\n"
                                            << "#hash";
    QTest::newRow("empty text") << ""
                                << "#05: \r\n"
                                << "";
    QTest::newRow("empty with words") << "empty for now"
                                      << "#05: empty for now\r\n"
                                      << "empty for now";
    QTest::newRow("trailing LF lost") << "abc\n"
                                      << "#05: abc\r\n\r\n"
                                      << "abc";
    QTest::newRow("trailing LFs lost") << "abc\n\n\n"
                                       << "#05: abc\r\n\r\n\r\n\r\n"
                                       << "abc";
    QTest::newRow("trailing CR LF leaves CR") << "abc\r\n"
                                              << "#05: abc\r\r\n\r\n"
                                              << "abc\r";
    QTest::newRow("only LF") << "\n"
                             << "#05: \r\n\r\n"
                             << "";
    QTest::newRow("trailing CR") << "abc\r"
                                 << "#05: abc\r\r\n"
                                 << "abc\r";
    QTest::newRow("unpaired surrogate")
        << QString("a" + lone(0xD800) + "b") << QString("#05: a" + lone(0xD800) + "b\r\n")
        << QString("a" + lone(0xD800) + "b");
    QTest::newRow("NUL") << QString("a" + nul() + "b") << QString("#05: a" + nul() + "b\r\n")
                         << QString("a" + nul() + "b");
}

void TestSnippetFile::roundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, fileEntry);
    QFETCH(QString, readBack);

    FakeProgram writer;
    fillNumbered(writer.parts.snippets, QStringLiteral("s"));
    writer.parts.snippets.setSlot(5, text);
    const QString path = writer.dir.filePath(QStringLiteral("set.txt"));
    QVERIFY(WriteSnippetFile(writer.parts.snippets, writer.parts.reporter, path));

    QString expected;
    for (int n = 1; n <= SlotCount; ++n)
        expected +=
            n == 5 ? fileEntry : QStringLiteral("#%1: s%2\r\n").arg(n, 2, 10, QLatin1Char('0')).arg(n);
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

void TestSnippetFile::hashAtContinuationLineShiftsLaterEntries()
{
    FakeProgram f;
    fillNumbered(f.parts.snippets, QStringLiteral("s"));
    f.parts.snippets.setSlot(5, QStringLiteral("line one\n#xx: moved"));
    const QString path = f.dir.filePath(QStringLiteral("set.txt"));
    QVERIFY(WriteSnippetFile(f.parts.snippets, f.parts.reporter, path));

    FakeProgram reader;
    QCOMPARE(ReadSnippetFile(reader.parts.snippets, reader.parts.reporter, path), 52);
    QCOMPARE(reader.parts.snippets.LastReadCount, 52);
    QCOMPARE(reader.parts.snippets.slot(4), QStringLiteral("s4"));
    QCOMPARE(reader.parts.snippets.slot(5), QStringLiteral("line one"));
    QCOMPARE(reader.parts.snippets.slot(6), QStringLiteral("moved"));
    QCOMPARE(reader.parts.snippets.slot(7), QStringLiteral("s6"));
    QCOMPARE(reader.parts.snippets.slot(51), QStringLiteral("s50"));
}

void TestSnippetFile::hugeSnippetRoundTrip()
{
    // Long lines, many lines, CR LF pairs and lone CRs in one large snippet.
    QString big;
    for (int i = 0; i < 40000; ++i)
        big += QStringLiteral("line %1 with some text\t").arg(i) + (i % 3 == 0   ? QStringLiteral("\r\n")
                                                                    : i % 3 == 1 ? QStringLiteral("\n")
                                                                                 : QStringLiteral("\r"));
    big += QString(300000, QLatin1Char('x'));

    FakeProgram f;
    fillNumbered(f.parts.snippets, QStringLiteral("s"));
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

void TestSnippetFile::reader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("found");
    QTest::addColumn<QStringList>("entries"); // slots 1.. as read; later slots keep "old"

    const QByteArray utf8Mark("\xEF\xBB\xBF");
    QTest::newRow("no mark") << utf16le("#01: a\r\n#02: b\r\n") << 2 << QStringList{"a", "b"};
    QTest::newRow("UTF-16 mark") << utf16Mark() + utf16le("#01: a\r\n#02: b\r\n") << 2
                                 << QStringList{"a", "b"};
    QTest::newRow("UTF-8 mark") << utf8Mark + QStringLiteral("#01: Grüße\r\n#02: \U0001F600\n").toUtf8() << 2
                                << QStringList{"Grüße", QStringLiteral("\U0001F600")};
    // Without a mark, bytes with no NUL that are valid UTF-8 are UTF-8 (as editors on Linux
    // save); anything else is UTF-16LE.
    QTest::newRow("UTF-8 without mark") << QByteArray("#01: ab\r\n") << 1 << QStringList{"ab"};
    QTest::newRow("UTF-8 without mark, LF ends")
        << QStringLiteral("Notes\n#01: Grüße\n#02: a\tb\n€ \U0001F600\n").toUtf8() << 2
        << QStringList{"Grüße", QStringLiteral("a\tb\n€ \U0001F600")};
    QTest::newRow("UTF-8 split over the read buffer")
        << QByteArray("#01: ") + QByteArray(256 * 1024 - 6, 'x') + QStringLiteral("ü€\U0001F600").toUtf8()
        << 1 << QStringList{QString(256 * 1024 - 6, QLatin1Char('x')) + QStringLiteral("ü€\U0001F600")};
    // Not valid UTF-8 and no NUL: the legacy 8-bit code page, never UTF-16 garbage.
    QTest::newRow("Windows-1252 without mark")
        << QByteArray("#01: caf\xE9 \x80 5\r\n#02: \x93q\x94\r\n") << 2
        << QStringList{QStringLiteral("café € 5"), QStringLiteral("“q”")};
    QTest::newRow("UTF-8 with one Latin-1 byte after 5 KiB")
        << QByteArray("#01: Grüße\n#02: ") + QByteArray(5 * 1024, 'x') + QByteArray(" caf\xE9\n#03: c\n") << 3
        << QStringList{QStringLiteral("GrÃ¼ÃŸe"), QString(5 * 1024, QLatin1Char('x')) + QStringLiteral(" café"),
                       QStringLiteral("c")};
    QTest::newRow("UTF-16BE mark") << QByteArray("\xFE\xFF\0#\0" "0\0" "1\0:\0 \0\xE9", 14) << 1
                                   << QStringList{QStringLiteral("é")};
    QTest::newRow("only NULs") << QByteArray(64, '\0') << 0 << QStringList{};
    QTest::newRow("empty file") << QByteArray() << 0 << QStringList{};
    QTest::newRow("mark only") << utf16Mark() << 0 << QStringList{};
    QTest::newRow("numbers not read")
        << utf16le("#07: x\r\n#03: y\r\n#51: z\r\n") << 3 << QStringList{"x", "y", "z"};
    QTest::newRow("short entry lines")
        << utf16le("#\r\n#01:\r\n#01: \r\n#01: x") << 4 << QStringList{"", "", "", "x"};
    QTest::newRow("heading dropped") << utf16le("My snippets\r\n\r\n#01: a\r\n") << 1 << QStringList{"a"};
    QTest::newRow("odd byte count") << utf16Mark() + utf16le("#01: ab") + QByteArray("A") << 1
                                    << QStringList{"ab"};
    QTest::newRow("unpaired surrogates")
        << utf16le(QString("#01: a" + lone(0xD800) + "b\r\n#02: " + lone(0xDC00))) << 2
        << QStringList{QString("a" + lone(0xD800) + "b"), lone(0xDC00)};
    QTest::newRow("NUL") << utf16le(QString("#01: a" + nul() + "b\r\n" + nul() + "\r\n")) << 1
                         << QStringList{QString("a" + nul() + "b\n" + nul())};
    QTest::newRow("lone CR at the end") << utf16le("#01: a\rb\r") << 1 << QStringList{"a\rb\r"};
    QTest::newRow("CR CR LF") << utf16le("#01: a\r\r\n#02: b") << 2 << QStringList{"a\r", "b"};
    QTest::newRow("LF line ends") << utf16le("#01: a\n#02: b\nc\n") << 2 << QStringList{"a", "b\nc"};
    QTest::newRow("blank lines only") << utf16le("#01:\r\n\r\n\r\n#02: b") << 2 << QStringList{"", "b"};
    QTest::newRow("hash inside lines") << utf16le("#01: a # b\r\nc#d\r\n") << 1 << QStringList{"a # b\nc#d"};
    QTest::newRow("CR before the prefix ends") << utf16le("#01\r\r\nx\r\n") << 1 << QStringList{"\nx"};
    QTest::newRow("line starting with CR") << utf16le("#01: a\r\n\r#02\r\n") << 1 << QStringList{"a\n\r#02"};
}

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
    QCOMPARE(entries.size(), found);
    for (int n = 1; n <= found; ++n)
        QCOMPARE(f.parts.snippets.slot(n), entries.at(n - 1));
    for (int n = found + 1; n <= SlotCount; ++n)
        QCOMPARE(f.parts.snippets.slot(n), numbered(QStringLiteral("old"), n));
    QVERIFY(f.boxes.boxes().isEmpty());
}

void TestSnippetFile::entriesPastTheLastSlotAreCountedOnly()
{
    QStringList entries;
    for (int i = 1; i <= 53; ++i)
        entries << QStringLiteral("e%1").arg(i);
    FakeProgram f;
    const QString path = f.dir.filePath(QStringLiteral("many.txt"));
    QVERIFY(writeBytes(path, snippetFileFixture(entries)));

    QCOMPARE(ReadSnippetFile(f.parts.snippets, f.parts.reporter, path), 53);
    f.parts.snippets.ActiveFilePath = path;
    f.parts.list.RefillSnippetList();
    QCOMPARE(f.parts.snippets.slot(51), QStringLiteral("e51"));
    QVERIFY(!f.parts.snippets.SnippetsModified);

    // Saving keeps the first 51 entries only.
    QVERIFY(WriteSnippetFile(f.parts.snippets, f.parts.reporter, path));
    QCOMPARE(fileBytes(path), snippetFileFixture(entries.mid(0, 51)));
}

void TestSnippetFile::fewerEntriesArePaddedAndMarkModified()
{
    FakeProgram f;
    const QString path = f.dir.filePath(QStringLiteral("three.txt"));
    QVERIFY(writeBytes(path, snippetFileFixture({"one", "two\nlines", "three"})));
    fillNumbered(f.parts.snippets, QStringLiteral("old"));

    QCOMPARE(ReadSnippetFile(f.parts.snippets, f.parts.reporter, path), 3);
    f.parts.snippets.ActiveFilePath = path;
    f.parts.list.RefillSnippetList();
    QVERIFY(f.parts.snippets.SnippetsModified);

    QVERIFY(WriteSnippetFile(f.parts.snippets, f.parts.reporter, path));
    QStringList expected{"one", "two\nlines", "three"};
    while (expected.size() < SlotCount)
        expected << QStringLiteral("empty");
    QCOMPARE(fileBytes(path), snippetFileFixture(expected));
}

void TestSnippetFile::emptyFileLeavesEveryoneEmpty()
{
    FakeProgram f;
    const QString path = f.dir.filePath(QStringLiteral("blank.txt"));
    QVERIFY(writeBytes(path, utf16Mark()));
    QCOMPARE(ReadSnippetFile(f.parts.snippets, f.parts.reporter, path), 0);
    f.parts.snippets.ActiveFilePath = path;
    f.parts.list.RefillSnippetList();
    for (int n = 1; n <= SlotCount; ++n)
        QCOMPARE(f.list.lines.at(n), QStringLiteral("#%1: empty").arg(n, 2, 10, QLatin1Char('0')));
    QVERIFY(f.parts.snippets.SnippetsModified);
}

void TestSnippetFile::missingFileIsReportedAndChangesNothing()
{
    FakeProgram f;
    fillNumbered(f.parts.snippets, QStringLiteral("keep"));
    f.parts.snippets.LastReadCount = 7;
    const QString path = f.dir.filePath(QStringLiteral("gone.txt"));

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
    f.parts.texts.ToggleLanguage();
    const QString path = f.dir.filePath(QStringLiteral("fehlt.txt"));
    QCOMPARE(ReadSnippetFile(f.parts.snippets, f.parts.reporter, path), 0);
    QCOMPARE(f.boxes.texts(), QStringList{QStringLiteral("Fehler beim Öffnen der Datei. Dateiname: ") + path +
                                          QStringLiteral(". Windows Fehlercode: 2")});
}

void TestSnippetFile::deniedReadIsReported()
{
    FakeProgram f;
    const QString path = f.dir.filePath(QStringLiteral("secret.txt"));
    QVERIFY(writeBytes(path, snippetFileFixture({"hidden"})));
    QVERIFY(::chmod(QFile::encodeName(f.dir.path()).constData(), 0755) == 0);
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0) == 0);
    fillNumbered(f.parts.snippets, QStringLiteral("keep"));

    int found = -1;
    {
        UnprivilegedScope unprivileged;
        if (!unprivileged.ok())
            QSKIP("running as root without the right to act as another user");
        found = ReadSnippetFile(f.parts.snippets, f.parts.reporter, path);
    }
    QCOMPARE(found, 0);
    QCOMPARE(f.boxes.texts(), QStringList{openErrorBox(path, 13)});
    QCOMPARE(f.parts.snippets.slot(1), QStringLiteral("keep1"));
}

void TestSnippetFile::deniedWriteKeepsOldFile()
{
    FakeProgram f;
    const QString folder = f.dir.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/set.txt");
    const QByteArray old = snippetFileFixture({"old one"});
    QVERIFY(writeBytes(path, old));
    QVERIFY(::chmod(QFile::encodeName(f.dir.path()).constData(), 0755) == 0);
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
    fillNumbered(f.parts.snippets, QStringLiteral("new"));
    f.parts.snippets.SnippetsModified = true;

    bool written = true;
    {
        UnprivilegedScope unprivileged;
        if (!unprivileged.ok())
            QSKIP("running as root without the right to act as another user");
        written = WriteSnippetFile(f.parts.snippets, f.parts.reporter, path);
    }
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
    QVERIFY(!written);
    QCOMPARE(f.boxes.texts(), QStringList{openErrorBox(path, 13)});
    QCOMPARE(fileBytes(path), old);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"set.txt"});
    QVERIFY(f.parts.snippets.SnippetsModified);
}

void TestSnippetFile::writeIntoMissingFolderIsReported()
{
    FakeProgram f;
    const QString path = f.dir.filePath(QStringLiteral("no folder/set.txt"));
    QVERIFY(!WriteSnippetFile(f.parts.snippets, f.parts.reporter, path));
    QCOMPARE(f.boxes.texts(), QStringList{openErrorBox(path, 2)});
    QVERIFY(!QFileInfo::exists(f.dir.filePath(QStringLiteral("no folder"))));
}

void TestSnippetFile::directoryInTheWayStaysAndIsReported()
{
    FakeProgram f;
    const QString path = f.dir.filePath(QStringLiteral("set.txt"));
    QVERIFY(QDir().mkdir(path));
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
    FakeProgram f;
    const QString path = f.dir.filePath(QStringLiteral("set.txt"));
    const QByteArray old = snippetFileFixture({"old one", "old two"});
    QVERIFY(writeBytes(path, old));
    fillNumbered(f.parts.snippets, QStringLiteral("new"));
    f.parts.snippets.setSlot(3, QString(200000, QLatin1Char('w')));

    // A file-size limit makes the write fail after the file was opened.
    rlimit saved{};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &saved) == 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
    const bool written = WriteSnippetFile(f.parts.snippets, f.parts.reporter, path);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY(!written);
    QCOMPARE(f.boxes.texts(), QStringList{openErrorBox(path, EFBIG)});
    QCOMPARE(fileBytes(path), old);
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"set.txt"});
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

void TestSnippetFile::writingLeavesFlagsAlone()
{
    QFETCH(bool, folderExists);
    QFETCH(bool, modified);
    FakeProgram f;
    fillNumbered(f.parts.snippets, QStringLiteral("s"));
    f.parts.snippets.SnippetsModified = modified;
    f.parts.snippets.LastReadCount = 12;
    const QString path =
        f.dir.filePath(folderExists ? QStringLiteral("set.txt") : QStringLiteral("none/set.txt"));

    QCOMPARE(WriteSnippetFile(f.parts.snippets, f.parts.reporter, path), folderExists);
    QCOMPARE(f.parts.snippets.SnippetsModified, modified);
    QCOMPARE(f.parts.snippets.LastReadCount, 12);
    QCOMPARE(f.parts.snippets.slot(12), QStringLiteral("s12"));
    QCOMPARE(f.boxes.boxes().size(), folderExists ? 0 : 1);
}

QTEST_GUILESS_MAIN(TestSnippetFile)
#include "test_snippet_file.moc"
