// Placeholder expansion on any text (the input's bytes taken as UTF-16 code units, unpaired
// surrogates and all): it never crashes, and a text without "@@" comes back unchanged.
#include "delivery/Placeholders.h"
#include "platform/fake/FakeClock.h"

#include <QString>

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FakeClock clock;
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(text.data(), data, size / 2 * 2);
    const QString expanded = ExpandPlaceholders(text, clock);
    if (!text.contains(QLatin1String("@@")) && expanded != text)
        std::abort();
    return 0;
}
