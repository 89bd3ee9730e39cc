/*
 * Start-up builds the QApplication, then the services, the program data that refers to them, and
 * last the dialog, which runs modally. All of them are locals of one function, so they are
 * destroyed in reverse order and each outlives what was built on it.
 */
#include "app/CQuillboxApp.h"

#include "app/CQuillboxDlg.h"
#include "common/Program.h"
#include "platform/Clock.h"
#include "platform/UnavailableInputPlatform.h"
#include "platform/qt/QtClipboardService.h"
#include "platform/qt/QtDesktopService.h"
#include "platform/qt/QtMessageBoxService.h"
#include "platform/x11/PlatformFactory.h"

#include <QApplication>
#include <QDir>
#include <memory>

namespace {

// Global keys and synthesised input need the program's own window on X11 too: a window shown
// through another display system is not among the X server's windows.
std::unique_ptr<InputPlatform> inputPlatformForThisSession()
{
    // The platform name is known only once the QApplication exists, so this must be called after
    // it is built.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return std::make_unique<UnavailableInputPlatform>(
            QStringLiteral("AltGr entry is not available in this session: global keys cannot be read "
                           "outside X11 (display system: %1).")
                .arg(QGuiApplication::platformName()));
    }
    return createInputPlatform();
}

} // namespace

CQuillboxApp::CQuillboxApp(int& argc, char** argv) : m_argc(argc), m_argv(argv) {}

int CQuillboxApp::InitInstance()
{
    QApplication app(m_argc, m_argv);
    QApplication::setApplicationName(QStringLiteral("Quillbox"));
    QApplication::setStyle(QStringLiteral("Fusion"));

    SystemClock clock;
    QtMessageBoxService boxes;
    QtClipboardService clipboard;
    QtDesktopService desktop;
    const std::unique_ptr<InputPlatform> input = inputPlatformForThisSession();
    Program program(Services{clock, boxes, clipboard, desktop, *input});

    CQuillboxDlg dialog(program);
    // The message boxes are needed to build the program, before there is a dialog, so their parent
    // is set afterwards.
    boxes.setParentWidget(&dialog);
    dialog.OnInitDialog(QDir::currentPath());
    // The dialog's result is dropped: the exit code is 0 however it ends.
    dialog.exec();
    return 0;
}
