#include "platform/wayland/WaylandInputPlatform.h"

#include <xkbcommon/xkbcommon-keysyms.h>

WaylandInputPlatform::WaylandInputPlatform(std::unique_ptr<InputPlatform> xwayland,
                                           std::unique_ptr<KeysymKeyboard> keyboard)
    : m_xwayland(std::move(xwayland)), m_keyboard(std::move(keyboard))
{
}

WaylandInputPlatform::~WaylandInputPlatform() = default;

void WaylandInputPlatform::sendPasteKeys()
{
    if (!keyboardTypes()) {
        m_xwayland->sendPasteKeys();
        return;
    }
    // Shift+Insert pastes in terminals too, where Ctrl+V is a control character.
    if (!m_keyboard->typeChord({XKB_KEY_Shift_L, XKB_KEY_Insert}))
        m_keyboard->typeChord({XKB_KEY_Control_L, XKB_KEY_v});
}
