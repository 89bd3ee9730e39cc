#pragma once

#include "common/Rgb.h"
#include "common/ScreenRect.h"

#include <array>

// Control ids of the dialog's controls other than the 100 snippet buttons.
namespace ctl {
constexpr int SnippetList = 1000;
constexpr int InfoList = 1043;
constexpr int CommandsBox = 1102;
constexpr int MoveField = 1103;
constexpr int Up = 1104;
constexpr int Down = 1105;
constexpr int Insert = 1106;
constexpr int Replace = 1107;
constexpr int PasteField = 1108;
constexpr int Save = 1109;
constexpr int StopInfo = 1110; // "Stop LB2"
constexpr int Select = 1111;   // " Sel >>"
constexpr int Top = 1112;
constexpr int ClearInfo = 1113; // "ClearLB"
constexpr int Language = 1114;  // "D/E"
constexpr int Lamp = 1115;
constexpr int AltGr = 1116;
constexpr int RestoreClipboard = 1117; // "Keep clipboard"
constexpr int FindField = 1118;
constexpr int FindHits = 1119; // the hits of find, over the snippet list
} // namespace ctl

constexpr int ButtonCount = 108; // button indexes 1..108
constexpr int FirstFunctionButton = 101;

// Button index -> control id: 1..50 number buttons, 51..100 arrow buttons (50 + slot),
// 101..108 up, down, insert, replc, save, Sel, ClearLB, D/E. 0 for an index out of range.
int ButtonControlId(int buttonIndex);
// The numbered button of slot 1..50 (note "21" is 1002).
inline int NumberButtonId(int slot)
{
    return ButtonControlId(slot);
}
inline int ArrowButtonId(int slot)
{
    return ButtonControlId(50 + slot);
}
// The slot an arrow button copies; 0 when the id is no arrow button (1043 is the info list).
int ArrowButtonSlot(int controlId);

// Standard face colour of a button index; the hover colour is red for all.
Rgb StandardFaceColour(int buttonIndex);
inline constexpr Rgb HoverColour{255, 0, 0};

// One record per button index, kept for the life of the dialog.
struct ButtonRecord {
    int controlId = 0;
    Rgb face;
    Rgb hover;
    ScreenRect rect; // screen pixels, for hit tests
};

using ButtonMapTable = std::array<ButtonRecord, ButtonCount + 1>; // index 0 unused
