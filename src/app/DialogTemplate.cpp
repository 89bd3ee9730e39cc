/*
 * Holds the dialog's layout as one table in dialog units and converts such units to pixels. Small
 * helpers compute the entries of the fifty snippet slots, each with a number button and an arrow
 * button, and the remaining entries are written out by hand. The table is built once, on first
 * request, and the same instance is handed out afterwards. Its order is the tab order, so moving
 * an append changes keyboard navigation even when no rectangle changes.
 */
#include "app/DialogTemplate.h"

#include "common/FormatZeroPadded.h"
#include "window/ButtonMap.h"

#include <cmath>

namespace {

TemplateControl entry(int id, ControlKind kind, const QString& caption, QRect dlu,
                      std::optional<Lbl> name = {}, const QString& nameArgument = {},
                      std::optional<Lbl> text = {})
{
    return {id, kind, caption, dlu, name, nameArgument, text};
}

QString two(int n)
{
    return FormatZeroPadded(n, 2);
}

// Slots 1 and 26 head their columns at 16, and the rest follow from 30 in steps of 16. Slots 2 and
// 27 both give 30, and slots 25 and 50 both give 30 + 16 * 23 = 398, so the two columns line up
// row by row.
int numberButtonY(int slot)
{
    if (slot == 1 || slot == 26)
        return 16;
    return slot <= 25 ? 30 + 16 * (slot - 2) : 30 + 16 * (slot - 27);
}

TemplateControl numberButton(int slot)
{
    // The left column is not quite straight: slots 1 and 22 to 25 start at 11, slots 2 to 21 at
    // 12.
    const int x = slot >= 26 ? 184 : (slot == 1 || slot >= 22 ? 11 : 12);
    return entry(NumberButtonId(slot), ControlKind::PushButton, two(slot),
                 QRect(x, numberButtonY(slot), 15, 12), Lbl::NumberButtonName, two(slot));
}

// Shares the row formula with the number button, so a slot's two buttons stay level. The arrows
// point towards the snippet list from neither side by position alone: left slots show "<<", right
// slots ">>".
TemplateControl arrowButton(int slot)
{
    const int x = slot >= 26 ? 165 : (slot == 20 ? 31 : 30);
    return entry(ArrowButtonId(slot), ControlKind::PushButton,
                 slot >= 26 ? QStringLiteral(">>") : QStringLiteral("<<"),
                 QRect(x, numberButtonY(slot), 15, 12), Lbl::ArrowButtonName, two(slot));
}

QVector<TemplateControl> buildTemplate()
{
    using K = ControlKind;
    QVector<TemplateControl> t;
    t.append(
        entry(0, K::Label, QStringLiteral("Snippets:"), QRect(54, 7, 37, 8), {}, {}, Lbl::SnippetsLabel));
    t.append(
        entry(0, K::Label, QStringLiteral("Commands:"), QRect(11, 508, 45, 8), {}, {}, Lbl::CommandsLabel));
    t.append(entry(0, K::Label, QStringLiteral("Information:"), QRect(11, 431, 41, 8), {}, {},
                   Lbl::InformationLabel));
    t.append(entry(0, K::GroupBox, QStringLiteral("01-25"), QRect(8, 7, 41, 409)));
    // The find field above the snippet list; its hits show in a list over the snippet list's place.
    t.append(entry(ctl::FindField, K::Edit, {}, QRect(53, 18, 104, 12), Lbl::FindFieldName));
    t.append(entry(ctl::SnippetList, K::ListBox, {}, QRect(53, 31, 104, 385), Lbl::SnippetListName));
    // Has the same rectangle as the snippet list, so the two cover each other exactly. Both end at
    // 31 + 385 = 416, level with the group boxes (7 + 409).
    t.append(entry(ctl::FindHits, K::ListBox, {}, QRect(53, 31, 104, 385), Lbl::FindHitsName));
    for (int slot = 1; slot <= 25; ++slot) {
        t.append(numberButton(slot));
        t.append(arrowButton(slot));
        // The information list sits at the bottom of the window but comes between slots 17 and 18
        // in tab order; its place in this loop decides that, not its rectangle.
        if (slot == 17)
            t.append(entry(ctl::InfoList, K::ListBox, {}, QRect(8, 440, 195, 64), Lbl::InfoListName));
        if (slot == 18)
            t.append(entry(0, K::GroupBox, QStringLiteral("26-50"), QRect(161, 7, 41, 409)));
    }
    // The arrow comes first here because it lies left of the number (165 against 184), so tabbing
    // runs left to right in this column as in the other.
    for (int slot = 26; slot <= 50; ++slot) {
        t.append(arrowButton(slot));
        t.append(numberButton(slot));
    }
    // The height reaches past the dialog's 563 units (517 + 286 = 803): in a dialog template a
    // combo box's height includes its opened list.
    t.append(entry(ctl::CommandsBox, K::ComboBox, {}, QRect(8, 517, 195, 286), Lbl::CommandsName));
    t.append(entry(0, K::Label, QStringLiteral("Move:"), QRect(9, 534, 37, 8), {}, {}, Lbl::MoveLabel));
    t.append(entry(0, K::Label, QStringLiteral("Paste:"), QRect(183, 534, 21, 8), {}, {}, Lbl::PasteLabel));
    t.append(entry(ctl::MoveField, K::Edit, {}, QRect(8, 543, 20, 13), Lbl::MoveFieldName));
    t.append(entry(ctl::Up, K::FunctionButton, QStringLiteral("up"), QRect(31, 541, 26, 14), Lbl::UpName));
    t.append(
        entry(ctl::Down, K::FunctionButton, QStringLiteral("down"), QRect(61, 541, 26, 14), Lbl::DownName));
    t.append(entry(ctl::Insert, K::FunctionButton, QStringLiteral("insert"), QRect(122, 541, 26, 14),
                   Lbl::InsertName));
    t.append(entry(ctl::Replace, K::FunctionButton, QStringLiteral("replc"), QRect(152, 541, 26, 14),
                   Lbl::ReplaceName));
    t.append(entry(ctl::PasteField, K::Edit, {}, QRect(183, 543, 20, 13), Lbl::PasteFieldName));
    t.append(
        entry(ctl::Save, K::FunctionButton, QStringLiteral("save"), QRect(92, 541, 25, 14), Lbl::SaveName));
    t.append(entry(ctl::StopInfo, K::CheckBox, QStringLiteral("Stop LB2"), QRect(165, 430, 38, 10),
                   Lbl::StopInfoName, {}, Lbl::StopInfoBox));
    t.append(entry(ctl::Select, K::FunctionButton, QStringLiteral(" Sel >>"), QRect(53, 418, 35, 14),
                   Lbl::SelectName));
    t.append(entry(ctl::ClearInfo, K::FunctionButton, QStringLiteral("ClearLB"), QRect(122, 418, 35, 14),
                   Lbl::ClearInfoName));
    t.append(entry(ctl::Top, K::CheckBox, QStringLiteral("Top"), QRect(135, 6, 22, 10), Lbl::TopName));
    t.append(entry(ctl::Language, K::FunctionButton, QStringLiteral("D/E"), QRect(93, 418, 25, 14),
                   Lbl::LanguageName));
    t.append(entry(ctl::Lamp, K::Lamp, QStringLiteral("1"), QRect(89, 7, 8, 8), Lbl::LampName));
    t.append(entry(ctl::AltGr, K::CheckBox, QStringLiteral("AltGr"), QRect(103, 6, 26, 10), Lbl::AltGrName));
    // An option of the gesture's paste, on the free stretch of the information list's heading.
    t.append(entry(ctl::RestoreClipboard, K::CheckBox, QStringLiteral("Keep clipboard"), QRect(70, 430, 70, 10),
                   Lbl::RestoreClipboardName, {}, Lbl::RestoreClipboardBox));
    return t;
}

} // namespace

const QVector<TemplateControl>& DialogTemplate()
{
    static const QVector<TemplateControl> table = buildTemplate();
    return table;
}

int DialogUnits::x(int dlu) const
{
    // A horizontal unit is a quarter of the base width. With baseX 6, 211 units give 316.5, which
    // rounds to 317.
    return int(std::lround(dlu * baseX / 4.0));
}

int DialogUnits::y(int dlu) const
{
    // A vertical unit is an eighth of the base height. With baseY 13, 563 units give 914.875,
    // which rounds to 915.
    return int(std::lround(dlu * baseY / 8.0));
}

QRect DialogUnits::rect(const QRect& dlu) const
{
    // Convert the edges, not the sizes, so neighbours stay flush after rounding.
    const int left = x(dlu.x());
    const int top = y(dlu.y());
    // With the default base units, x 11 and width 15 give edges 17 and 39, so the width is 22,
    // where converting 15 alone would give 23.
    return QRect(left, top, x(dlu.x() + dlu.width()) - left, y(dlu.y() + dlu.height()) - top);
}
