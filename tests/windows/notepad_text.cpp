// Reads Notepad's whole text for the end-to-end test of the program, without the clipboard (the
// program under test uses it):
//   notepad_text [PART [TIMEOUT_MS]]
// Waits until the text holds PART (UTF-8; empty: at once), up to TIMEOUT_MS (default 5000), then
// prints "T" (GetTickCount when PART was first seen, or "timeout") and on the next line the whole
// text as UTF-8. It prints "watching" first, once it looks, so a caller knows when to type.
// Exit 0 when PART was seen, 1 on timeout, 2 when there is no Notepad.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

bool notepadText(std::wstring& text)
{
    HWND notepad = FindWindowW(L"Notepad", nullptr);
    HWND edit = notepad != nullptr ? FindWindowExW(notepad, nullptr, L"Edit", nullptr) : nullptr;
    if (edit == nullptr)
        return false;
    const LRESULT length = SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0);
    text.assign(size_t(length) + 1, L'\0');
    const LRESULT got = SendMessageW(edit, WM_GETTEXT, WPARAM(text.size()), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(size_t(got));
    return true;
}

std::string utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), &out[0], size, nullptr, nullptr);
    return out;
}

} // namespace

int main()
{
    // The wide command line: the part may hold letters outside the ANSI code page.
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const std::wstring part = argc >= 2 ? argv[1] : L"";
    const DWORD timeout = argc >= 3 ? DWORD(_wtoi(argv[2])) : 5000;
    std::printf("watching\n");
    std::fflush(stdout);
    const DWORD start = GetTickCount();
    std::wstring text;
    bool found = false;
    while (true) {
        if (!notepadText(text)) {
            std::printf("no notepad\n");
            return 2;
        }
        if (text.find(part) != std::wstring::npos) {
            std::printf("%lu\n", GetTickCount());
            found = true;
            break;
        }
        if (GetTickCount() - start >= timeout) {
            std::printf("timeout\n");
            break;
        }
        Sleep(1);
    }
    std::printf("%s\n", utf8(text).c_str());
    return found ? 0 : 1;
}
