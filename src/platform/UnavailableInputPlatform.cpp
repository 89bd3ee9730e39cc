/*
 * Replaces a missing reason with Unknown, and refuses each activation of a nonzero window through
 * the event loop, never inside the call.
 */
#include "platform/UnavailableInputPlatform.h"

#include <QTimer>

#include <utility>

UnavailableInputPlatform::UnavailableInputPlatform(UnavailableReason reason) : m_reason(std::move(reason))
{
    if (m_reason.why == Unavailability::None)
        m_reason.why = Unavailability::Unknown;
}

void UnavailableInputPlatform::activate(WindowId window, int, ActivationDone done)
{
    if (window != 0 && done)
        QTimer::singleShot(0, [done] { done(false); });
}
