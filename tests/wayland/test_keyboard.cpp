// A keyboard for tests in a Wayland session: types what its standard input says, one command a
// line, through the compositor's virtual keyboard, and stays one keyboard of the seat until its
// input ends (so the seat keeps its keymap: XKB_DEFAULT_LAYOUT etc. choose it).
//   tap KEYSYM     press and release the key of the keysym (e.g. ISO_Level3_Shift, 4, Escape)
//   down KEYSYM    press it;  up KEYSYM   release it
//   sleep MS       wait
// Each command's line "ok" or "error ..." goes to standard output.
#include "platform/wayland/VirtualKeyboard.h"

#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

int main()
{
    VirtualKeyboard::OpenResult opened = VirtualKeyboard::open();
    if (!opened.keyboard) {
        std::cerr << "test_keyboard: " << opened.failure.toStdString() << '\n';
        return 1;
    }
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command, argument;
        words >> command >> argument;
        if (command.empty())
            continue;
        if (command == "sleep") {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argument.c_str())));
            std::cout << "ok" << std::endl;
            continue;
        }
        const xkb_keysym_t keysym = xkb_keysym_from_name(argument.c_str(), XKB_KEYSYM_NO_FLAGS);
        bool done = false;
        if (keysym == XKB_KEY_NoSymbol)
            done = false;
        else if (command == "tap")
            done = opened.keyboard->typeChord({keysym});
        else if (command == "down" || command == "up")
            done = opened.keyboard->pressKey(keysym, command == "down");
        std::cout << (done ? "ok" : "error " + line) << std::endl;
    }
    return 0;
}
