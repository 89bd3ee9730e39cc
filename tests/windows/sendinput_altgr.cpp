// Types, through SendInput and without the program's tag (as another program or a real keyboard
// would), the keys Windows makes of AltGr: its Ctrl (scan code 0x21D), Right Alt, Right Alt up,
// Ctrl up; then, `delay` ms apart, the digit keys of DIGITS.
//   sendinput_altgr [DIGITS] [DELAY_MS]
// With "--watch TEXT [TIMEOUT_MS]" it instead waits until Notepad's text contains TEXT and prints
// the tick count (GetTickCount) when it first saw it, or "timeout".
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void key(WORD vk, WORD scan, bool extended, bool up)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = scan;
    input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (extended ? KEYEVENTF_EXTENDEDKEY : 0);
    SendInput(1, &input, sizeof input);
}

std::string notepadText()
{
    HWND notepad = FindWindowW(L"Notepad", nullptr);
    HWND edit = notepad != nullptr ? FindWindowExW(notepad, nullptr, L"Edit", nullptr) : nullptr;
    if (edit == nullptr)
        return {};
    char text[8192] = {};
    SendMessageA(edit, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--watch") == 0) {
        const DWORD timeout = argc >= 4 ? DWORD(std::atoi(argv[3])) : 5000;
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < timeout) {
            if (notepadText().find(argv[2]) != std::string::npos) {
                std::printf("%lu\n", GetTickCount());
                return 0;
            }
            Sleep(1);
        }
        std::printf("timeout\n");
        return 1;
    }
    const char* digits = argc >= 2 ? argv[1] : "";
    const DWORD delay = argc >= 3 ? DWORD(std::atoi(argv[2])) : 50;
    key(VK_LCONTROL, 0x21D, false, false);
    key(VK_RMENU, 0x38, true, false);
    key(VK_RMENU, 0x38, true, true);
    key(VK_LCONTROL, 0x21D, false, true);
    for (const char* d = digits; *d != '\0'; ++d) {
        Sleep(delay);
        const WORD vk = WORD(*d);
        const WORD scan = WORD(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
        key(vk, scan, false, false);
        key(vk, scan, false, true);
    }
    std::printf("%lu\n", GetTickCount());
    return 0;
}
