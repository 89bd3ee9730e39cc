// A keyboard of its own for tests: types as a person at a keyboard does, through a device that is
// not the display's XTEST keyboard, so programs tell its keys from keys other programs send.
//
//   typist STEP...   with the steps keydown KEYSYM, keyup KEYSYM, key KEYSYM, sleep SECONDS
//   typist --remove  takes the keyboard away from the display again
//
// The first run adds a master keyboard "typist" to the display (its XTEST keyboard is the device).
// Its focus follows its own pointer, which is put in the middle of the window that has the core
// keyboard's focus before each key, so its keys reach whatever window the user's keys would reach.
// (Setting its focus directly would send the window manager focus events it takes for its own.)
#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

const char* const MasterName = "typist";

int findDevice(Display* display, const std::string& name)
{
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
    int found = -1;
    for (int i = 0; i < count; ++i)
        if (name == devices[i].name)
            found = devices[i].deviceid;
    XIFreeDeviceInfo(devices);
    return found;
}

// The keycode that types the keysym on its first or second level; 0 when no key does.
KeyCode keycodeFor(Display* display, KeySym wanted)
{
    int minCode = 0;
    int maxCode = 0;
    XDisplayKeycodes(display, &minCode, &maxCode);
    int perKeycode = 0;
    KeySym* syms =
        XGetKeyboardMapping(display, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perKeycode);
    KeyCode found = 0;
    for (int level = 0; level < 2 && level < perKeycode && found == 0; ++level)
        for (int code = minCode; code <= maxCode && found == 0; ++code)
            if (syms[(code - minCode) * perKeycode + level] == wanted)
                found = static_cast<KeyCode>(code);
    XFree(syms);
    return found;
}

} // namespace

int main(int argc, char** argv)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "typist: no display\n");
        return 1;
    }
    int opcode = 0;
    int event = 0;
    int error = 0;
    int major = 2;
    int minor = 2;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error) ||
        XIQueryVersion(display, &major, &minor) != Success) {
        std::fprintf(stderr, "typist: the display lacks XInput 2\n");
        return 1;
    }
    if (argc == 2 && std::string(argv[1]) == "--remove") {
        const int master = findDevice(display, std::string(MasterName) + " pointer");
        if (master >= 0) {
            XIRemoveMasterInfo remove{};
            remove.type = XIRemoveMaster;
            remove.deviceid = master;
            remove.return_mode = XIFloating;
            XIChangeHierarchy(display, reinterpret_cast<XIAnyHierarchyChangeInfo*>(&remove), 1);
            XSync(display, False);
        }
        XCloseDisplay(display);
        return 0;
    }
    const std::string keyboardName = std::string(MasterName) + " XTEST keyboard";
    int keyboard = findDevice(display, keyboardName);
    if (keyboard < 0) {
        XIAddMasterInfo add{};
        add.type = XIAddMaster;
        add.name = const_cast<char*>(MasterName);
        add.send_core = True;
        add.enable = True;
        XIChangeHierarchy(display, reinterpret_cast<XIAnyHierarchyChangeInfo*>(&add), 1);
        XSync(display, False);
        keyboard = findDevice(display, keyboardName);
    }
    const int master = findDevice(display, std::string(MasterName) + " pointer");
    XDevice* device = keyboard < 0 ? nullptr : XOpenDevice(display, static_cast<XID>(keyboard));
    if (device == nullptr || master < 0) {
        std::fprintf(stderr, "typist: no keyboard of its own\n");
        return 1;
    }

    const auto send = [&](const char* name, bool down) {
        const KeySym sym = XStringToKeysym(name);
        const KeyCode code = sym == NoSymbol ? 0 : keycodeFor(display, sym);
        if (code == 0) {
            std::fprintf(stderr, "typist: no key types %s\n", name);
            std::exit(2);
        }
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        XWindowAttributes attributes{};
        if (focus > PointerRoot && XGetWindowAttributes(display, focus, &attributes)) {
            int x = 0;
            int y = 0;
            Window child = 0;
            XTranslateCoordinates(display, focus, DefaultRootWindow(display), attributes.width / 2,
                                  attributes.height / 2, &x, &y, &child);
            XIWarpPointer(display, master, 0, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
        }
        XTestFakeDeviceKeyEvent(display, device, code, down ? True : False, nullptr, 0, CurrentTime);
        XSync(display, False);
    };
    for (int i = 1; i < argc; ++i) {
        const std::string step = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "typist: %s wants an argument\n", step.c_str());
            return 2;
        }
        const char* argument = argv[++i];
        if (step == "keydown") {
            send(argument, true);
        } else if (step == "keyup") {
            send(argument, false);
        } else if (step == "key") {
            send(argument, true);
            send(argument, false);
        } else if (step == "sleep") {
            std::this_thread::sleep_for(
                std::chrono::microseconds(static_cast<long>(std::atof(argument) * 1e6)));
        } else {
            std::fprintf(stderr, "typist: unknown step %s\n", step.c_str());
            return 2;
        }
    }
    XCloseDisplay(display);
    return 0;
}
