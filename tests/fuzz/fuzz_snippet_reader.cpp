// The snippet file reader on any bytes: it never crashes, and what it read is written in the
// format it came in and read back to the same slots and the same entries past them.
#include "FuzzInput.h"
#include "snippets/SnippetFile.h"
#include "snippets/SnippetSet.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzInputFile input(data, size);
    if (!input.ok())
        return 0;
    SnippetSet first;
    int found = 0;
    if (!ReadSnippetFileQuietly(first, input.path(), found).ok)
        std::abort(); // a regular file that is there must be read
    if (found < 0 || first.LastReadCount != found)
        std::abort();

    // Slots the file did not reach keep their start text; all 51 go out and come back.
    const TextFileFormat format = SnippetFileFormatFor(first);
    const QByteArray written = SnippetFileBytes(first, format);
    const FuzzInputFile again(reinterpret_cast<const uint8_t*>(written.constData()), size_t(written.size()));
    SnippetSet second;
    int foundAgain = 0;
    if (!again.ok() || !ReadSnippetFileQuietly(second, again.path(), foundAgain).ok)
        return 0;
    if (foundAgain != (found > SlotCount ? found : SlotCount) ||
        second.EntriesPastLastSlot != (format.crlf == first.DiskFormat.crlf
                                           ? first.EntriesPastLastSlot
                                           : withLineEnds(first.EntriesPastLastSlot, format.crlf)))
        std::abort();
    for (int n = 1; n <= SlotCount; ++n) {
        if (second.slot(n) != first.slot(n))
            std::abort();
    }
    return 0;
}
