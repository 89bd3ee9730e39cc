// A small program for the end-to-end check of the Windows backend: it prints every key event the
// backend reports, and on a tap (AltGr, or Ctrl and Alt together) takes the keyboard, collects two
// digits and pastes "<pasted NN>" into the focused window as the program's entry would.
//   entry_probe [--log FILE]
// Lines (stdout, and FILE when given): "key vk=.. down=.. repeat=.. held=.. key=.. time=..",
// "tap time=T grab=G" (G: GetTickCount when the keyboard was taken), "digits NN time=T" (the second
// digit's time), "handed back time=T", "ready".
#include "platform/VirtualKeys.h"
#include "platform/windows/WindowsInputPlatform.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTextStream>
#include <QTimer>

#include <windows.h>

#include <cstdio>

namespace {

bool isModifier(int virtualKey)
{
    return virtualKey == vk::Control || virtualKey == vk::Menu || virtualKey == vk::AltGr;
}

class Probe {
public:
    Probe(WindowsInputPlatform& input, QFile* log) : m_input(input), m_log(log) {}

    void arrived()
    {
        for (const KeyEvent& event : m_input.takeKeyEvents())
            take(event);
    }

private:
    void say(const QString& line)
    {
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
        if (m_log != nullptr) {
            m_log->write(line.toUtf8() + '\n');
            m_log->flush();
        }
    }

    void take(const KeyEvent& e)
    {
        say(QStringLiteral("key vk=0x%1 down=%2 repeat=%3 held=%4 key=0x%5 time=%6")
                .arg(e.virtualKey, 0, 16)
                .arg(int(e.down))
                .arg(int(e.autoRepeat))
                .arg(int(e.held))
                .arg(e.key, 0, 16)
                .arg(e.time));
        if (m_grabbed) {
            if (e.down && !e.autoRepeat && e.virtualKey >= vk::Digit0 && e.virtualKey <= vk::Digit9) {
                m_digits += QChar('0' + (e.virtualKey - vk::Digit0));
                if (m_digits.size() == 2)
                    deliver(e.time);
            }
            return;
        }
        // The same tap rule as the entry: the last modifier up, nothing else pressed meanwhile.
        if (!isModifier(e.virtualKey)) {
            if (e.down && m_modifiersDown > 0)
                m_other = true;
            return;
        }
        if (e.autoRepeat)
            return;
        if (e.down) {
            if (m_modifiersDown == 0) {
                m_other = false;
                m_ctrl = m_alt = m_altGr = false;
            }
            ++m_modifiersDown;
            m_ctrl = m_ctrl || e.virtualKey == vk::Control;
            m_alt = m_alt || e.virtualKey == vk::Menu;
            m_altGr = m_altGr || e.virtualKey == vk::AltGr;
            return;
        }
        if (m_modifiersDown > 0 && --m_modifiersDown == 0 && !m_other && (m_altGr || (m_ctrl && m_alt))) {
            m_grabbed = m_input.grabKeyboard();
            m_digits.clear();
            say(QStringLiteral("tap time=%1 grab=%2").arg(e.time).arg(GetTickCount()));
        }
    }

    void deliver(unsigned long time)
    {
        say(QStringLiteral("digits %1 time=%2").arg(m_digits).arg(time));
        QApplication::clipboard()->setText(QStringLiteral("<pasted %1>").arg(m_digits));
        m_grabbed = false;
        m_input.handBackKeyboard({}, true);
        say(QStringLiteral("handed back time=%1").arg(GetTickCount()));
    }

    WindowsInputPlatform& m_input;
    QFile* m_log;
    bool m_grabbed = false;
    QString m_digits;
    int m_modifiersDown = 0;
    bool m_other = false;
    bool m_ctrl = false;
    bool m_alt = false;
    bool m_altGr = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QFile log;
    const QStringList args = QApplication::arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--log"));
    if (at >= 0 && at + 1 < args.size()) {
        log.setFileName(args.at(at + 1));
        if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            std::fprintf(stderr, "entry_probe: cannot write %s\n", qPrintable(log.fileName()));
            return 2;
        }
    }
    std::unique_ptr<WindowsInputPlatform> input = WindowsInputPlatform::open();
    if (!input) {
        std::fprintf(stderr, "entry_probe: the keyboard hook cannot be installed\n");
        return 1;
    }
    input->setTapMayStartEntry(true);
    Probe probe(*input, log.isOpen() ? &log : nullptr);
    input->setKeyListener([&probe] { probe.arrived(); });
    std::printf("ready\n");
    std::fflush(stdout);
    if (log.isOpen()) {
        log.write("ready\n");
        log.flush();
    }
    return QApplication::exec();
}
