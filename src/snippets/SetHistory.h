#pragma once

#include "snippets/SnippetSet.h"

#include <array>
#include <deque>

// The commands of the window that change the slots of the active set.
enum class SetCommand { Insert, Replace, Edit, Clear, Up, Down };

// What an undo or redo changed: the command it took back or did again, and the lowest slot
// whose text changed (0 when nothing was there to undo or redo).
struct SetChange {
    SetCommand command = SetCommand::Replace;
    int slot = 0;
};

// The changes made to the active set in this window, for undo and redo. A step keeps the slots
// as they were before a command and after it; slot texts are shared with the set, so a step
// costs only the texts the command replaced. A save keeps the history; loading a set (or reading
// it again from disk) starts a new one (Clear).
class SetHistory {
public:
    using Slots = std::array<QString, SlotCount + 1>;

    // The history keeps at most this many steps, and drops its oldest steps while the texts
    // they alone hold exceed MaxBytes (the newest step always stays).
    static constexpr int MaxSteps = 100;
    static constexpr qint64 MaxBytes = qint64(64) * 1024 * 1024;

    // The set as a command finds it: its slots and whether it counted as modified.
    struct Before {
        Slots texts;
        bool modified = false;
    };
    static Before Snapshot(const SnippetSet& set) { return Before{set.SnippetSlots, set.SnippetsModified}; }

    // A command changed the set from `before` to what it holds now. A command that left every
    // slot as it was makes no step. Drops whatever could have been redone.
    void Record(SetCommand command, const Before& before, const SnippetSet& set);

    // Puts the slots back as they were before the newest step (Undo) or after the step last undone
    // (Redo). The set then counts as modified unless its slots equal the file as last read or
    // written; equal to it, it is as modified as it was when its slots last equalled that file
    // (a set padded to 51 slots at its read stays modified, for example). Nothing to undo or
    // redo changes nothing and answers slot 0.
    SetChange Undo(SnippetSet& set);
    SetChange Redo(SnippetSet& set);

    bool CanUndo() const { return m_done > 0; }
    bool CanRedo() const { return m_done < int(m_steps.size()); }
    // Forgets every step.
    void Clear();

    // Whether two sets of slots hold the same texts (shared texts are not compared).
    static bool SameSlots(const Slots& a, const Slots& b);

private:
    struct Step {
        SetCommand command;
        Slots before;
        Slots after;
        qint64 bytes; // what the replaced and the new texts of the step cost
    };

    SetChange moveTo(SnippetSet& set, SetCommand command, const Slots& target);
    void trim();

    std::deque<Step> m_steps;
    int m_done = 0; // steps 0 .. m_done - 1 are done, the rest were undone
    qint64 m_bytes = 0;
    // The set's modified flag when its slots last equalled its file, and that file's slots.
    bool m_cleanKnown = false;
    bool m_cleanModified = false;
    Slots m_cleanDisk;
};
