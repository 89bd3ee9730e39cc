// The settings reader on any bytes: it never crashes or complains about a file it could open,
// the language is one of the two, and the values it read survive a write and a read.
#include "FuzzInput.h"
#include "common/Program.h"
#include "common/UnicodeTextFile.h"
#include "platform/fake/FakeClipboard.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeDesktop.h"
#include "platform/fake/FakeInputPlatform.h"
#include "platform/fake/FakeMessageBoxService.h"
#include "settings/Settings.h"

#include <cstdlib>

namespace {

struct Fakes {
    FakeClock clock;
    FakeMessageBoxService boxes;
    FakeClipboard clipboard;
    FakeDesktop desktop;
    FakeInputPlatform input;
    Services services() { return Services{clock, boxes, clipboard, desktop, input}; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fakes fakes;
    const FuzzInputFile input(data, size);
    if (!input.ok())
        return 0;
    Program first(fakes.services());
    fakes.boxes.clear();
    ReadSettings(first, input.path());
    if (!fakes.boxes.boxes().isEmpty())
        std::abort();
    const QString& language = first.texts.InterfaceLanguage;
    if (language != QLatin1String("English") && language != QLatin1String("German"))
        std::abort();

    const QPoint position = first.settings.SavedStartPosition;
    const QByteArray written = encodeUnicodeText(SettingsText(first, position));
    const FuzzInputFile again(reinterpret_cast<const uint8_t*>(written.constData()), size_t(written.size()));
    if (!again.ok())
        return 0;
    Program second(fakes.services());
    second.settings.SavedStartPosition = QPoint(12345, 12345);
    second.settings.AltGrOption = !first.settings.AltGrOption;
    second.settings.TopmostOption = !first.settings.TopmostOption;
    ReadSettings(second, again.path());
    if (second.texts.InterfaceLanguage != language || second.settings.SavedStartPosition != position ||
        second.settings.AltGrOption != first.settings.AltGrOption ||
        second.settings.TopmostOption != first.settings.TopmostOption)
        std::abort();
    return 0;
}
