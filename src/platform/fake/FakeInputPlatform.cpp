#include "platform/fake/FakeInputPlatform.h"

#include "platform/VirtualKeys.h"

unsigned FakeInputPlatform::asyncKeyState(int virtualKey)
{
    unsigned& bits = m_keys[virtualKey];
    const unsigned answer = bits;
    bits &= ~vk::PressedSinceLastQuery;
    return answer;
}

std::vector<KeyEvent> FakeInputPlatform::takeKeyEvents()
{
    std::vector<KeyEvent> events;
    events.swap(m_history);
    return events;
}

bool FakeInputPlatform::attachInput(WindowId window, bool attach)
{
    calls << QStringLiteral("%1 %2").arg(attach ? "attach" : "detach").arg(window);
    return attachSucceeds;
}

void FakeInputPlatform::setFocus(WindowId window)
{
    calls << QStringLiteral("focus %1").arg(window);
}

WindowId FakeInputPlatform::setActiveWindow(WindowId window)
{
    calls << QStringLiteral("activate %1").arg(window);
    const WindowId previous = active;
    if (activationRefused)
        return previous;
    active = window;
    foreground = window;
    return previous;
}

std::optional<ScreenRect> FakeInputPlatform::windowRect(WindowId window)
{
    const auto it = windows.constFind(window);
    if (it == windows.constEnd())
        return std::nullopt;
    return *it;
}

void FakeInputPlatform::setCursorPos(QPoint point)
{
    cursor = point;
    calls << QStringLiteral("move %1,%2").arg(point.x()).arg(point.y());
}

void FakeInputPlatform::sendLeftButton(bool down)
{
    calls << QStringLiteral("button %1").arg(down ? "down" : "up");
}

void FakeInputPlatform::sendKey(int virtualKey, bool down)
{
    calls << QStringLiteral("key %1 %2").arg(down ? "down" : "up", keyName(virtualKey));
}

void FakeInputPlatform::press(int virtualKey)
{
    m_keys[virtualKey] = vk::DownNow | vk::PressedSinceLastQuery;
    m_history.push_back({virtualKey, true, false, unsigned(virtualKey)});
}

void FakeInputPlatform::release(int virtualKey)
{
    m_keys[virtualKey] &= ~vk::DownNow;
    m_history.push_back({virtualKey, false, false, unsigned(virtualKey)});
}

void FakeInputPlatform::tap(int virtualKey)
{
    m_keys[virtualKey] = vk::PressedSinceLastQuery;
    m_history.push_back({virtualKey, true, false, unsigned(virtualKey)});
    m_history.push_back({virtualKey, false, false, unsigned(virtualKey)});
}

void FakeInputPlatform::repeat(int virtualKey)
{
    m_history.push_back({virtualKey, true, true, unsigned(virtualKey)});
}

QString FakeInputPlatform::keyName(int virtualKey)
{
    switch (virtualKey) {
    case vk::Shift:
        return QStringLiteral("VK_SHIFT");
    case vk::Control:
        return QStringLiteral("VK_CONTROL");
    case vk::Menu:
        return QStringLiteral("VK_MENU");
    case vk::Insert:
        return QStringLiteral("VK_INSERT");
    default:
        return QStringLiteral("0x%1").arg(virtualKey, 2, 16, QLatin1Char('0'));
    }
}
