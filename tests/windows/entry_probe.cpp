// A small program for the end-to-end check of the Windows backend: it prints every key event the
// backend reports, and on a tap (AltGr, or Ctrl and Alt together) takes the keyboard, collects two
// digits and pastes "<pasted NN>" into the focused window as the program's entry would.
//   entry_probe [--log FILE] [--off | --decline]
// --off: no entry may start (the option off): taps are declined and must keep nothing from the editor.
// --decline: taps may start an entry but the probe never takes the keyboard (as the entry does
// when its own window is in front), so what the hook kept must reach the editor, in order.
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

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

bool isModifier(int virtualKey)
{
    return virtualKey == vk::Control || virtualKey == vk::Alt || virtualKey == vk::AltGr;
}

class Probe {
public:
    Probe(WindowsInputPlatform& input, QFile* log, bool decline)
        : m_input(input), m_log(log), m_decline(decline)
    {
    }

    void arrived()
    {
        const std::vector<KeyEvent> events = m_input.takeKeyEvents();
        for (size_t i = 0; i < events.size(); ++i) {
            if (!take(events[i]))
                continue;
            // As the entry does: what was typed after the number while the keyboard was held
            // goes on to the editor after the paste.
            std::vector<KeyEvent> rest;
            std::copy_if(events.begin() + qsizetype(i) + 1, events.end(), std::back_inserter(rest),
                         [](const KeyEvent& event) { return event.held; });
            deliver(events[i].time, rest);
            return;
        }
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

    // True when `e` completes a number.
    bool take(const KeyEvent& e)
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
                return m_digits.size() == 2;
            }
            return false;
        }
        // The same tap rule as the entry: the last modifier up, nothing else pressed meanwhile.
        if (!isModifier(e.virtualKey)) {
            if (e.down && m_modifiersDown > 0)
                m_other = true;
            return false;
        }
        if (e.autoRepeat)
            return false;
        if (e.down) {
            if (m_modifiersDown == 0) {
                m_other = false;
                m_ctrl = m_alt = m_altGr = false;
            }
            ++m_modifiersDown;
            m_ctrl = m_ctrl || e.virtualKey == vk::Control;
            m_alt = m_alt || e.virtualKey == vk::Alt;
            m_altGr = m_altGr || e.virtualKey == vk::AltGr;
            return false;
        }
        if (m_modifiersDown > 0 && --m_modifiersDown == 0 && !m_other && (m_altGr || (m_ctrl && m_alt))) {
            if (m_decline) {
                say(QStringLiteral("tap time=%1 declined").arg(e.time));
                return false;
            }
            m_grabbed = m_input.grabKeyboard();
            m_digits.clear();
            say(QStringLiteral("tap time=%1 grab=%2").arg(e.time).arg(GetTickCount()));
        }
        return false;
    }

    void deliver(unsigned long time, std::vector<KeyEvent> rest)
    {
        say(QStringLiteral("digits %1 time=%2").arg(m_digits).arg(time));
        QApplication::clipboard()->setText(QStringLiteral("<pasted %1>").arg(m_digits));
        m_grabbed = false;
        m_input.handBackKeyboard(std::move(rest), true);
        say(QStringLiteral("handed back time=%1").arg(GetTickCount()));
    }

    WindowsInputPlatform& m_input;
    QFile* m_log;
    bool m_decline;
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
    input->setTapMayStartEntry(!args.contains(QStringLiteral("--off")));
    Probe probe(*input, log.isOpen() ? &log : nullptr,
                args.contains(QStringLiteral("--decline")) || args.contains(QStringLiteral("--off")));
    input->setKeyListener([&probe] { probe.arrived(); });
    std::printf("ready\n");
    std::fflush(stdout);
    if (log.isOpen()) {
        log.write("ready\n");
        log.flush();
    }
    return QApplication::exec();
}
