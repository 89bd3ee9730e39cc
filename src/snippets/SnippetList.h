#pragma once

#include "snippets/SetHistory.h"
#include "snippets/SnippetListView.h"

#include <QString>
#include <QStringList>

struct SnippetModel;

// Line n of the snippet list: "#", n as two digits, ": ", then the slot text exactly as
// stored (CR, LF and TAB kept, placeholders unexpanded).
QString SnippetLine(const QString& slotText, int n);

// Asks SnippetListLineText for the selected line.
constexpr int SelectedLine = -2;

// The snippet list and its Move and Paste fields: what they show of the active set, and the
// numbers the fields remember. Works without a view (then only the data changes).
class SnippetList {
public:
    explicit SnippetList(SnippetModel& model) : m_model(model) {}

    SnippetModel& model() { return m_model; }
    const SnippetModel& model() const { return m_model; }
    SnippetListView* view() const { return m_view; }
    void attach(SnippetListView* view) { m_view = view; }
    void setSlotObserver(SlotTextObserver* observer) { m_slotObserver = observer; }

    // The header line: ActiveFileName followed by ":".
    QString SnippetListHeader() const;
    // Header line and the 51 slot lines, in list order, as the list shows them: each cut for
    // display (CutForDisplay), so a huge snippet costs the list no more than a short one. The
    // full text of a line is SnippetListLineText's.
    QStringList SnippetListLines() const;

    // Full refresh after a read: FinishLoading; MoveNumber becomes the highest occupied slot and
    // PasteNumber the lowest empty one (each kept when there is none); the lines replace the
    // list's content and both fields show the remembered numbers. The undo history starts anew.
    void RefillSnippetList();
    // Redraws the lines from the slots; fields, numbers, slots and flags stay as they are.
    void RebuildSnippetList();
    // The user selected line i (0 is the header): an empty slot's number goes to the Paste field,
    // any other (the header's 0 included) to the Move field. The remembered numbers stay. A line
    // outside 0..51 (none selected) changes nothing.
    void SnippetListSelectionChanged(int line);

    // The full text of a line, as delivery takes it (never cut for display). SelectedLine asks the
    // view for its selection; a negative index (no selection included) means the header line.
    // The text is built from the slots, which the list always mirrors; an index past the last
    // line gives the empty text.
    QString SnippetListLineText(int index) const;
    // The view's selected line; -1 when none is selected or there is no view.
    int selectedLine() const;

    // Shows the number in a field (nothing without a view).
    void showMoveField(int number);
    void showPasteField(int number);
    // Tells the slot observer that a slot's text may have changed.
    void slotTextChanged(int slot);

    int MoveNumber = 51;
    int PasteNumber = 51;

    // The changes made to the set in this window, for undo and redo.
    SetHistory& history() { return m_history; }

private:
    SnippetModel& m_model;
    SetHistory m_history;
    SnippetListView* m_view = nullptr;
    SlotTextObserver* m_slotObserver = nullptr;
};
