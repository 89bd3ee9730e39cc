#pragma once

#include <QRect>
#include <QString>
#include <QVector>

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
    QString accessibleName;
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
