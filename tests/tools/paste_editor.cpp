// A minimal editor for tests that drive other applications: one multi-line text field that
// pastes the CLIPBOARD on Shift+Insert, and leaves its text behind in a file when it ends.
//
//   paste_editor [--primary] [--maximized] [--write-each-change] TITLE OUTPUT_FILE [X Y [WIDTH HEIGHT]]
//
// --primary: Shift+Insert pastes the PRIMARY selection instead, as terminals do.
// --maximized: the window shows maximised.
// --write-each-change: the text goes to OUTPUT_FILE after every change too (written beside it and
// renamed over it), so a test in another process reads it at any moment; and whether the window is
// the active one to OUTPUT_FILE.active ("1" or "0") whenever that changes.
//
// The window gets TITLE and is placed with its frame at X,Y (default 100,100). When the window
// closes, or the process gets SIGTERM or SIGINT, the text is written to OUTPUT_FILE as UTF-8 and
// the program ends. Once the window is shown it prints "window <id>" (the X window, decimal) on
// standard output, so a test can find it without searching by title, and after every change of
// the text "text <UTF-8, percent-encoded>", so a test knows when typed or pasted text has arrived.

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <unistd.h>
#include <utility>

namespace {

class EditorWindow : public QPlainTextEdit {
public:
    EditorWindow(QString outputPath, bool pastePrimary)
        : m_outputPath(std::move(outputPath)), m_pastePrimary(pastePrimary)
    {
    }

    // Writes the text once, however the program ends.
    void saveText()
    {
        if (m_saved)
            return;
        m_saved = true;
        QFile file(m_outputPath);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(toPlainText().toUtf8());
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (m_pastePrimary && event->key() == Qt::Key_Insert && event->modifiers() == Qt::ShiftModifier) {
            insertPlainText(QGuiApplication::clipboard()->text(QClipboard::Selection));
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }

    bool event(QEvent* event) override
    {
        if (m_reportActive &&
            (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate))
            replaceFile(m_outputPath + QStringLiteral(".active"),
                        event->type() == QEvent::WindowActivate ? "1" : "0");
        return QPlainTextEdit::event(event);
    }

    void closeEvent(QCloseEvent* event) override
    {
        saveText();
        QPlainTextEdit::closeEvent(event);
    }

public:
    static void replaceFile(const QString& path, const QByteArray& bytes)
    {
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(bytes);
            file.commit();
        }
    }
    bool m_reportActive = false;

private:
    QString m_outputPath;
    bool m_pastePrimary = false;
    bool m_saved = false;
};

int intArgument(const QStringList& arguments, int index, int fallback)
{
    bool ok = false;
    const int value = index < arguments.size() ? arguments.at(index).toInt(&ok) : 0;
    return ok ? value : fallback;
}

} // namespace

int main(int argc, char* argv[])
{
    // Termination signals arrive on a descriptor, read by the event loop; blocked before any
    // thread starts so that no thread takes them the default way.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    const int signalDescriptor = signalfd(-1, &stopSignals, SFD_CLOEXEC);
    // A test that dies takes its editor with it, so no stray window catches later keys.
    prctl(PR_SET_PDEATHSIG, SIGTERM);

    QApplication app(argc, argv);
    QStringList arguments = app.arguments();
    const bool pastePrimary = arguments.removeAll(QStringLiteral("--primary")) > 0;
    const bool maximized = arguments.removeAll(QStringLiteral("--maximized")) > 0;
    const bool writeEachChange = arguments.removeAll(QStringLiteral("--write-each-change")) > 0;
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: paste_editor [--primary] [--maximized] [--write-each-change] TITLE "
                             "OUTPUT_FILE [X Y [WIDTH HEIGHT]]\n");
        return 2;
    }

    EditorWindow editor(arguments.at(2), pastePrimary);
    editor.setWindowTitle(arguments.at(1));
    editor.resize(intArgument(arguments, 5, 320), intArgument(arguments, 6, 200));
    editor.move(intArgument(arguments, 3, 100), intArgument(arguments, 4, 100));

    QObject::connect(&app, &QCoreApplication::aboutToQuit, &editor, &EditorWindow::saveText);
    std::unique_ptr<QSocketNotifier> signalNotifier;
    if (signalDescriptor >= 0) {
        signalNotifier = std::make_unique<QSocketNotifier>(signalDescriptor, QSocketNotifier::Read);
        QObject::connect(signalNotifier.get(), &QSocketNotifier::activated, &editor, [&] {
            signalfd_siginfo info;
            if (read(signalDescriptor, &info, sizeof info) <= 0)
                return;
            editor.saveText();
            app.quit();
        });
    }

    const QString outputPath = arguments.at(2);
    QObject::connect(&editor, &QPlainTextEdit::textChanged, &editor, [&editor, writeEachChange, outputPath] {
        QTextStream out(stdout);
        out << "text " << QUrl::toPercentEncoding(editor.toPlainText()) << Qt::endl;
        if (writeEachChange)
            EditorWindow::replaceFile(outputPath, editor.toPlainText().toUtf8());
    });
    if (writeEachChange) {
        editor.m_reportActive = true;
        EditorWindow::replaceFile(outputPath, {});
        EditorWindow::replaceFile(outputPath + QStringLiteral(".active"), "0");
    }

    if (maximized)
        editor.showMaximized();
    else
        editor.show();
    QTimer::singleShot(0, &editor, [&editor] {
        QTextStream out(stdout);
        out << "window " << editor.winId() << Qt::endl;
    });
    const int status = app.exec();
    editor.saveText();
    return status;
}
