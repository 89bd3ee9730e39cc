#pragma once

#include "delivery/EngineState.h"
#include "platform/ClipboardService.h"

#include <QPoint>

class Program;

// Slot n (1..51) with its placeholders expanded, to the clipboard; any other n does nothing.
void DeliverSlot(Program& program, int n, ClipboardTarget target = ClipboardTarget::Clipboard);

// The snippet list's selected line without its five-character prefix (the header line when
// none is selected); slot 51's line goes unexpanded, every other line expanded.
void DeliverSelectedLine(Program& program, ClipboardTarget target = ClipboardTarget::Clipboard);

// The list double-click: the selected line, prefix dropped, always expanded (line 51 too).
void DeliverDoubleClickedLine(Program& program);

// Whether a double-click at this screen point falls on the snippet list: its kept rectangle,
// all four edges counted as inside.
bool DoubleClickHitsSnippetList(const Program& program, QPoint screenPos);

// Completes a number entry: one digit 0 delivers the selected line, 1..9 or 10..50 that
// slot, 51 slot 51 (unexpanded when asked), 0 and 52..99 the wrong-input info line.
// The target says where a delivered text goes.
void DeliverEnteredNumber(Program& program, EntryPhase phase, int firstDigit, int secondDigit,
                          bool slot51Unexpanded, ClipboardTarget target = ClipboardTarget::Clipboard);
