// An editor that pastes as many toolkits do: Shift+Insert asks for the CLIPBOARD and goes on
// handling keys; the text is put at the caret when the answer comes. Keys typed right after the
// paste keys therefore land before the pasted text unless they arrive after the answer. Left
// moves the caret one character back; what is typed or pasted goes in at the caret.
//
//   async_editor TITLE OUTPUT_FILE
//
// Every change of the text rewrites OUTPUT_FILE (UTF-8). Plain Xlib, so the test needs no toolkit.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdio>
#include <string>

namespace {

void save(const char* path, const std::string& text)
{
    const std::string temporary = std::string(path) + ".part";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr)
        return;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    std::rename(temporary.c_str(), path);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: async_editor TITLE OUTPUT_FILE\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 1;
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 400, 300, 400, 200, 0, 0, 0xffffff);
    XStoreName(display, window, argv[1]);
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = True;
    XSetWMHints(display, window, &hints);
    XSelectInput(display, window, KeyPressMask);
    XMapWindow(display, window);
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom property = XInternAtom(display, "ASYNC_EDITOR_PASTE", False);

    std::string text;
    size_t caret = 0; // a byte offset at the start of a UTF-8 character
    const auto insert = [&text, &caret](const char* bytes, size_t length) {
        text.insert(caret, bytes, length);
        caret += length;
    };
    save(argv[2], text);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == KeyPress) {
            char typed[8] = {};
            KeySym sym = NoSymbol;
            const int length = XLookupString(&event.xkey, typed, sizeof typed, &sym, nullptr);
            if (sym == XK_Insert && (event.xkey.state & ShiftMask)) {
                XConvertSelection(display, clipboard, utf8, property, window, event.xkey.time);
                continue;
            }
            if (sym == XK_Left) {
                while (caret > 0 && (static_cast<unsigned char>(text[--caret]) & 0xC0) == 0x80) {
                }
                continue;
            }
            if (length > 0 && typed[0] >= 0x20)
                insert(typed, static_cast<size_t>(length));
            save(argv[2], text);
        } else if (event.type == SelectionNotify && event.xselection.property != 0) {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display, window, property, 0, 1 << 20, True, AnyPropertyType, &type,
                                   &format, &count, &after, &data) == Success &&
                data != nullptr) {
                insert(reinterpret_cast<const char*>(data), count);
                XFree(data);
            }
            save(argv[2], text);
        }
    }
}
