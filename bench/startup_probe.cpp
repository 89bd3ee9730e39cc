// Start-up probe: starts a window, ends the process right after its first paint.
// Built twice: as Quillbox's dialog in a fresh folder (STARTUP_QUILLBOX), and as a minimal
// dialog with the same number of buttons, two lists and a combo box (the baseline).
// With the argument "idle" the baseline stays open with an empty 500 ms timer, as the idle
// reference for the running program.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#ifdef STARTUP_QUILLBOX
#include "app/CQuillboxDlg.h"
#include "common/Program.h"
#include "platform/Clock.h"
#include "platform/UnavailableInputPlatform.h"
#include "platform/qt/QtClipboardService.h"
#include "platform/qt/QtDesktopService.h"
#include "platform/qt/QtMessageBoxService.h"
#endif

namespace {

// Ends the event loop once the watched window has painted.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, qApp, [watched] { static_cast<QDialog*>(watched)->done(0); });
        }
        return false;
    }

private:
    bool m_seen = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    FirstPaint probe;
#ifdef STARTUP_QUILLBOX
    QTemporaryDir folder;
    SystemClock clock;
    QtMessageBoxService boxes;
    QtClipboardService clipboard;
    QtDesktopService desktop;
    UnavailableInputPlatform input;
    Program program(Services{clock, boxes, clipboard, desktop, input});
    CQuillboxDlg dialog(program);
    dialog.installEventFilter(&probe);
    dialog.OnInitDialog(folder.path());
    dialog.exec();
#else
    QDialog dialog;
    dialog.setFixedSize(369, 915);
    for (int i = 0; i < 108; ++i) {
        auto* button = new QPushButton(QString::number(i), &dialog);
        button->setGeometry(5 + (i % 4) * 40, 5 + (i / 4) * 30, 36, 20);
    }
    auto* list = new QListWidget(&dialog);
    for (int i = 0; i < 52; ++i)
        list->addItem(QStringLiteral("#%1: empty").arg(i));
    new QListWidget(&dialog);
    auto* box = new QComboBox(&dialog);
    box->setEditable(true);
    box->addItems(QStringList(11, QStringLiteral("entry")));
    QTimer tick;
    if (argc > 1 && QByteArray(argv[1]) == "idle") {
        QObject::connect(&tick, &QTimer::timeout, [] {});
        tick.start(500);
    } else {
        dialog.installEventFilter(&probe);
    }
    dialog.exec();
#endif
    return 0;
}
