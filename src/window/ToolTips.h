#pragma once

#include "snippets/SnippetListView.h"

#include <QString>
#include <array>

struct DialogState;
struct SnippetModel;
struct TextTables;

constexpr int FixedToolTipCount = 15;

// Where the tips are shown (the window's controls).
class ToolTipView {
public:
    virtual ~ToolTipView() = default;
    virtual void setToolTip(int controlId, const QString& text) = 0;
};

// Row k of the fixed tool tips: the control that shows entry k of the active ToolTipTable.
// Only the first and the last arrow button of each column carry one.
const std::array<int, FixedToolTipCount>& FixedToolTipControls();

// A slot's text as its numbered button shows it: every CR becomes "<CarriageReturn>", then
// every LF "<LineFeed>", so a CR LF pair reads "<CarriageReturn><LineFeed>" on one line; a
// long text is cut for display (CutForDisplay), ending in "…".
QString SnippetToolTipText(const QString& slotText);

// The tips of the window's controls: one per numbered button showing its slot, and the fixed
// ones in the interface language.
class ToolTips final : public SlotTextObserver {
public:
    ToolTips(const SnippetModel& snippets, const TextTables& texts, const DialogState& dialog)
        : m_snippets(snippets), m_texts(texts), m_dialog(dialog)
    {
    }

    void attach(ToolTipView* view) { m_view = view; }

    // Whether tool tips can be made now: only once the window exists, i.e. the tool-tip view is
    // attached and the main window is known (from the first paint on). Before that every
    // request below creates nothing, as the first paint builds them all anyway.
    bool ToolTipsAvailable() const;

    // Replaces the tool tip of slot n's numbered button with the slot's current text. Only slots
    // 1..50 have a button: any other n (51 included) creates nothing.
    void RefreshSnippetToolTip(int slot);

    // Replaces the 15 fixed tool tips with the active ToolTipTable, rows 0..14 in order.
    void RebuildFixedToolTips();

    // What the first paint builds: the snippet tool tips of slots 1..50 in order, then the fixed ones.
    void CreateAllToolTips();

    // SlotTextObserver
    void slotTextChanged(int slot) override { RefreshSnippetToolTip(slot); }

private:
    const SnippetModel& m_snippets;
    const TextTables& m_texts;
    const DialogState& m_dialog;
    ToolTipView* m_view = nullptr;
};
