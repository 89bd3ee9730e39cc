// Where the program keeps its folders and how it meets the display, decided before the window opens.
#include "program/StartUp.h"
#include "program/fake/FakeProgram.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#ifdef _WIN32
#include "common/SystemFiles.h"

#include <windows.h>
#else
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

// Checks the decisions taken before a window exists: which folder holds the program's files, which
// display platform Qt is to use, which arguments are Qt's, and what the user is told when
// something is missing. A slot ending in _data fills a table, and Qt Test runs the slot of the
// same name without that ending once per row. Inputs go in as plain structs and strings, so no
// test has to alter the environment of its own process. The class has no fields, and the tests
// that touch the disk build a scratch folder of their own.
class TestStartUp : public QObject {
    Q_OBJECT
private slots:
    void appFolder_data();
    void appFolder();
    void homeReachedThroughALinkIsStillHome();
#ifndef _WIN32 // Windows has one display system: its build plans no X11 or Wayland session
    void displaySession_data();
    void displaySession();
#endif
    void sessionLine_data();
    void sessionLine();
    void qtOptionsAreNotTheProgramsOptions_data();
    void qtOptionsAreNotTheProgramsOptions();
#ifndef _WIN32 // a Wayland display is a Unix socket
    void waylandDisplayReached_data();
    void waylandDisplayReached();
#endif
    void folderThatCannotBeMadeIsToldWithItsCause_data();
    void folderThatCannotBeMadeIsToldWithItsCause();
    void folderPathIsMadeOrTheFirstFailureNamed();
#ifdef _WIN32 // drive letters and network shares
    void folderOnAMissingDriveOrShareIsNamed_data();
    void folderOnAMissingDriveOrShareIsNamed();
#endif
};

// Paths in the table are relative to a scratch folder standing in for "/home/user"'s surroundings:
// "home" is the home folder, which holds snippet sets of a start with --folder ~ (and is still never
// taken unasked), "work" a folder that holds snippet sets, "downloads" one that holds none, "/" the
// file system's root ("C:/" on Windows). "@" stands for the scratch folder, in the system's
// spelling when the value has a backslash.
void TestStartUp::appFolder_data()
{
    // The values of a row are streamed in the order of these calls, and each must have its
    // column's type. A mismatch shows when the table is filled at run time, not when it is
    // compiled.
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("quillboxHome");
    QTest::addColumn<QString>("folderOption");
    QTest::addColumn<bool>("defaultFolder");
    QTest::addColumn<QString>("expected");

    QTest::newRow("terminal in a folder with snippet sets") << "work"
                                                            << ""
                                                            << "" << false << "work";
    // Nothing creates home/Quillbox in this test: the function names the folder whether or not it
    // is there yet.
    QTest::newRow("terminal in a folder without snippet sets") << "downloads"
                                                               << ""
                                                               << "" << false << "home/Quillbox";
    QTest::newRow("terminal without snippet sets, QUILLBOX_HOME") << "downloads"
                                                                  << "@/snips"
                                                                  << "" << false << "snips";
    // A relative QUILLBOX_HOME would lead to home/elsewhere, so the result "work" shows which of
    // the two won.
    QTest::newRow("terminal folder beats QUILLBOX_HOME") << "work" << "elsewhere" << "" << false << "work";
    // The same current folder as in the first row, but defaultFolder makes the choice pass over it
    // although it holds snippet sets.
    QTest::newRow("desktop entry") << "work" << "" << "" << true << "home/Quillbox";
    QTest::newRow("desktop entry with QUILLBOX_HOME") << "work" << "@/snips" << "" << true << "snips";
    // home has a _SnippetFiles of its own here, so a look for snippet sets alone would answer
    // "home". The expected home/Quillbox needs the separate rule for the home folder.
    QTest::newRow("started in the home folder") << "home" << "" << "" << false << "home/Quillbox";
    QTest::newRow("started in the root") << "/" << "" << "" << false << "home/Quillbox";
    QTest::newRow("home folder with QUILLBOX_HOME") << "home" << "@/snips" << "" << false << "snips";
    QTest::newRow("relative QUILLBOX_HOME is below home") << "home" << "Notes/Q" << "" << false
                                                          << "home/Notes/Q";
    QTest::newRow("current folder gone") << "" << "" << "" << false << "home/Quillbox";
    // A relative option counts from the current folder, whereas a relative QUILLBOX_HOME counts
    // from home. work/sets does not exist, so an option is taken without a look for snippet sets.
    QTest::newRow("option, relative to the current folder") << "work" << "" << "sets" << false << "work/sets";
    QTest::newRow("option beats the desktop start and the variable")
        << "home" << "@/snips" << "@/chosen" << true << "chosen";
    // "/./" drops out and "x/.." cancels itself, which leaves "chosen". The folder x need not
    // exist for that.
    QTest::newRow("option cleaned") << "work" << "" << "@/chosen/./x/.." << false << "chosen";
#ifdef _WIN32
    // As a Windows user writes folders: backslashes, another drive, a network share, any letter case.
    QTest::newRow("QUILLBOX_HOME with backslashes") << "downloads"
                                                    << "@\\snips"
                                                    << "" << false << "snips";
    QTest::newRow("relative option with backslashes") << "work"
                                                      << ""
                                                      << "sets\\sub" << false << "work/sets/sub";
    // The drive letter makes the path absolute, so it is not joined to "work"; the answer comes
    // back with forward slashes.
    QTest::newRow("option on another drive") << "work"
                                             << ""
                                             << "Q:\\sets" << false << "Q:/sets";
    QTest::newRow("option on a network share") << "work"
                                               << ""
                                               << "\\\\server\\share\\sets" << false << "//server/share/sets";
    QTest::newRow("home folder in other letters' case") << "HOME"
                                                        << ""
                                                        << "" << false << "home/Quillbox";
#endif
}

// Builds the scratch tree, turns the short names of the row into real paths and compares the
// chosen folder with the expected one. Each row gets a new tree, so no row sees folders left by
// another.
void TestStartUp::appFolder()
{
    // QFETCH finds a column by the variable's name and type: renaming one here means renaming it
    // in the table too, or the row stops at run time.
    QFETCH(QString, current);
    QFETCH(QString, quillboxHome);
    QFETCH(QString, folderOption);
    QFETCH(bool, defaultFolder);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("home/_SnippetFiles")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("work/_SnippetFiles")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("downloads")));
    const auto resolve = [&](const QString& path) {
        if (path == QLatin1String("/"))
            return QDir::rootPath();
        // Relative values go through untouched, because how ChooseAppFolder resolves them is part
        // of what the rows check.
        if (!path.startsWith(QLatin1Char('@')))
            return path;
        const bool native = path.contains(QLatin1Char('\\'));
        // Replaces the leading "@" alone: "@/snips" becomes the scratch path followed by "/snips".
        // With a backslash in the value, the scratch path is put in with the system's separators
        // too, so that the spelling is not mixed.
        return QString(path).replace(0, 1, native ? QDir::toNativeSeparators(dir.path()) : dir.path());
    };
    FolderEnvironment environment;
    // "" and "/" must not pass through dir.filePath(): the first would become the scratch folder
    // itself instead of a folder that is gone, and the second is absolute, for which
    // QTemporaryDir::filePath() returns an empty string.
    environment.currentFolder =
        current.isEmpty() || current == QLatin1String("/") ? resolve(current) : dir.filePath(current);
    environment.homeFolder = dir.filePath(QStringLiteral("home"));
    environment.quillboxHome = resolve(quillboxHome);
    StartRequest request;
    request.folder = resolve(folderOption);
    request.defaultFolder = defaultFolder;

    // QDir::filePath() leaves an absolute name as it is, so "Q:/sets" is compared unchanged while
    // "work" is put below the scratch folder.
    QCOMPARE(ChooseAppFolder(environment, request), QDir::cleanPath(QDir(dir.path()).filePath(expected)));
}

// The current folder and the home folder are one folder under two spellings. The link shows home's
// _SnippetFiles, so comparing the two paths as text would miss the match and choose the link. The
// answer must be spelled from homeFolder, not through the link.
void TestStartUp::homeReachedThroughALinkIsStillHome()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("home/_SnippetFiles")));
    const QString link = dir.filePath(QStringLiteral("link"));
#ifdef _WIN32
    // QFile::link makes a shortcut file there, which is no folder: a symbolic link to the folder is
    // made instead (with developer mode, or by an administrator).
    ::CreateSymbolicLinkW(windowsPath(link).c_str(),
                          windowsPath(dir.filePath(QStringLiteral("home"))).c_str(),
                          SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    // Looks through the link for the sub-folder rather than at the link itself, as only a link
    // that really leads to home makes the rest of the test meaningful.
    if (!QFileInfo(link + QStringLiteral("/_SnippetFiles")).isDir())
        QSKIP("no folder link can be made here (Wine's CreateSymbolicLinkW answers success, makes none)");
#else
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("home")), link));
#endif
    FolderEnvironment environment;
    environment.currentFolder = link;
    environment.homeFolder = dir.filePath(QStringLiteral("home"));
    QCOMPARE(ChooseAppFolder(environment, StartRequest{}), dir.filePath(QStringLiteral("home/Quillbox")));
}

#ifndef _WIN32
void TestStartUp::displaySession_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("waylandDisplay");
    QTest::addColumn<QString>("sessionType");
    QTest::addColumn<QString>("qpaPlatform");
    QTest::addColumn<QString>("platformArgument");
    QTest::addColumn<QString>("forced");
    QTest::addColumn<bool>("checkX11");
    QTest::addColumn<bool>("noDisplay");
    QTest::addColumn<bool>("nativeWayland");
    QTest::addColumn<bool>("infoLine");
    QTest::addColumn<QString>("named"); // a display system whose Qt support must be there

    QTest::newRow("X11 session") << ":0" << "" << "x11" << "" << "" << "" << true << false << false << false << "";
    QTest::newRow("no display at all") << "" << "" << "" << "" << "" << "" << false << true << false << false << "";
    QTest::newRow("tty session, no display") << "" << "" << "tty" << "" << "" << "" << false << true << false
                                             << false << "";
    // With both displays present the plan forces xcb, asks for the X11 check and brings the
    // XWayland line. The next row reaches the same plan from the session type alone, with
    // WAYLAND_DISPLAY empty.
    QTest::newRow("Wayland with XWayland") << ":0" << "wayland-0" << "wayland" << "" << "" << "xcb" << true
                                           << false << false << true << "";
    QTest::newRow("Wayland session type only") << ":1" << "" << "wayland" << "" << "" << "xcb" << true << false
                                               << false << true << "";
    // Without DISPLAY there is no X server to force Qt onto, so nothing is forced and the plan
    // says nativeWayland instead.
    QTest::newRow("Wayland without XWayland") << "" << "wayland-0" << "wayland" << "" << "" << "" << false
                                              << false << true << false << "";
    // A platform the user names is left alone: nothing forced, no X11 check, no line, and
    // nativeWayland stays false. The name only moves on to namedPlatform.
    QTest::newRow("Wayland chosen by the user") << ":0" << "wayland-0" << "wayland" << "wayland" << "" << ""
                                                << false << false << false << false << "wayland";
    QTest::newRow("offscreen chosen, no display") << "" << "" << "" << "offscreen" << "" << "" << false << false
                                                  << false << false << "offscreen";
    // The Wayland socket does not help a user who insists on xcb: with DISPLAY empty this counts
    // as no display, and there is no X11 display left to check.
    QTest::newRow("-platform xcb without a display") << "" << "wayland-0" << "wayland" << "" << "xcb" << ""
                                                     << false << true << false << false << "";
    // Had the variable won, the plan would name "offscreen" and skip the X11 check. xcb itself
    // leaves namedPlatform empty, here and in the row above.
    QTest::newRow("-platform beats QT_QPA_PLATFORM") << ":0" << "" << "" << "offscreen" << "xcb" << "" << true
                                                     << false << false << false << "";
}

void TestStartUp::displaySession()
{
    QFETCH(QString, display);
    QFETCH(QString, waylandDisplay);
    QFETCH(QString, sessionType);
    QFETCH(QString, qpaPlatform);
    QFETCH(QString, platformArgument);
    QFETCH(QString, forced);
    QFETCH(bool, checkX11);
    QFETCH(bool, noDisplay);
    QFETCH(bool, nativeWayland);
    QFETCH(bool, infoLine);
    QFETCH(QString, named);

    // All five members are QStrings filled by position, so two swapped values would still compile.
    const SessionPlan plan =
        PlanDisplaySession(SessionEnvironment{display, waylandDisplay, sessionType, qpaPlatform, platformArgument});
    QCOMPARE(plan.forcePlatform, forced);
    QCOMPARE(plan.needsX11Display, checkX11);
    QCOMPARE(plan.noDisplay, noDisplay);
    QCOMPARE(plan.nativeWayland, nativeWayland);
    // infoLine is just a yes or no: the rest of the sentence may be reworded, but these words must
    // stay in it.
    QCOMPARE(plan.startUpInfoLine.contains(QLatin1String("Quillbox runs through XWayland")), infoLine);
    QCOMPARE(plan.namedPlatform, named);
}
#endif

void TestStartUp::sessionLine_data()
{
    QTest::addColumn<bool>("throughXWayland");
    QTest::addColumn<bool>("seesEveryKey");
    QTest::addColumn<int>("way");
    QTest::addColumn<int>("notice"); // -1: no line
    // The enums are stored as int because the columns are int. That also leaves room for -1, which
    // stands for an empty optional.
    QTest::newRow("X11 session") << false << true << int(PasteWay::X11Keys) << -1;
    // X11Keys alone does not settle the line: with seesEveryKey true it is XWaylandSession, with
    // false WaylandPastesIntoX11Only.
    QTest::newRow("XWayland, keys of every window seen") << true << true << int(PasteWay::X11Keys)
                                                          << int(Notice::XWaylandSession);
    QTest::newRow("Wayland, virtual keyboard") << true << false << int(PasteWay::VirtualKeyboard)
                                               << int(Notice::WaylandPastesThroughVirtualKeyboard);
    QTest::newRow("Wayland, X11 paste keys only") << true << false << int(PasteWay::X11Keys)
                                                  << int(Notice::WaylandPastesIntoX11Only);
    QTest::newRow("Wayland, no paste keys") << true << false << int(PasteWay::None) << int(Notice::XWaylandSession);
    QTest::newRow("Wayland, remote-desktop permission")
        << true << false << int(PasteWay::RemoteDesktop) << int(Notice::WaylandPastesThroughPortal);
    // The first three inputs equal those of "Wayland, X11 paste keys only"; the refusal, passed as
    // the fourth argument, makes the difference.
    QTest::newRow("Wayland, permission refused")
        << true << false << int(PasteWay::X11Keys) << int(Notice::WaylandPastePermissionRefused);
    QTest::newRow("Windows, SendInput") << false << true << int(PasteWay::SendInput) << -1;
}

void TestStartUp::sessionLine()
{
    QFETCH(bool, throughXWayland);
    QFETCH(bool, seesEveryKey);
    QFETCH(int, way);
    QFETCH(int, notice);
    // The row's name is an input here: "refused" in it sets the fourth argument. Renaming that row
    // without the word would ask for the ordinary X11 case and fail.
    const bool refused = QByteArray(QTest::currentDataTag()).contains("refused");
    const std::optional<Notice> line = SessionNotice(throughXWayland, seesEveryKey, PasteWay(way), refused);
    QCOMPARE(line ? int(*line) : -1, notice);
    if (!line)
        return;
    // Said in the interface language.
    TextTables texts;
    // Setting the language is not enough by itself; ApplyLanguage() follows before a text is read.
    // Every notice in the table must then begin with the same German words.
    texts.InterfaceLanguage = QStringLiteral("German");
    texts.ApplyLanguage();
    QVERIFY(texts.notice(*line).startsWith(QStringLiteral("Wayland Sitzung: ")));
}

void TestStartUp::qtOptionsAreNotTheProgramsOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("ours");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("platform");

    QTest::newRow("none") << QStringList{"quillbox"} << QStringList{"quillbox"} << "" << "";
    QTest::newRow("ours only") << QStringList{"quillbox", "--folder", "x", "--default-folder"}
                               << QStringList{"quillbox", "--folder", "x", "--default-folder"} << "" << "";
    // "-style Fusion" and "-reverse" go although no field reports them, and "-reverse" takes no
    // value with it. "--platform" with two dashes counts like one dash. What is left is the
    // program name and "-f x", in their old order.
    QTest::newRow("Qt's mixed in") << QStringList{"quillbox", "-display", ":3", "-f", "x", "-style", "Fusion",
                                                  "--platform", "xcb", "-reverse"}
                                   << QStringList{"quillbox", "-f", "x"} << ":3" << "xcb";
    // "--" itself stays in the list, so that the program's own parser also stops reading options
    // there.
    QTest::newRow("after -- nothing is Qt's") << QStringList{"quillbox", "--", "-display", ":3"}
                                              << QStringList{"quillbox", "--", "-display", ":3"} << "" << "";
    // With no value after it, "-display" is not taken out but left among the program's own
    // arguments, and the display stays empty.
    QTest::newRow("Qt option without its value") << QStringList{"quillbox", "-display"}
                                                  << QStringList{"quillbox", "-display"} << "" << "";
}

void TestStartUp::qtOptionsAreNotTheProgramsOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, ours);
    QFETCH(QString, display);
    QFETCH(QString, platform);

    const SplitArguments split = SplitQtArguments(arguments);
    QCOMPARE(split.ours, ours);
    QCOMPARE(split.displayArgument, display);
    QCOMPARE(split.platformArgument, platform);
}

#ifndef _WIN32
void TestStartUp::waylandDisplayReached_data()
{
    QTest::addColumn<QString>("socket");  // "listening", "left behind" (bound, nobody listens) or "none"
    QTest::addColumn<QString>("display"); // WAYLAND_DISPLAY; "@" stands for the runtime folder
    QTest::addColumn<bool>("runtimeKnown");
    QTest::addColumn<bool>("reached");

    QTest::newRow("compositor answers") << "listening"
                                        << "wayland-7" << true << true;
    // An absolute name needs no runtime folder, so runtimeKnown is false and the socket is still
    // reached.
    QTest::newRow("absolute path") << "listening"
                                   << "@/wayland-7" << false << true;
    // The socket file exists but connecting to it is refused, so a test for the file alone would
    // give the wrong answer.
    QTest::newRow("socket left by a compositor that is gone") << "left behind"
                                                              << "wayland-7" << true << false;
    QTest::newRow("no socket") << "none"
                               << "wayland-7" << true << false;
    // The socket here is called wayland-7. A fallback to wayland-0 finds no such file in the
    // scratch folder, so the answer is false.
    QTest::newRow("empty name means wayland-0") << "listening"
                                                << "" << true << false;
    QTest::newRow("no runtime folder") << "listening"
                                       << "wayland-7" << false << false;
}

void TestStartUp::waylandDisplayReached()
{
    QFETCH(QString, socket);
    QFETCH(QString, display);
    QFETCH(bool, runtimeKnown);
    QFETCH(bool, reached);

    QTemporaryDir runtime;
    const QByteArray path = QFile::encodeName(runtime.filePath(QStringLiteral("wayland-7")));
    int fd = -1;
    if (socket != QLatin1String("none")) {
        // The leading :: is needed: the local string called socket hides the system function of
        // that name.
        fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        // The braces fill the structure with zeros. The copy below brings the path without its
        // end, so those zeros terminate it.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        // Listening is enough for a connection to succeed: the system queues it, so this one
        // thread need not accept it. "left behind" stops after the bind.
        if (socket == QLatin1String("listening"))
            QCOMPARE(::listen(fd, 4), 0);
    }
    display.replace(QLatin1Char('@'), runtime.path());
    QCOMPARE(CanReachWaylandDisplay(display, runtimeKnown ? runtime.path() : QString()), reached);
    // Closed only after the check, since a socket that is closed no longer answers.
    if (fd >= 0)
        ::close(fd);
}
#endif

// A first start where the sub-folders cannot be made: one box, naming the first folder and the
// system's reason in the system's words, not the missing files that follow from it.
void TestStartUp::folderThatCannotBeMadeIsToldWithItsCause_data()
{
    QTest::addColumn<QString>("blocked"); // the file that stands where a folder belongs
    QTest::addColumn<QString>("appFolder");
    QTest::addColumn<QString>("named");
    QTest::addColumn<int>("error");
    // Windows answers "path not found" for a folder below a file.
#ifdef _WIN32
    const int belowAFile = ENOENT;
#else
    const int belowAFile = ENOTDIR;
#endif
    // The application folder is itself a file, so the first sub-folder to be made is the one
    // named, file/_SnippetFiles.
    QTest::newRow("a file as the application folder") << "file"
                                                      << "file"
                                                      << "file/_SnippetFiles" << belowAFile;
    // An empty appFolder means the scratch folder itself. The name _SnippetFiles is taken by a
    // file, which is told as "not a folder" (ENOTDIR) on both systems, not as "already exists".
    QTest::newRow("a file as the snippet folder") << "_SnippetFiles"
                                                  << ""
                                                  << "_SnippetFiles" << ENOTDIR;
}

void TestStartUp::folderThatCannotBeMadeIsToldWithItsCause()
{
    QFETCH(QString, blocked);
    QFETCH(QString, appFolder);
    QFETCH(QString, named);
    QFETCH(int, error);
    FakeProgram program;
    QFile blocker(program.dir.filePath(blocked));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // For an empty name filePath() ends in a slash; cleanPath() removes it.
    program.parts.folders.appFolder =
        QDir::toNativeSeparators(QDir::cleanPath(program.dir.filePath(appFolder)));
    StartUp(program.parts);

    // Comparing the whole list also proves that no second box follows. The first arg() call fills
    // %1 and %2 together and leaves %3 for the number; on Linux ENOTDIR is error 20.
    QCOMPARE(program.boxes.texts(),
             QStringList{QStringLiteral("The folder %1 cannot be created: %2 (error %3). Snippet sets and "
                                        "settings cannot be saved there.")
                             .arg(QDir::toNativeSeparators(program.dir.filePath(named)),
                                  QString::fromLocal8Bit(std::strerror(error)))
                             .arg(error)});
}

// MakeFolderPath answers an empty string on success, or else the first part of the path that
// failed, with the cause in error.
void TestStartUp::folderPathIsMadeOrTheFirstFailureNamed()
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    int error = 0;
    // For file/a/b the answer is "file", the part that stands in the way, and not file/a, the
    // first folder that could not be made.
    QCOMPARE(MakeFolderPath(dir.filePath(QStringLiteral("file/a/b")), error), blocker.fileName());
    QCOMPARE(error, ENOTDIR);
    QCOMPARE(MakeFolderPath(dir.filePath(QStringLiteral("a/b/c")), error), QString());
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("a/b/c"))).isDir());
    QCOMPARE(MakeFolderPath(dir.filePath(QStringLiteral("a/b/c")), error), QString()); // already there
    // In the system's spelling, as QUILLBOX_HOME or --folder give it.
    QCOMPARE(MakeFolderPath(QDir::toNativeSeparators(dir.filePath(QStringLiteral("file/a"))), error),
             blocker.fileName());
    QCOMPARE(error, ENOTDIR);
    QCOMPARE(MakeFolderPath(QDir::toNativeSeparators(dir.filePath(QStringLiteral("d/e"))), error), QString());
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("d/e"))).isDir());
}

#ifdef _WIN32
// A folder on a drive that is not there (a USB stick taken out) or on a share of a server that does
// not answer: the folder on it is named, not the drive's or the share's root, which no program makes.
void TestStartUp::folderOnAMissingDriveOrShareIsNamed_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("named");
    QString drive;
    // Takes the first letter from Q to Y that has no drive: with Q: in use and R: free, the row
    // tests R:/.
    for (char letter = 'Q'; letter <= 'Y' && drive.isEmpty(); ++letter) {
        const QString root = QLatin1Char(letter) + QStringLiteral(":/");
        if (!QDir::drives().contains(QFileInfo(root)))
            drive = root;
    }
    // With all nine letters in use the table fails here, before a row could try to make folders on
    // a real drive.
    QVERIFY(!drive.isEmpty());
    QTest::newRow("drive not there") << drive + QStringLiteral("Quillbox/_SnippetFiles")
                                     << drive + QStringLiteral("Quillbox");
    // Goes in with backslashes and comes out with slashes. The server and share together count as
    // the root, so the first folder below them is named.
    QTest::newRow("share not there") << QStringLiteral("\\\\quillbox-no-server\\sets\\Quillbox\\_Settings")
                                     << QStringLiteral("//quillbox-no-server/sets/Quillbox");
}

void TestStartUp::folderOnAMissingDriveOrShareIsNamed()
{
    QFETCH(QString, path);
    QFETCH(QString, named);
    int error = 0;
    QCOMPARE(MakeFolderPath(path, error), named);
    // A missing root gives ENOENT, which tells it apart from a file in the way, ENOTDIR.
    QCOMPARE(error, ENOENT);
}
#endif

// Starts a QCoreApplication without a display, so the tests in this class must not create widgets.
QTEST_GUILESS_MAIN(TestStartUp)
#include "test_start_up.moc"
