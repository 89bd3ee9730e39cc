#pragma once

#include <QString>
#include <array>

class Program;

constexpr int FixedToolTipCount = 15;

// Row k of the fixed tool tips: the control that shows entry k of the active ToolTipTable.
// Only the first and the last arrow button of each column carry one.
const std::array<int, FixedToolTipCount>& FixedToolTipControls();

// A slot's text as its numbered button shows it: every CR becomes "<CarriageReturn>", then
// every LF "<LineFeed>", so a CR LF pair reads "<CarriageReturn><LineFeed>" on one line; a
// long text is cut for display (CutForDisplay), ending in "…".
QString SnippetToolTipText(const QString& slotText);

// Whether tool tips can be made now: only once the window exists, i.e. the tool-tip view is
// attached and the main window is known (from the first paint on). Before that every
// request below creates nothing, as the first paint builds them all anyway.
bool ToolTipsAvailable(const Program& program);

// Replaces the tool tip of slot n's numbered button with the slot's current text. Only slots
// 1..50 have a button: any other n (51 included) creates nothing.
void RefreshSnippetToolTip(Program& program, int slot);

// Replaces the 15 fixed tool tips with the active ToolTipTable, rows 0..14 in order.
void RebuildFixedToolTips(Program& program);

// What the first paint builds: the snippet tool tips of slots 1..50 in order, then the fixed ones.
void CreateAllToolTips(Program& program);
