// Start-up probe: starts a window, ends the process right after its first paint.
// Built twice: as Quillbox's dialog in a fresh folder (STARTUP_QUILLBOX), and as a minimal
// dialog with the same number of buttons, two lists and a combo box (the baseline).
// With the argument "idle" the baseline stays open with an empty 500 ms timer, as the idle
// reference for the running program.
// Further arguments:
//   --folder DIR  Quillbox starts in DIR (prepared data) instead of a fresh folder
//   --click       after the first paint, click a line of the snippet list and paint the whole
//                 window again, as the first click after start does; then end
//   --latency     after the first paint, print the milliseconds from a tool-tip event on the
//                 first number button to its painted tip, and from one wheel step over the
//                 snippet list to the whole list painted again (medians of 5, wall clock and
//                 the thread's CPU time); then end
//   --phases      print the milliseconds from main() to: the application object made, the
//                 dialog built, its first paint event, and the end of that paint's turn
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#ifdef STARTUP_QUILLBOX
#include "app/CQuillboxDlg.h"
#include "program/ProgramParts.h"
#include "platform/Clock.h"
#include "platform/UnavailableInputPlatform.h"
#include "platform/qt/QtMonotonicClock.h"
#include "platform/qt/QtClipboardService.h"
#include "platform/qt/QtDesktopService.h"
#include "platform/qt/QtFileWatchService.h"
#include "platform/qt/QtMessageBoxService.h"
#endif

namespace {

struct Options {
    QString folder;
    bool click = false;
    bool latency = false;
    bool idle = false;
    bool phases = false;
};

// Milliseconds since main() began, for --phases.
QElapsedTimer sinceMain;
Options g_options;

void phase(const char* name)
{
    if (g_options.phases)
        std::fprintf(stderr, "%s %.2f\n", name, double(sinceMain.nsecsElapsed()) / 1e6);
}

Options parse(int argc, char* argv[])
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--folder" && i + 1 < argc)
            o.folder = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--click")
            o.click = true;
        else if (a == "--latency")
            o.latency = true;
        else if (a == "--phases")
            o.phases = true;
        else if (a == "idle")
            o.idle = true;
    }
    return o;
}

// Wall-clock and CPU milliseconds of one measured step: the wall clock also counts time spent
// waiting for a core when the machine is busy with other work.
struct Span {
    double wall = 0;
    double cpu = 0;
};

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

class Stopwatch {
public:
    Stopwatch() : m_cpu(threadCpuMs()) { m_wall.start(); }
    Span span() const { return {double(m_wall.nsecsElapsed()) / 1e6, threadCpuMs() - m_cpu}; }

private:
    QElapsedTimer m_wall;
    double m_cpu;
};

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

QWidget* shownToolTip()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->inherits("QTipLabel") && w->isVisible())
            return w;
    }
    return nullptr;
}

// Milliseconds from a tool-tip event on the button to its tip painted on the screen.
Span tipLatency(QWidget* button)
{
    const Stopwatch clock;
    const QPoint at = button->rect().center();
    QHelpEvent help(QEvent::ToolTip, at, button->mapToGlobal(at));
    QApplication::sendEvent(button, &help);
    QApplication::processEvents();
    if (QWidget* tip = shownToolTip())
        tip->repaint();
    const Span span = clock.span();
    if (QWidget* tip = shownToolTip())
        tip->hide();
    return span;
}

// Milliseconds from one wheel step over the list to the list painted again, all of it (as
// after a focus change), not only the lines the step scrolled in.
Span wheelLatency(QListWidget* list, int direction)
{
    const Stopwatch clock;
    QWidget* viewport = list->viewport();
    const QPointF at = viewport->rect().center();
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120 * direction), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    viewport->repaint();
    return clock.span();
}

void clickLine(QListWidget* list, int row)
{
    QWidget* viewport = list->viewport();
    const QRect line = list->visualItemRect(list->item(row)).intersected(viewport->rect());
    const QPointF at = line.isValid() ? QPointF(line.center()) : QPointF(viewport->rect().center());
    const QPointF global = viewport->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
}

// After the watched window's first paint: the chosen measurement, then the end.
class FirstPaint : public QObject {
public:
    FirstPaint(const Options& options, QWidget* button, QListWidget* list)
        : m_options(options), m_button(button), m_list(list)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            phase("paint");
            auto* dialog = static_cast<QDialog*>(watched);
            QTimer::singleShot(0, qApp, [this, dialog] { afterFirstPaint(dialog); });
        }
        return false;
    }

private:
    void afterFirstPaint(QDialog* dialog)
    {
        phase("painted");
        if (m_options.click) {
            clickLine(m_list, 1);
            dialog->repaint();
        }
        if (m_options.latency) {
            std::vector<double> tips;
            std::vector<double> tipsCpu;
            std::vector<double> wheels;
            std::vector<double> wheelsCpu;
            for (int i = 0; i < 5; ++i) {
                const Span tip = tipLatency(m_button);
                tips.push_back(tip.wall);
                tipsCpu.push_back(tip.cpu);
                const Span wheel = wheelLatency(m_list, i % 2 ? 1 : -1);
                wheels.push_back(wheel.wall);
                wheelsCpu.push_back(wheel.cpu);
            }
            std::printf("tip_ms %.2f wheel_ms %.2f tip_cpu_ms %.2f wheel_cpu_ms %.2f\n", medianOf(tips),
                        medianOf(wheels), medianOf(tipsCpu), medianOf(wheelsCpu));
            std::fflush(stdout);
        }
        dialog->done(0);
    }

    Options m_options;
    QWidget* m_button;
    QListWidget* m_list;
    bool m_seen = false;
};

} // namespace

int main(int argc, char* argv[])
{
    sinceMain.start();
    g_options = parse(argc, argv);
    std::atexit([] { phase("ended"); });
    const Options& options = g_options;
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    phase("application");
#ifdef STARTUP_QUILLBOX
    QTemporaryDir fresh;
    const QString folder = options.folder.isEmpty() ? fresh.path() : options.folder;
    SystemClock clock;
    QtMessageBoxService boxes;
    QtClipboardService clipboard;
    QtDesktopService desktop;
    UnavailableInputPlatform input;
    QtFileWatchService fileWatch;
    QtMonotonicClock monotonicClock;
    ProgramParts parts(Services{clock, boxes, clipboard, desktop, input, fileWatch, monotonicClock}, folder);
    CQuillboxDlg dialog(parts.dialogParts());
    FirstPaint probe(options, dialog.control(1001), qobject_cast<QListWidget*>(dialog.control(1000)));
    dialog.installEventFilter(&probe);
    dialog.OnInitDialog();
    phase("built");
    dialog.exec();
#else
    QDialog dialog;
    dialog.setFixedSize(369, 915);
    QPushButton* first = nullptr;
    for (int i = 0; i < 108; ++i) {
        auto* button = new QPushButton(QString::number(i), &dialog);
        button->setGeometry(5 + (i % 4) * 40, 5 + (i / 4) * 30, 36, 20);
        if (!first) {
            first = button;
            first->setToolTip(QStringLiteral("Musterstadt, den @@d.monat.yyyy@@"));
        }
    }
    auto* list = new QListWidget(&dialog);
    for (int i = 0; i < 52; ++i)
        list->addItem(QStringLiteral("#%1: empty").arg(i));
    new QListWidget(&dialog);
    auto* box = new QComboBox(&dialog);
    box->setEditable(true);
    box->addItems(QStringList(11, QStringLiteral("entry")));
    QTimer tick;
    phase("built");
    FirstPaint probe(options, first, list);
    if (options.idle) {
        QObject::connect(&tick, &QTimer::timeout, [] {});
        tick.start(500);
    } else {
        dialog.installEventFilter(&probe);
    }
    dialog.exec();
#endif
    return 0;
}
