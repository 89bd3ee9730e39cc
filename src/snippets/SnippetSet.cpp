#include "snippets/SnippetSet.h"

#include "common/AppFolders.h"
#include "common/FileNames.h"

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

void SnippetSet::FinishLoading()
{
    if (LastReadCount < SlotCount) {
        // A failed first read leaves LastReadCount at 0: every slot becomes "empty".
        for (int n = qMax(LastReadCount, 0) + 1; n <= SlotCount; ++n)
            SnippetSlots[size_t(n)] = EmptyMarker;
        SnippetsModified = true;
    }
    // A path without the snippet folder keeps its whole text as the name.
    const QString marker = AppFolders::snippetSub();
    const qsizetype at = ActiveFilePath.indexOf(marker);
    ActiveFileName = displayFileName(at < 0 ? ActiveFilePath : ActiveFilePath.mid(at + marker.size()));
}
