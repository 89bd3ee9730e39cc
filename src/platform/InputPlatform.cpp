/*
 * Turns recorded key events into a sequence that leaves no key down, and sends it when a keyboard
 * hold ends. TypedKeys remembers across batches which presses still lack a release, and finish
 * supplies those. handBackKeyboard replays what keysAsTyped makes of one complete batch.
 */
#include "platform/InputPlatform.h"

#include "platform/VirtualKeys.h"

#include <algorithm>

std::vector<KeyEvent> TypedKeys::take(const std::vector<KeyEvent>& events)
{
    std::vector<KeyEvent> sent;
    for (const KeyEvent& event : events) {
        if (event.virtualKey == vk::PointerButton || event.autoRepeat)
            continue;
        const auto it = std::find_if(m_down.begin(), m_down.end(),
                                     [&event](const KeyEvent& held) { return held.key == event.key; });
        if (event.down) {
            if (it != m_down.end())
                continue;
            m_down.push_back(event);
        } else {
            // With nothing held, release A then press B sends only B's press; finish later adds
            // B's release.
            if (it == m_down.end())
                continue;
            m_down.erase(it);
        }
        sent.push_back(event);
    }
    return sent;
}

std::vector<KeyEvent> TypedKeys::finish()
{
    // A key still held would repeat in the window until its release arrives there, and that
    // release may never come: it may go to the entry, or to nobody.
    std::vector<KeyEvent> releases;
    // The swap empties m_down, so a second finish answers nothing.
    releases.swap(m_down);
    for (KeyEvent& held : releases)
        held.down = false;
    return releases;
}

std::vector<KeyEvent> keysAsTyped(const std::vector<KeyEvent>& events)
{
    TypedKeys typed;
    std::vector<KeyEvent> sent = typed.take(events);
    const std::vector<KeyEvent> releases = typed.finish();
    sent.insert(sent.end(), releases.begin(), releases.end());
    return sent;
}

void InputPlatform::handBackKeyboard(std::vector<KeyEvent> keys, bool paste)
{
    // Must come first: during a grab, keys do not reach the focused window.
    const std::vector<KeyEvent> held = releaseKeyboard();
    keys.insert(keys.end(), held.begin(), held.end());
    if (paste)
        sendPasteKeys();
    for (const KeyEvent& event : keysAsTyped(keys))
        replayKey(event);
}
