#include "platform/ModifierTap.h"

#include "platform/VirtualKeys.h"

#include <algorithm>

bool isTapModifier(int virtualKey)
{
    return virtualKey == vk::Control || virtualKey == vk::Alt || virtualKey == vk::AltGr;
}

bool endsModifierTap(ModifierGesture& gesture, const KeyEvent& event)
{
    if (!isTapModifier(event.virtualKey)) {
        // A held key's repeats type characters too, with the modifier applied.
        if (event.down && !gesture.held.empty())
            gesture.otherKey = true;
        return false;
    }
    if (event.autoRepeat)
        return false;
    if (event.down) {
        if (gesture.held.empty())
            gesture = ModifierGesture{};
        if (std::find(gesture.held.begin(), gesture.held.end(), event.key) == gesture.held.end())
            gesture.held.push_back(event.key);
        gesture.ctrl = gesture.ctrl || event.virtualKey == vk::Control;
        gesture.alt = gesture.alt || event.virtualKey == vk::Alt;
        gesture.altGr = gesture.altGr || event.virtualKey == vk::AltGr;
        return false;
    }
    // The release of a key held since before we looked belongs to no gesture.
    const auto it = std::find(gesture.held.begin(), gesture.held.end(), event.key);
    if (it == gesture.held.end())
        return false;
    gesture.held.erase(it);
    return gesture.held.empty() && !gesture.otherKey && (gesture.altGr || (gesture.ctrl && gesture.alt));
}
