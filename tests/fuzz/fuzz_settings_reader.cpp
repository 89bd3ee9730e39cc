// The settings reader on any bytes: it never crashes or complains about a file it could open,
// the language is one of the two, and the values it read survive a write and a read.
#include "FuzzInput.h"
#include "common/UnicodeTextFile.h"
#include "platform/fake/FakeMessageBoxService.h"
#include "settings/Settings.h"
#include "texts/Reporter.h"
#include "texts/TextTables.h"

#include <cstdlib>

namespace {

// What the reader fills and reports through.
struct Reading {
    explicit Reading(FakeMessageBoxService& boxes) : reporter(boxes, texts) {}
    TextTables texts;
    Settings settings;
    Reporter reporter;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FakeMessageBoxService boxes;
    const FuzzInputFile input(data, size);
    if (!input.ok())
        return 0;
    Reading first(boxes);
    boxes.clear();
    ReadSettings(first.settings, first.texts, first.reporter, input.path());
    if (!boxes.boxes().isEmpty())
        std::abort();
    const QString& language = first.texts.InterfaceLanguage;
    if (language != QLatin1String("English") && language != QLatin1String("German"))
        std::abort();

    const QPoint position = first.settings.SavedStartPosition;
    const QByteArray written = encodeUnicodeText(SettingsText(first.settings, first.texts, position));
    const FuzzInputFile again(reinterpret_cast<const uint8_t*>(written.constData()), size_t(written.size()));
    if (!again.ok())
        return 0;
    Reading second(boxes);
    second.settings.SavedStartPosition = QPoint(12345, 12345);
    second.settings.AltGrOption = !first.settings.AltGrOption;
    second.settings.TopmostOption = !first.settings.TopmostOption;
    ReadSettings(second.settings, second.texts, second.reporter, again.path());
    if (second.texts.InterfaceLanguage != language || second.settings.SavedStartPosition != position ||
        second.settings.AltGrOption != first.settings.AltGrOption ||
        second.settings.TopmostOption != first.settings.TopmostOption)
        std::abort();
    return 0;
}
