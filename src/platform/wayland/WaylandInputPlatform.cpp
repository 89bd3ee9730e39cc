#include "platform/wayland/WaylandInputPlatform.h"

#include "platform/Trace.h"

#include <QTimer>

#include <xkbcommon/xkbcommon-keysyms.h>

namespace {

// Nothing tells when a native program has fetched the pasted text: the caret keys wait this long
// after the paste keys, so they do not overtake it.
constexpr int CaretKeysWaitMilliseconds = 150;

} // namespace

WaylandInputPlatform::WaylandInputPlatform(std::unique_ptr<InputPlatform> xwayland,
                                           std::unique_ptr<KeysymKeyboard> keyboard)
    : m_xwayland(std::move(xwayland)), m_keyboard(std::move(keyboard))
{
}

WaylandInputPlatform::~WaylandInputPlatform() = default;

void WaylandInputPlatform::sendPasteKeys()
{
    if (!keyboardTypes()) {
        qCDebug(traceWayland, "paste keys: no keyboard of the desktop's, X11 keys through XWayland");
        m_xwayland->sendPasteKeys();
        return;
    }
    // Shift+Insert pastes in terminals too, where Ctrl+V is a control character.
    if (m_keyboard->typeChord({XKB_KEY_Shift_L, XKB_KEY_Insert})) {
        qCDebug(traceWayland, "paste keys Shift+Insert through the desktop's keyboard");
        return;
    }
    const bool typed = m_keyboard->typeChord({XKB_KEY_Control_L, XKB_KEY_v});
    qCDebug(traceWayland, "paste keys: the keymap has no Insert, Ctrl+V %s", typed ? "typed" : "not typed either");
}

void WaylandInputPlatform::sendCaretLeft(int presses)
{
    if (presses <= 0)
        return;
    if (!keyboardTypes()) {
        m_xwayland->sendCaretLeft(presses);
        return;
    }
    QTimer::singleShot(CaretKeysWaitMilliseconds, &m_context, [this, presses] {
        int typed = 0;
        while (typed < presses && m_keyboard->typeChord({XKB_KEY_Left}))
            ++typed;
        qCDebug(traceWayland, "caret keys: %d of %d Left presses through the desktop's keyboard", typed, presses);
    });
}
