#include "platform/UnavailableInputPlatform.h"

#include <utility>

UnavailableInputPlatform::UnavailableInputPlatform() : m_reason(noDisplayReason()) {}

UnavailableInputPlatform::UnavailableInputPlatform(QString reason) : m_reason(std::move(reason))
{
    if (m_reason.isEmpty())
        m_reason = noDisplayReason();
}

QString UnavailableInputPlatform::noDisplayReason()
{
    return QStringLiteral(
        "Global keys cannot be read in this session (no X display): AltGr entry is not available.");
}

unsigned UnavailableInputPlatform::asyncKeyState(int)
{
    return 0;
}

bool UnavailableInputPlatform::isOwnWindow(WindowId)
{
    return false;
}

bool UnavailableInputPlatform::attachInput(WindowId, bool)
{
    return false;
}

void UnavailableInputPlatform::setFocus(WindowId) {}

WindowId UnavailableInputPlatform::setActiveWindow(WindowId)
{
    return 0;
}

std::optional<ScreenRect> UnavailableInputPlatform::windowRect(WindowId)
{
    return std::nullopt;
}

void UnavailableInputPlatform::setCursorPos(QPoint) {}

void UnavailableInputPlatform::sendLeftButton(bool) {}

void UnavailableInputPlatform::sendKey(int, bool) {}
