// The guides the program carries are handed out at start-up, never over a user's own file.
// This test carries two small stand-ins under the same resource folder as the program.
#include "common/HelpFiles.h"
#include "program/fake/FakeProgram.h"
#include "window/CommandsBox.h"
#include "snippets/SnippetFiles.h"

#include <QtTest>

#ifdef _WIN32
#include "common/SystemFiles.h"

#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// A path that cannot be opened gives the same empty array as an empty file, so two equal results
// do not by themselves prove that either file exists.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The path ends in a slash, so callers append a bare file name to it.
QString helpFolder(const FakeProgram& f)
{
    return f.dir.path() + QStringLiteral("/_Help/");
}

// A symbolic link at link to target, which need not exist. On Windows QFile::link makes a shortcut
// file instead, so the link is the file system's own, which an unprivileged user may make only in
// developer mode (Wine answers that it made one and makes none): false where there is none.
bool makeSymbolicLink(const QString& target, const QString& link)
{
#ifdef _WIN32
    ::CreateSymbolicLinkW(windowsPath(link).c_str(), windowsPath(target).c_str(),
                          SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    return QFileInfo(link).isSymbolicLink();
#else
    return QFile::link(target, link);
#endif
}

} // namespace

class TestHelpFiles : public QObject {
    Q_OBJECT
private slots:
    void firstStartHandsOutBothGuides();
    void helpCommandsOpenTheHandedOutGuides();
    void aTakenNameIsNeverReplaced_data();
    void aTakenNameIsNeverReplaced();
    void aMissingGuideIsWrittenBesideAUsersOwn();
    void unwritableHelpFolderIsNoFailure();
};

void TestHelpFiles::firstStartHandsOutBothGuides()
{
    FakeProgram f;
    StartUp(f.parts);
    // Paths starting with ":/" are read from the resources built into the test, so the file on
    // disk is compared with its carried source.
    QCOMPARE(bytesOf(helpFolder(f) + QStringLiteral("Help.pdf")), bytesOf(QStringLiteral(":/help/Help.pdf")));
    QCOMPARE(bytesOf(helpFolder(f) + QStringLiteral("Hilfe.pdf")), bytesOf(QStringLiteral(":/help/Hilfe.pdf")));
    // The fixed text proves that the carried guide was really read; two failed reads would also
    // compare equal above.
    QCOMPARE(bytesOf(helpFolder(f) + QStringLiteral("Hilfe.pdf")),
             QStringLiteral("carried German guide: Grüße\n").toUtf8());
    // No temp file is left beside them.
    QCOMPARE(QDir(helpFolder(f)).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList({QStringLiteral("Help.pdf"), QStringLiteral("Hilfe.pdf")}));
}

void TestHelpFiles::helpCommandsOpenTheHandedOutGuides()
{
    FakeProgram f;
    StartUp(f.parts);
    f.parts.commands.RunSelectedCommand(QStringLiteral("Open Help.pdf"));
    f.parts.commands.RunSelectedCommand(QStringLiteral("Open Hilfe.pdf"));
    QCOMPARE(f.desktop.opened.size(), 2);
    // The fake desktop records what it was asked to open. Comparing contents shows which guide
    // each command reached, in the order the commands ran.
    QCOMPARE(bytesOf(f.desktop.opened.at(0)), bytesOf(QStringLiteral(":/help/Help.pdf")));
    QCOMPARE(bytesOf(f.desktop.opened.at(1)), bytesOf(QStringLiteral(":/help/Hilfe.pdf")));
}

void TestHelpFiles::aTakenNameIsNeverReplaced_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("the user's own file") << QStringLiteral("file");
    QTest::newRow("an empty file") << QStringLiteral("empty");
    QTest::newRow("a folder of that name") << QStringLiteral("folder");
    QTest::newRow("a link to the user's file") << QStringLiteral("link");
    QTest::newRow("a dangling link") << QStringLiteral("dangling");
}

void TestHelpFiles::aTakenNameIsNeverReplaced()
{
    QFETCH(QString, kind);
    FakeProgram f;
    const QString help = helpFolder(f);
    QVERIFY(QDir().mkpath(help));
    const QString target = help + QStringLiteral("Help.pdf");
    const QString elsewhere = f.dir.path() + QStringLiteral("/mine.pdf");
    const QByteArray mine("%PDF-1.4 my own notes");
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile out(path);
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    };
    if (kind == QLatin1String("file"))
        QVERIFY(write(target, mine));
    else if (kind == QLatin1String("empty"))
        QVERIFY(write(target, QByteArray()));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(target));
    else {
        if (kind == QLatin1String("link"))
            QVERIFY(write(elsewhere, mine));
        const QString pointee = kind == QLatin1String("link") ? elsewhere : f.dir.path() + QStringLiteral("/gone.pdf");
        if (!makeSymbolicLink(pointee, target)) {
#ifdef _WIN32
            QSKIP("this user may make no symbolic links here");
#else
            QFAIL("no symbolic link was made");
#endif
        }
    }
    const QFileInfo before(target);

    StartUp(f.parts);

    const QFileInfo after(target);
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(after.isDir(), before.isDir());
    if (kind == QLatin1String("file") || kind == QLatin1String("link"))
        QCOMPARE(bytesOf(target), mine);
    if (kind == QLatin1String("empty"))
        QCOMPARE(after.size(), 0);
    if (kind == QLatin1String("dangling"))
        QVERIFY(!QFileInfo::exists(f.dir.path() + QStringLiteral("/gone.pdf")));
    if (kind == QLatin1String("link"))
        QCOMPARE(bytesOf(elsewhere), mine);
    // The other guide is handed out all the same.
    QCOMPARE(bytesOf(help + QStringLiteral("Hilfe.pdf")), bytesOf(QStringLiteral(":/help/Hilfe.pdf")));
}

// Calls WriteMissingHelpFiles directly instead of through StartUp, because its returned list tells
// which guides were written.
void TestHelpFiles::aMissingGuideIsWrittenBesideAUsersOwn()
{
    FakeProgram f;
    const QString help = helpFolder(f);
    QVERIFY(QDir().mkpath(help));
    {
        // The inner block closes the file, so its buffered bytes are on disk before the folder is
        // examined.
        QFile own(help + QStringLiteral("Hilfe.pdf"));
        QVERIFY(own.open(QIODevice::WriteOnly));
        own.write("meine Hilfe");
    }
    const QStringList written = WriteMissingHelpFiles(help);
    // The list holds full paths and leaves out Hilfe.pdf, whose name was already taken.
    QCOMPARE(written, QStringList({QDir(help).filePath(QStringLiteral("Help.pdf"))}));
    QCOMPARE(bytesOf(help + QStringLiteral("Hilfe.pdf")), QByteArray("meine Hilfe"));
    // A second start finds both and writes nothing.
    QVERIFY(WriteMissingHelpFiles(help).isEmpty());
}

void TestHelpFiles::unwritableHelpFolderIsNoFailure()
{
#ifdef _WIN32
    QSKIP("folder permissions are access lists on Windows");
#else
    // Permission bits do not hold root back, so the write would succeed and the test would prove
    // nothing.
    if (::geteuid() == 0)
        QSKIP("root writes into read-only folders");
#endif
    FakeProgram f;
    const QString help = helpFolder(f);
    QVERIFY(QDir().mkpath(help));
    // Without the owner's write bit no entry can be created in the folder; the read and execute
    // bits still let it be listed and entered.
    QVERIFY(QFile::setPermissions(help, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    StartUp(f.parts);
    // Write permission comes back before the checks, since a failing QVERIFY leaves the function
    // at once and would skip this line.
    QVERIFY(QFile::setPermissions(help, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QVERIFY(!QFileInfo::exists(help + QStringLiteral("Help.pdf")));
    // The failed write must not stop the user with a message box.
    QVERIFY(f.boxes.boxes().isEmpty());
    // Start-up went on: the default set is there.
    QVERIFY(QFileInfo::exists(f.dir.path() + QStringLiteral("/_SnippetFiles/+Default.txt")));
}

QTEST_GUILESS_MAIN(TestHelpFiles)
#include "test_help_files.moc"
