/*
 * Types keys into the focused window through a virtual keyboard on a Wayland connection of its
 * own. open() connects, binds a seat and the keyboard manager as the registry announces them, and
 * uploads a first keymap; typeChord() and pressKey() then refresh the keymap, turn keysyms into
 * keycodes and send those. They share one State, whose listeners run while a roundtrip dispatches
 * events, so a changed layout is noticed at the next ensureKeymap(). The local keymap must be the
 * uploaded one, since keycodes and modifier masks are worked out from it.
 */
#include "platform/wayland/VirtualKeyboard.h"

#include "virtual-keyboard-unstable-v1-client-protocol.h"

#include <QElapsedTimer>

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

struct KeymapDeleter {
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};
struct StateDeleter {
    void operator()(xkb_state* state) const { xkb_state_unref(state); }
};
struct ContextDeleter {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
};
using KeymapPtr = std::unique_ptr<xkb_keymap, KeymapDeleter>;

// A keymap in xkbcommon's own text form, so two texts of the same keymap compare equal.
QByteArray normalised(xkb_keymap* keymap)
{
    if (keymap == nullptr)
        return {};
    // xkbcommon allocates this string with malloc and leaves it to the caller to free; null, on
    // failure, becomes an empty array.
    char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    QByteArray result(text != nullptr ? text : "");
    std::free(text);
    return result;
}

} // namespace

// Owns the connection and all that is bound on it. The listeners keep its address as their data
// pointer, so it must not move in memory while connected.
struct VirtualKeyboard::State {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    // The version actually bound, which decides how the seat's keyboard may be given up.
    uint32_t seatVersion = 0;
    wl_keyboard* seatKeyboard = nullptr;
    zwp_virtual_keyboard_manager_v1* manager = nullptr;
    zwp_virtual_keyboard_v1* keyboard = nullptr;

    bool keymapOnItsWay = false; // a keyboard of the seat was just asked for: its keymap follows
    QByteArray seatKeymap;       // the latest keymap the compositor sent to our own wl_keyboard
    QByteArray uploaded;         // the keymap our keyboard types with (normalised)
    std::unique_ptr<xkb_context, ContextDeleter> context{xkb_context_new(XKB_CONTEXT_NO_FLAGS)};
    KeymapPtr keymap;
    // Follows which of our keys are down, to derive the modifier masks sent after each key.
    std::unique_ptr<xkb_state, StateDeleter> xkbState;
    QElapsedTimer clock;

    // Also runs when open() gives up halfway, so each pointer may still be null. The proxies go
    // before the display, because they belong to the connection that wl_display_disconnect()
    // frees.
    ~State()
    {
        if (keyboard != nullptr)
            zwp_virtual_keyboard_v1_destroy(keyboard);
        if (manager != nullptr)
            zwp_virtual_keyboard_manager_v1_destroy(manager);
        if (seatKeyboard != nullptr)
            wl_keyboard_destroy(seatKeyboard);
        if (seat != nullptr)
            wl_seat_destroy(seat);
        if (registry != nullptr)
            wl_registry_destroy(registry);
        if (display != nullptr)
            wl_display_disconnect(display);
    }

    // A Wayland protocol or connection error is final: once set, this stays false for the life of
    // the connection.
    bool connected() const { return display != nullptr && wl_display_get_error(display) == 0; }

    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t version)
    {
        auto* state = static_cast<State*>(data);
        // The first seat announced is used and later ones are ignored.
        if (std::strcmp(interface, wl_seat_interface.name) == 0 && state->seat == nullptr) {
            // Binding above the advertised version is a protocol error, and the listeners here
            // cover the events up to version 5: an offer of 9 binds 5, an offer of 3 binds 3.
            state->seatVersion = std::min<uint32_t>(version, 5);
            state->seat = static_cast<wl_seat*>(
                wl_registry_bind(registry, name, &wl_seat_interface, state->seatVersion));
            wl_seat_add_listener(state->seat, &seatListener, state);
        } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0 &&
                   state->manager == nullptr) {
            state->manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
                wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
        }
    }
    static void globalRemove(void*, wl_registry*, uint32_t) {}
    static constexpr wl_registry_listener registryListener{&State::global, &State::globalRemove};

    static void capabilities(void* data, wl_seat* seat, uint32_t caps)
    {
        auto* state = static_cast<State*>(data);
        const bool hasKeyboard = (caps & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
        // The event comes again whenever the seat's devices change, so an existing keyboard is
        // kept rather than asked for twice.
        if (hasKeyboard && state->seatKeyboard == nullptr) {
            state->seatKeyboard = wl_seat_get_keyboard(seat);
            wl_keyboard_add_listener(state->seatKeyboard, &keyboardListener, state);
            state->keymapOnItsWay = true;
        } else if (!hasKeyboard && state->seatKeyboard != nullptr) {
            // The release request exists only from a certain version on; for an older seat just
            // the local proxy is destroyed. seatKeymap stays, so typing goes on with the last
            // layout known.
            if (state->seatVersion >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
                wl_keyboard_release(state->seatKeyboard);
            else
                wl_keyboard_destroy(state->seatKeyboard);
            state->seatKeyboard = nullptr;
        }
    }
    static void seatName(void*, wl_seat*, const char*) {}
    static constexpr wl_seat_listener seatListener{&State::capabilities, &State::seatName};

    static void keymapEvent(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size)
    {
        auto* state = static_cast<State*>(data);
        if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
            void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (mapped != MAP_FAILED) {
                const char* text = static_cast<const char*>(mapped);
                // The size normally counts the final NUL, which strnlen leaves out; it also keeps
                // the read inside the mapping when there is none.
                state->seatKeymap = QByteArray(text, int(strnlen(text, size)));
                munmap(mapped, size);
            }
        }
        // The descriptor is ours once received, so it is closed for ignored formats too, or each
        // keymap event would leak one.
        close(fd);
    }
    // These events are of no interest, but their slots must be filled: libwayland aborts on an
    // event whose handler is null.
    static void enter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
    static void leave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
    static void key(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {}
    static void modifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
    static void repeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}
    static constexpr wl_keyboard_listener keyboardListener{&State::keymapEvent, &State::enter,
                                                           &State::leave,       &State::key,
                                                           &State::modifiers,   &State::repeatInfo};

    // The keymap to type with now: the seat's, else xkbcommon's default; uploaded when it changed.
    bool ensureKeymap()
    {
        // This roundtrip delivers whatever the compositor sent since the last call, such as a new
        // layout or a keyboard plugged in.
        if (!connected() || wl_display_roundtrip(display) < 0)
            return false;
        // If the first roundtrip brought a new keyboard, the request for it went out only then,
        // and its keymap needs another roundtrip to arrive.
        if (keymapOnItsWay && wl_display_roundtrip(display) < 0)
            return false;
        keymapOnItsWay = false;
        KeymapPtr wanted;
        if (!seatKeymap.isEmpty())
            wanted.reset(xkb_keymap_new_from_string(context.get(), seatKeymap.constData(),
                                                    XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
        if (!wanted)
            wanted.reset(xkb_keymap_new_from_names(context.get(), nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS));
        // With nothing new to compile, the keymap uploaded earlier still serves; on the first call
        // there is none and the result is false. The failures below follow the same rule.
        if (!wanted)
            return keymap != nullptr;
        const QByteArray text = normalised(wanted.get());
        // Both sides are in xkbcommon's own form, so an unchanged keymap is not uploaded again for
        // every chord.
        if (text == uploaded && keymap)
            return true;
        // The compositor maps the file: a sealed memory file with the text and its final NUL.
        const int fd = memfd_create("quillbox-keymap", MFD_CLOEXEC);
        if (fd < 0)
            return keymap != nullptr;
        const qsizetype size = text.size() + 1;
        bool written = true;
        // One write may take only part of the text, so the loop goes on from where the last one
        // ended.
        for (qsizetype done = 0; done < size && written;) {
            const ssize_t n = write(fd, text.constData() + done, size_t(size - done));
            written = n > 0;
            done += n > 0 ? n : 0;
        }
        if (!written) {
            close(fd);
            return keymap != nullptr;
        }
        // The protocol demands a keymap before the first key. libwayland duplicates the descriptor
        // when it queues the request, so ours can be closed at once.
        zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, uint32_t(size));
        close(fd);
        uploaded = text;
        // The old xkbState still refers to the old keymap here, which is fine because it holds a
        // reference of its own. A state belongs to one keymap, hence the new one, which starts
        // with no key down.
        keymap = std::move(wanted);
        xkbState.reset(xkb_state_new(keymap.get()));
        return xkbState != nullptr;
    }

    // The key whose first level in the first layout types `keysym`, else any level; 0 when none.
    xkb_keycode_t keycodeFor(xkb_keysym_t keysym) const
    {
        if (!keymap)
            return 0;
        // Levels form the outer loop so that a key needing no modifier wins over a lower keycode
        // that needs one: a keysym on level 1 of code 20 and level 0 of code 90 gives 90.
        for (xkb_level_index_t wantedLevel : {0u, 1u, 2u, 3u}) {
            for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap.get());
                 code <= xkb_keymap_max_keycode(keymap.get()); ++code) {
                const xkb_keysym_t* syms = nullptr;
                const int count = xkb_keymap_key_get_syms_by_level(keymap.get(), code, 0, wantedLevel, &syms);
                // sendKey() subtracts 8, so a lower code would wrap around. A key without symbols
                // on this level has a count of 0, which makes the search range empty.
                if (code >= 8 &&
                    std::find(syms, syms + std::max(count, 0), keysym) != syms + std::max(count, 0))
                    return code;
            }
        }
        return 0;
    }

    // Sends one key change and then the modifiers that result from it. Needs a successful
    // ensureKeymap() first and a code of at least 8.
    void sendKey(xkb_keycode_t code, bool down)
    {
        // XKB keycodes lie 8 above the kernel's, which the protocol expects: 50 is sent as 42.
        zwp_virtual_keyboard_v1_key(keyboard, uint32_t(clock.elapsed()), code - 8,
                                    down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
        xkb_state_update_key(xkbState.get(), code, down ? XKB_KEY_DOWN : XKB_KEY_UP);
        // The modifiers are sent explicitly after the key, so once Shift is down the next key of
        // the chord is already read with Shift.
        zwp_virtual_keyboard_v1_modifiers(
            keyboard, xkb_state_serialize_mods(xkbState.get(), XKB_STATE_MODS_DEPRESSED),
            xkb_state_serialize_mods(xkbState.get(), XKB_STATE_MODS_LATCHED),
            xkb_state_serialize_mods(xkbState.get(), XKB_STATE_MODS_LOCKED),
            xkb_state_serialize_layout(xkbState.get(), XKB_STATE_LAYOUT_EFFECTIVE));
    }
};

VirtualKeyboard::OpenResult VirtualKeyboard::open(const QByteArray& name)
{
    // The state owns each object as soon as it is made, so every early return below also closes
    // the connection.
    auto state = std::make_unique<State>();
    state->display = wl_display_connect(name.isEmpty() ? nullptr : name.constData());
    if (state->display == nullptr)
        return {nullptr, QStringLiteral("no Wayland display can be reached")};
    state->registry = wl_display_get_registry(state->display);
    wl_registry_add_listener(state->registry, &State::registryListener, state.get());
    // The globals, then the seat's capabilities, then the keymap of its keyboard.
    for (int i = 0; i < 3; ++i) {
        if (wl_display_roundtrip(state->display) < 0)
            return {nullptr, QStringLiteral("the Wayland display closed the connection")};
    }
    if (state->seat == nullptr)
        return {nullptr, QStringLiteral("the Wayland session has no seat")};
    if (state->manager == nullptr)
        return {nullptr, QStringLiteral("the compositor offers no virtual keyboard")};
    state->keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(state->manager, state->seat);
    state->clock.start();
    // The roundtrip inside ensureKeymap() also carries the request that created the keyboard, so a
    // compositor answering it with a protocol error is noticed here.
    if (!state->ensureKeymap() || !state->connected())
        return {nullptr, QStringLiteral("the compositor refused a virtual keyboard")};
    return {std::unique_ptr<VirtualKeyboard>(new VirtualKeyboard(std::move(state))), {}};
}

VirtualKeyboard::VirtualKeyboard(std::unique_ptr<State> state) : m_state(std::move(state)) {}

// Defined here because destroying m_state needs the complete State, which the header only
// declares.
VirtualKeyboard::~VirtualKeyboard() = default;

bool VirtualKeyboard::typeChord(const std::vector<unsigned>& keysyms)
{
    State& s = *m_state;
    if (!s.ensureKeymap())
        return false;
    std::vector<xkb_keycode_t> codes;
    // All keysyms are looked up before any key is sent, so a missing one cannot leave a modifier
    // held down.
    for (unsigned keysym : keysyms) {
        const xkb_keycode_t code = s.keycodeFor(keysym);
        if (code == 0)
            return false;
        codes.push_back(code);
    }
    for (xkb_keycode_t code : codes)
        s.sendKey(code, true);
    // Keys are released in reverse: Shift and Insert go Shift down, Insert down, Insert up, Shift
    // up, which keeps the modifier held around the key.
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
        s.sendKey(*it, false);
    // Waits until the compositor has handled the keys, so an error they cause shows in this
    // result.
    return wl_display_roundtrip(s.display) >= 0 && s.connected();
}

// Leaves the key as it was put, so the caller must pair each press with a release.
bool VirtualKeyboard::pressKey(unsigned keysym, bool down)
{
    State& s = *m_state;
    if (!s.ensureKeymap())
        return false;
    const xkb_keycode_t code = s.keycodeFor(keysym);
    if (code == 0)
        return false;
    s.sendKey(code, down);
    // Only hands the request to the socket without waiting for an answer; an error it causes may
    // show first at the next call.
    return wl_display_flush(s.display) >= 0 && s.connected();
}

QByteArray VirtualKeyboard::keymapText()
{
    // The result is not checked: when refreshing fails, the text of the last uploaded keymap is
    // returned.
    m_state->ensureKeymap();
    return m_state->uploaded;
}
