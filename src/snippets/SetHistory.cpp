/*
 * Keeps a line of steps with m_done as the border between done and undone ones. Record cuts off
 * the undone tail, appends a step and trims from the front; Undo and Redo move the border by one
 * and hand the wanted slots to moveTo. A caller takes the Snapshot before it changes the set,
 * since Record compares it with the set as it is now.
 */
#include "snippets/SetHistory.h"

namespace {

bool sameText(const QString& a, const QString& b)
{
    // Shared text is unchanged text: a huge slot is not compared character by character.
    return a.isSharedWith(b) || a == b;
}

} // namespace

bool SetHistory::SameSlots(const Slots& a, const Slots& b)
{
    for (int n = 1; n <= SlotCount; ++n) {
        if (!sameText(a[size_t(n)], b[size_t(n)]))
            return false;
    }
    return true;
}

void SetHistory::Record(SetCommand command, const Before& was, const SnippetSet& set)
{
    const Slots& before = was.texts;
    qint64 bytes = 0;
    bool changed = false;
    for (int n = 1; n <= SlotCount; ++n) {
        const QString& old = before[size_t(n)];
        const QString& now = set.SnippetSlots[size_t(n)];
        if (sameText(old, now))
            continue;
        changed = true;
        // A QChar takes two bytes, so 5 characters replaced by 3 count as 16.
        bytes += 2 * (old.size() + now.size());
    }
    if (!changed)
        return;

    // The set as it was before the command equalled its file: how modified it counted then.
    if (SameSlots(before, set.DiskSlots)) {
        m_cleanKnown = true;
        m_cleanModified = was.modified;
        m_cleanDisk = set.DiskSlots;
    }

    while (int(m_steps.size()) > m_done) {
        m_bytes -= m_steps.back().bytes;
        m_steps.pop_back();
    }
    m_steps.push_back(Step{command, before, set.SnippetSlots, bytes});
    m_bytes += bytes;
    ++m_done;
    trim();
}

void SetHistory::trim()
{
    // Record has just left every step a done one, so each step dropped at the front lowers m_done
    // too, and the border stays behind the newest step.
    while (m_steps.size() > 1 && (int(m_steps.size()) > MaxSteps || m_bytes > MaxBytes)) {
        m_bytes -= m_steps.front().bytes;
        m_steps.pop_front();
        --m_done;
    }
}

SetChange SetHistory::Undo(SnippetSet& set)
{
    if (!CanUndo())
        return {};
    // With three steps done this gives index 2, the newest done step.
    --m_done;
    const Step& step = m_steps[size_t(m_done)];
    return moveTo(set, step.command, step.before);
}

SetChange SetHistory::Redo(SnippetSet& set)
{
    if (!CanRedo())
        return {};
    const Step& step = m_steps[size_t(m_done)];
    ++m_done;
    return moveTo(set, step.command, step.after);
}

SetChange SetHistory::moveTo(SnippetSet& set, SetCommand command, const Slots& target)
{
    SetChange change{command, 0};
    // Counting down leaves the lowest differing slot: after a swap of 4 and 5, slot is set to 5,
    // then to 4.
    for (int n = SlotCount; n >= 1; --n) {
        if (!sameText(set.SnippetSlots[size_t(n)], target[size_t(n)]))
            change.slot = n;
    }
    set.SnippetSlots = target;
    if (set.ChangedInWindow())
        set.SnippetsModified = true;
    else
        // Written since: the file now holds all 51 slots, and the window what the file holds.
        set.SnippetsModified = m_cleanKnown && m_cleanModified && SameSlots(m_cleanDisk, set.DiskSlots);
    return change;
}

void SetHistory::Clear()
{
    m_steps.clear();
    m_done = 0;
    m_bytes = 0;
    m_cleanKnown = false;
    m_cleanModified = false;
    m_cleanDisk = Slots();
}
