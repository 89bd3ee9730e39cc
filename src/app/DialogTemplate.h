#pragma once

#include "texts/TextTables.h"

#include <QRect>
#include <QString>
#include <QVector>

#include <optional>

// The dialog's controls as laid out in dialog units, in template (= tab) order.
enum class ControlKind {
    Label,
    GroupBox,
    ListBox,
    PushButton,
    FunctionButton,
    ComboBox,
    Edit,
    CheckBox,
    Lamp
};

struct TemplateControl {
    int id; // 0 for controls without an id of their own (labels, group boxes)
    ControlKind kind;
    QString caption;
    QRect dlu; // x, y, width, height in dialog units
    // The label table's name for screen readers (the number and arrow buttons add their
    // snippet's number); none for labels and frames, which name nothing themselves.
    std::optional<Lbl> accessibleName;
    QString nameArgument; // the snippet's number in a button's name
    // The label table's text for a label or a check box whose caption follows the language.
    std::optional<Lbl> text;
};

constexpr int DialogWidthDlu = 211;
constexpr int DialogHeightDlu = 563;

// Every control, in template order.
const QVector<TemplateControl>& DialogTemplate();

// Dialog units to pixels with the dialog font's base units (average character width, height).
struct DialogUnits {
    double baseX = 6;
    double baseY = 13;
    int x(int dlu) const;
    int y(int dlu) const;
    QRect rect(const QRect& dlu) const;
};
