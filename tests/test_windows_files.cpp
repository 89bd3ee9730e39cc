// What Windows adds to the files and the one copy per folder: names in any script, paths past the
// old 260-character limit, a file another program holds open, a folder on another drive, and the
// named pipe a later start knocks at.
#include "common/SystemFiles.h"
#include "common/UnicodeTextFile.h"
#include "program/SingleInstance.h"
#include "program/StartUp.h"
#include "snippets/SnippetFiles.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <thread>
#include <windows.h>

namespace {

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Opens the file as an editor that locks it would: others may read it, never replace it.
HANDLE holdOpen(const QString& path)
{
    return ::CreateFileW(windowsPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Runs the work on a thread of its own, as another process's start would run, while this thread's
// event loop serves the first copy; answers the work's result. A plain thread, not a QThread:
// under Wine 8 a test whose QThreads had used local sockets hung at its exit, now and then, after
// every test had passed.
template <typename Work>
auto besideTheEventLoop(Work work)
{
    decltype(work()) result{};
    QEventLoop loop;
    std::thread thread([&] {
        result = work();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    thread.join();
    return result;
}

} // namespace

class TestWindowsFiles : public QObject {
    Q_OBJECT
private slots:
    void init();
    void namesAndLongPaths_data();
    void namesAndLongPaths();
    void heldFileIsLeftWholeAndReported();
    void fileReleasedSoonIsReplaced();
    void folderOnAnotherDrive();
    void snippetFilesAreFoundByName();
    void laterStartIsHandedOver();
    void surplusAndSilentStartsAreDropped();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestWindowsFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Each test's locks in a folder of its own.
    qputenv("LOCALAPPDATA", QDir::toNativeSeparators(m_dir->path()).toUtf8());
}

void TestWindowsFiles::namesAndLongPaths_data()
{
    QTest::addColumn<QString>("relative");
    QTest::newRow("plain") << QStringLiteral("set.txt");
    QTest::newRow("umlauts and CJK") << QStringLiteral("Grüße_日本語/Ünïcødé 名前.txt");
    QTest::newRow("outside the BMP") << QStringLiteral("\U0001F600/\U0001F4DD.txt");
    QTest::newRow("past 260 characters") << QString(120, QLatin1Char('a')) + QLatin1Char('/') +
                                                QString(120, QLatin1Char('b')) + QLatin1Char('/') +
                                                QString(60, QChar(0x00E9)) + QStringLiteral(".txt");
}

void TestWindowsFiles::namesAndLongPaths()
{
    QFETCH(QString, relative);
    const QString path = m_dir->path() + QLatin1Char('/') + relative;
    const QString folder = QFileInfo(path).path();
    int error = 0;
    QCOMPARE(MakeFolderPath(folder, error), QString());
    QCOMPARE(error, 0);

    const QString text = QStringLiteral("first line\nzweite Zeile ä\n");
    QVERIFY(writeUnicodeTextFile(path, text).ok);
    QVERIFY(writeUnicodeTextFile(path, text + QStringLiteral("third\n")).ok); // over an old one
    QByteArray bytes;
    QVERIFY(readWholeFile(path, bytes).ok);
    QCOMPARE(bytes, encodeUnicodeText(text + QStringLiteral("third\n")));
    QVERIFY(bytes.startsWith("\xFF\xFE") && bytes.contains(QByteArray("\r\0\n\0", 4)));
    // Read back as written: the line ends stay CR LF.
    QCOMPARE(readUnicodeTextFile(path).text, QStringLiteral("first line\r\nzweite Zeile ä\r\nthird\r\n"));
    QVERIFY(fileStampOf(path).exists);
    QCOMPARE(regularFilesEndingIn(folder, QStringLiteral(".txt")), QStringList{QFileInfo(path).fileName()});
    QVERIFY(!fileStampOf(path + QStringLiteral(".new~")).exists);
    QVERIFY(removeFile(path));
    QVERIFY(!fileStampOf(path).exists);
}

void TestWindowsFiles::heldFileIsLeftWholeAndReported()
{
    const QString path = m_dir->path() + QStringLiteral("/held.txt");
    QVERIFY(writeUnicodeTextFile(path, QStringLiteral("old")).ok);
    const FileStamp before = fileStampOf(path);
    const HANDLE held = holdOpen(path);
    QVERIFY(held != INVALID_HANDLE_VALUE);
    const FileResult result = writeUnicodeTextFile(path, QStringLiteral("new"));
    ::CloseHandle(held);
    QVERIFY(!result.ok);
    QVERIFY2(result.error == EBUSY || result.error == EACCES, QByteArray::number(result.error));
    QCOMPARE(readBytes(path), encodeUnicodeText(QStringLiteral("old")));
    QCOMPARE(fileStampOf(path), before);
    QVERIFY(!QFile::exists(path + QStringLiteral(".new~")));
}

void TestWindowsFiles::fileReleasedSoonIsReplaced()
{
    const QString path = m_dir->path() + QStringLiteral("/scanned.txt");
    QVERIFY(writeUnicodeTextFile(path, QStringLiteral("old")).ok);
    const HANDLE held = holdOpen(path);
    QVERIFY(held != INVALID_HANDLE_VALUE);
    // A virus scanner's look at the new file: over long before the replace gives up.
    std::thread scanner([held] {
        ::Sleep(15);
        ::CloseHandle(held);
    });
    const FileResult result = writeUnicodeTextFile(path, QStringLiteral("new"));
    scanner.join();
    QVERIFY2(result.ok, QByteArray::number(result.error));
    QCOMPARE(readBytes(path), encodeUnicodeText(QStringLiteral("new")));
    QVERIFY(!QFile::exists(path + QStringLiteral(".new~")));
}

void TestWindowsFiles::folderOnAnotherDrive()
{
    const QString ours = QStorageInfo(m_dir->path()).rootPath();
    QString other;
    for (const QFileInfo& drive : QDir::drives()) {
        const QString root = drive.absoluteFilePath();
        if (QStorageInfo(root).rootPath() != ours && QFileInfo(root + QStringLiteral("tmp")).isWritable()) {
            other = root + QStringLiteral("tmp");
            break;
        }
    }
    if (other.isEmpty())
        QSKIP("no writable folder on another drive");
    QTemporaryDir there(other + QStringLiteral("/quillbox-XXXXXX"));
    QVERIFY(there.isValid());
    const QString source = m_dir->path() + QStringLiteral("/here.txt");
    const QString target = there.path() + QStringLiteral("/there.txt");
    QVERIFY(writeUnicodeTextFile(source, QStringLiteral("über\n")).ok);
    QVERIFY(copyFileSafely(source, target).ok);
    QCOMPARE(readBytes(target), readBytes(source));
    QVERIFY(writeUnicodeTextFile(target, QStringLiteral("again\n")).ok);
    QCOMPARE(readBytes(target), encodeUnicodeText(QStringLiteral("again\n")));
}

void TestWindowsFiles::snippetFilesAreFoundByName()
{
    const QString folder = m_dir->path();
    for (const QString& name : {QStringLiteral("+Default.txt"), QStringLiteral("Grüße.txt"),
                                QStringLiteral("UPPER.TXT"), QStringLiteral("notes.txtx"), QStringLiteral(".txt")})
        QVERIFY(writeUnicodeTextFile(folder + QLatin1Char('/') + name, QString()).ok);
    QVERIFY(QDir(folder).mkdir(QStringLiteral("folder.txt")));
    QStringList found = FindSnippetFiles(folder);
    found.sort();
    QCOMPARE(found, (QStringList{QStringLiteral("+Default.txt"), QStringLiteral("Grüße.txt"),
                                 QStringLiteral("UPPER.TXT")}));
}

void TestWindowsFiles::laterStartIsHandedOver()
{
    const QString app = m_dir->path() + QStringLiteral("/Schnipsel Ä");
    QVERIFY(QDir().mkpath(app));
    SingleInstance first(app);
    QCOMPARE(first.claim(), SingleInstance::Claim::First);
    QVERIFY(first.listen());
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);
    QSignalSpy entry(&first, &SingleInstance::entryRequested);

    // The later starts run beside the first copy's event loop, as another process would.
    // The same folder written in another case is the same folder.
    QCOMPARE(besideTheEventLoop([app] { return SingleInstance(app.toUpper()).claim(3000); }),
             SingleInstance::Claim::HandedOver);
    QCOMPARE(raised.size(), 1);
    QVERIFY(besideTheEventLoop([app] { return SingleInstance::requestEntry(app); }));
    QCOMPARE(entry.size(), 1);
    QCOMPARE(besideTheEventLoop([] { return SingleInstance::runningFolders(); }), QStringList{app});
}

void TestWindowsFiles::surplusAndSilentStartsAreDropped()
{
    SingleInstance first(m_dir->path());
    QCOMPARE(first.claim(), SingleInstance::Claim::First);
    QVERIFY(first.listen(300));
    const QString name = SingleInstance::socketPath(m_dir->path());

    std::vector<std::unique_ptr<QLocalSocket>> silent;
    for (int i = 0; i < SingleInstance::MaxClients + 3; ++i) {
        silent.push_back(std::make_unique<QLocalSocket>());
        silent.back()->connectToServer(name);
        QVERIFY(silent.back()->waitForConnected(2000));
    }
    QTRY_COMPARE(first.clientCount(), SingleInstance::MaxClients);
    // The silent ones are dropped after their time; every start has heard the pipe close.
    QTRY_COMPARE_WITH_TIMEOUT(first.clientCount(), 0, 3000);
    for (const auto& socket : silent)
        QTRY_COMPARE(socket->state(), QLocalSocket::UnconnectedState);
}

QTEST_GUILESS_MAIN(TestWindowsFiles)
#include "test_windows_files.moc"
