#include "app/CQuillboxApp.h"

#include "app/CQuillboxDlg.h"
#include "common/Program.h"
#include "platform/Clock.h"
#include "platform/UnavailableInputPlatform.h"
#include "platform/qt/QtClipboardService.h"
#include "platform/qt/QtDesktopService.h"
#include "platform/qt/QtMessageBoxService.h"
#include "platform/x11/X11InputPlatform.h"

#include <QApplication>
#include <QDir>
#include <memory>

namespace {

// Global keys and synthesised input need an X display; anywhere else the program runs
// without them and says so when the AltGr option is switched on.
std::unique_ptr<InputPlatform> createInputPlatform()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return std::make_unique<UnavailableInputPlatform>(
            QStringLiteral("AltGr entry is not available in this session: global keys cannot be read "
                           "without an X display (display system: %1).")
                .arg(QGuiApplication::platformName()));
    }
    X11InputPlatform::OpenResult opened = X11InputPlatform::open();
    if (!opened.platform)
        return std::make_unique<UnavailableInputPlatform>(opened.failure);
    return std::move(opened.platform);
}

}  // namespace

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
    const std::unique_ptr<InputPlatform> input = createInputPlatform();
    Program program(Services{clock, boxes, clipboard, desktop, *input});

    CQuillboxDlg dialog(program);
    boxes.setParentWidget(&dialog);
    dialog.OnInitDialog(QDir::currentPath());
    dialog.exec();
    return 0;
}
