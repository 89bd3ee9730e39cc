#include "program/CQuillboxApp.h"

#include "app/CQuillboxDlg.h"
#include "app/EntryWindow.h"
#include "common/SystemFiles.h"
#include "common/Version.h"
#include "platform/Clock.h"
#include "platform/qt/QtClipboardService.h"
#include "platform/qt/QtFileWatchService.h"
#include "platform/qt/QtMessageBoxService.h"
#include "platform/qt/QtMonotonicClock.h"
#include "program/DesktopSession.h"
#include "program/ProgramParts.h"
#include "program/SessionEnd.h"
#include "program/SingleInstance.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QLocale>
#include <QSessionManager>
#include <QTimer>
#include <memory>

namespace {

// The texts of the desktop's language, for what is said before the settings are read.
const TextTableSet& textsOfThisDesktop()
{
    return QLocale().language() == QLocale::German ? GermanTables() : EnglishTables();
}

} // namespace

CQuillboxApp::CQuillboxApp(int& argc, char** argv) : m_argc(argc), m_argv(argv) {}

CQuillboxApp::~CQuillboxApp() = default;

int CQuillboxApp::InitInstance()
{
    const int early = prepare();
    if (early >= 0)
        return early;
    return runDialog();
}

int CQuillboxApp::prepare()
{
    // A core application only: --help and --version answer, and a start without a display is told
    // plainly, before anything connects to a display.
    QCoreApplication core(m_argc, m_argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quillbox"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLBOX_VERSION));

    const SplitArguments split = SplitQtArguments(QCoreApplication::arguments());
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Numbered text snippets for the clipboard and any editor.\n\n"
                       "Started in a folder that holds _SnippetFiles, Quillbox keeps its snippet sets\n"
                       "and settings there. Started anywhere else, or from the desktop menu, it uses\n"
                       "$QUILLBOX_HOME, else ~/Quillbox."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption folderOption(
        {QStringLiteral("f"), QStringLiteral("folder")},
        QStringLiteral("Keep the snippet sets and settings in <folder> (created when missing)."),
        QStringLiteral("folder"));
    const QCommandLineOption defaultFolderOption(
        QStringLiteral("default-folder"),
        QStringLiteral("Use $QUILLBOX_HOME, else ~/Quillbox, whatever the current folder is."));
    const QCommandLineOption entryOption(
        QStringLiteral("entry"),
        QStringLiteral(
            "Start a snippet entry in the running Quillbox, as a tap of AltGr does (with --folder:\n"
            "in the one that runs there): bind this to a key in your desktop's shortcut settings."));
    parser.addOption(folderOption);
    parser.addOption(defaultFolderOption);
    parser.addOption(entryOption);
    // A wrong option is told in one line, with the way to the right ones, as command-line programs do.
    const QString seeHelp = QStringLiteral("Try 'quillbox --help' for the options.");
    if (!parser.parse(split.ours)) {
        SayOnStandardError(QStringLiteral("quillbox: %1\n%2").arg(parser.errorText(), seeHelp));
        return 1;
    }
    parser.process(split.ours); // answers --help, --help-all and --version itself, and ends
    if (!parser.positionalArguments().isEmpty()) {
        SayOnStandardError(QStringLiteral("quillbox: unexpected argument '%1' (a folder is given with --folder).\n%2")
                .arg(parser.positionalArguments().constFirst(), seeHelp));
        return 1;
    }
    m_request.folder = parser.value(folderOption);
    m_request.defaultFolder = parser.isSet(defaultFolderOption);
    m_request.displayArgument = split.displayArgument;
    m_request.platformArgument = split.platformArgument;

    const int unusable = DesktopSession::prepareDisplay(split, m_argc, m_argv, m_startUpInfoLine);
    if (unusable >= 0)
        return unusable;

    FolderEnvironment folders;
    folders.currentFolder = QDir::currentPath();
    folders.homeFolder = QDir::homePath();
    folders.quillboxHome = qEnvironmentVariable("QUILLBOX_HOME");
    const QString chosen = ChooseAppFolder(folders, m_request);
    if (parser.isSet(entryOption))
        return requestEntry(chosen, !m_request.folder.isEmpty() || m_request.defaultFolder);
    int folderError = 0;
    const QString notMade = MakeFolderPath(chosen, folderError);
    if (!notMade.isEmpty() || !QDir::setCurrent(chosen)) {
        // Started from the desktop menu, standard error is read by nobody: the desktop says it too.
        if (notMade.isEmpty())
            DesktopSession::tell(QStringLiteral("Quillbox cannot use the folder %1 for its snippet sets and settings: it "
                                "cannot be entered.")
                     .arg(QDir::toNativeSeparators(chosen)));
        else
            DesktopSession::tell(textsOfThisDesktop()
                     .NoticeTable.at(int(Notice::FolderCannotBeMade))
                     .arg(QDir::toNativeSeparators(notMade), errnoText(folderError))
                     .arg(folderError));
        return 1;
    }
    // In the system's own spelling, so that every path shown or opened below it uses one separator.
    m_appFolder = QDir::toNativeSeparators(QDir::currentPath());
    if (!m_startUpInfoLine.isEmpty())
        SayOnStandardError(m_startUpInfoLine);
    // From a terminal, where the files went is the first thing to know.
    SayOnStandardError(QStringLiteral("Quillbox: ") + EnglishTables()
                                           .NoticeTable.at(int(Notice::AppFolderInUse))
                                           .arg(QDir::toNativeSeparators(m_appFolder)));

    m_instance = std::make_unique<SingleInstance>(m_appFolder);
    switch (m_instance->claim()) {
    case SingleInstance::Claim::First:
        return -1;
    case SingleInstance::Claim::HandedOver:
        SayOnStandardError(QStringLiteral("Quillbox already runs in %1: its window was brought to the front.")
                .arg(QDir::toNativeSeparators(m_appFolder)));
        m_instance.reset();
        return 0;
    case SingleInstance::Claim::Refused:
        SayOnStandardError(m_instance->message());
        m_instance.reset();
        return 1;
    }
    return 1;
}

int CQuillboxApp::requestEntry(const QString& chosen, bool folderNamed)
{
    // Only a running copy can take the keyboard for an entry: nothing starts here. The copy is
    // the user's one copy wherever it runs, unless the folder was named.
    const TextTableSet& texts = textsOfThisDesktop();
    const auto notice = [&texts](Notice key) { return texts.NoticeTable.at(int(key)); };
    if (folderNamed) {
        if (SingleInstance::requestEntry(chosen))
            return 0;
        DesktopSession::tell(notice(Notice::EntryNotRunningIn).arg(QDir::toNativeSeparators(chosen)));
        return 1;
    }
    const QStringList running = SingleInstance::runningFolders();
    if (running.size() == 1 && SingleInstance::requestEntry(running.constFirst()))
        return 0;
    if (running.size() <= 1) {
        DesktopSession::tell(notice(Notice::EntryNoCopyRunning));
        return 1;
    }
    QStringList shown;
    for (const QString& folder : running)
        shown << QDir::toNativeSeparators(folder);
    DesktopSession::tell(notice(Notice::EntrySeveralRunning).arg(shown.join(QStringLiteral(", ")), shown.constFirst()));
    return 1;
}

int CQuillboxApp::runDialog()
{
    QApplication app(m_argc, m_argv);
    QApplication::setApplicationName(QStringLiteral("Quillbox"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLBOX_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("io.github.quillbox.Quillbox"));
    QApplication::setStyle(QStringLiteral("Fusion"));

    SystemClock clock;
    QtMessageBoxService boxes;
    QtClipboardService clipboard;
    const std::unique_ptr<DesktopService> desktop = DesktopSession::documentOpener();
    const std::unique_ptr<DesktopSession> session = DesktopSession::open();
    InputPlatform& input = session->input();
    QtFileWatchService fileWatch;
    QtMonotonicClock monotonicClock;
    ProgramParts parts(Services{clock, boxes, clipboard, *desktop, input, fileWatch, monotonicClock}, m_appFolder);

    CQuillboxDlg dialog(parts.dialogParts());
    boxes.setParentWidget(&dialog);
    // A later start in the same folder brings this window to the front instead of running twice.
    QObject::connect(m_instance.get(), &SingleInstance::raiseRequested, &dialog, [&dialog, &input] {
        if (dialog.keptInTray()) {
            dialog.ToggleFromTray(); // shown again by the loop below
            return;
        }
        dialog.setWindowState(dialog.windowState() & ~Qt::WindowMinimized);
        dialog.show();
        dialog.raise();
        dialog.activateWindow();
        // As a pager asks: the window manager grants it even though the user's last input went
        // to another program.
        if (input.available())
            input.activate(WindowId(dialog.winId()));
    });
    // Where the keys typed into other programs cannot be seen, the entry opens a window of its own.
    EntryWindow entryWindow([&parts](int virtualKey) { parts.ownWindowEntry.KeyDown(virtualKey); },
                            [&parts] { parts.ownWindowEntry.FocusLost(); });
    entryWindow.setTexts(&parts.texts);
    parts.ownWindowEntry.setChangeObserver(
        [&entryWindow](const NumberEntry& entry) { entryWindow.showEntry(entry); });
    const auto startEntry = [&parts, &input] {
        if (input.seesKeysOfEveryWindow())
            parts.altGrEntry.StartEntryNow();
        else
            parts.ownWindowEntry.Start();
    };
    QObject::connect(m_instance.get(), &SingleInstance::entryRequested, &dialog, startEntry);
    m_instance->listen();

    dialog.OnInitDialog();
    // In the interface language, known now that the settings were read.
    session->start({parts.settings, parts.reporter, !m_startUpInfoLine.isEmpty(), &dialog,
                    [&dialog] { dialog.SaveSettings(); }, startEntry});
    parts.reporter.AppendInfoLine(
        parts.reporter.notice(Notice::AppFolderInUse).arg(QDir::toNativeSeparators(m_appFolder)));

    // Unsaved changes outlive a session that ends without the close question: a copy of them is
    // kept beside the settings from shortly after each change, and offered back at the next start.
    QObject::connect(dialog.tickTimer(), &QTimer::timeout, &dialog, [&parts] { parts.recovery.Update(); });
    QTimer::singleShot(0, &dialog, [&parts] { parts.recovery.OfferAtStart(); });
    // The session ends (a logout, a shutdown, kill): no question can be answered now. What the user
    // would lose is kept (the settings, the copy of the changes); the set itself is not written.
    const auto keepForNextStart = [&dialog, &parts] {
        dialog.SaveSettings();
        parts.recovery.Update();
    };
#ifndef QT_NO_SESSIONMANAGER
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &dialog,
                     [keepForNextStart](QSessionManager&) { keepForNextStart(); });
#endif
    bool endedBySession = false;
    SessionEnd sessionEnd;
    QObject::connect(&sessionEnd, &SessionEnd::ending, &dialog, [&endedBySession, keepForNextStart] {
        endedBySession = true;
        // First every event loop is told to end, so a box that must report a failed write
        // cannot hold the ending session up.
        QCoreApplication::exit(0);
        keepForNextStart();
    });
    // Modal to its parent, which it has none of: it blocks no other window of the program. Modal
    // to the whole program, it would keep the keys from the entry window, which must then be
    // modal itself, and window managers hand the focus to the program's main window when a modal
    // window without a parent closes, never back to the user's editor.
    dialog.setWindowModality(Qt::WindowModal);
    // Hidden in the tray, the window has left exec(): the program waits there until the window
    // is shown again (and runs it again) or Quit closes it. A window hidden in the tray is no
    // reason to end.
    QApplication::setQuitOnLastWindowClosed(false);
    for (;;) {
        dialog.exec();
        if (endedBySession || !dialog.keptInTray())
            break;
        QEventLoop inTray;
        QObject::connect(&dialog, &CQuillboxDlg::leftTray, &inTray, &QEventLoop::quit);
        inTray.exec();
        if (endedBySession || dialog.closedFromTray())
            break;
    }
    // Closed by the user: the close question was answered (or there was none), nothing to keep.
    if (!endedBySession)
        parts.recovery.Discard();
    m_instance.reset();
    return 0;
}
