#include "snippets/SnippetSet.h"

#include "common/AppFolders.h"
#include "common/FileNames.h"

#include <QDir>

QString withLineEnds(QString text, bool crlf)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (crlf)
        text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return text;
}

SnippetSet::SnippetSet()
{
    SnippetSlots[0] = QStringLiteral("0");
}

bool SnippetSet::IsEmptySlot(int n) const
{
    return slot(n).startsWith(EmptyMarker);
}

int SnippetSet::FirstEmptySlot() const
{
    for (int n = 1; n <= SlotCount; ++n) {
        if (IsEmptySlot(n))
            return n;
    }
    return SlotCount;
}

int SnippetSet::LastOccupiedSlot() const
{
    for (int n = SlotCount; n >= 1; --n) {
        if (!IsEmptySlot(n))
            return n;
    }
    return SlotCount;
}

bool SnippetSet::ChangedInWindow() const
{
    for (int n = 1; n <= SlotCount; ++n) {
        const QString& slot = SnippetSlots[size_t(n)];
        const QString& disk = DiskSlots[size_t(n)];
        // Shared text is unchanged text: a huge slot is not compared character by character.
        if (!slot.isSharedWith(disk) && slot != disk)
            return true;
    }
    return false;
}

void SnippetSet::RecordWritten(const FileStamp& stamp, const TextFileFormat& format)
{
    // The entries past the last slot went out with the line ends of the format written.
    if (format.crlf != DiskFormat.crlf)
        EntriesPastLastSlot = withLineEnds(EntriesPastLastSlot, format.crlf);
    DiskFormat = format;
    DiskSlots = SnippetSlots;
    DiskStamp = stamp;
    DiskContent = SetFileContent::Entries;
}

void SnippetSet::FinishLoading()
{
    if (LastReadCount < SlotCount) {
        // A failed first read leaves LastReadCount at 0: every slot becomes "empty".
        for (int n = qMax(LastReadCount, 0) + 1; n <= SlotCount; ++n)
            SnippetSlots[size_t(n)] = EmptyMarker;
        if (DiskContent == SetFileContent::Entries || DiskContent == SetFileContent::Empty)
            SnippetsModified = true;
    }
    DiskSlots = SnippetSlots;
    // A path without the snippet folder keeps its whole text as the name.
    // Windows takes either separator in a path, so a path written with "/" counts as well.
    const QString marker = QDir::fromNativeSeparators(AppFolders::snippetSub());
    const qsizetype at = QDir::fromNativeSeparators(ActiveFilePath).indexOf(marker);
    ActiveFileName = displayFileName(at < 0 ? ActiveFilePath : ActiveFilePath.mid(at + marker.size()));
}
