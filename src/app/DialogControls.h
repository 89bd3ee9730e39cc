#pragma once

#include "app/DialogTemplate.h"

#include <QFont>
#include <QHash>
#include <QVector>

struct TextTableSet;
class CColoredLabel;
class CommandsComboBox;
class QCheckBox;
class QDialog;
class QLineEdit;
class QListWidget;
class QObject;
class QWidget;

// The dialog's controls, each at its template position.
struct DialogControls {
    QHash<int, QWidget*> byId; // by template id (1000..1117)
    QListWidget* snippetList = nullptr;
    QListWidget* infoList = nullptr;
    QLineEdit* findField = nullptr;
    QListWidget* findHits = nullptr; // shown over the snippet list while the find field holds text
    CommandsComboBox* commands = nullptr;
    QLineEdit* moveField = nullptr;
    QLineEdit* pasteField = nullptr;
    QCheckBox* stopInfo = nullptr;
    QCheckBox* top = nullptr;
    QCheckBox* altGr = nullptr;
    QCheckBox* restoreClipboard = nullptr;
    CColoredLabel* lamp = nullptr;

    // Every widget of the template with its entry, for laying them out again at another scale.
    struct Placed {
        QWidget* widget;
        TemplateControl entry;
    };
    QVector<Placed> placed;
    QFont naturalFont; // the dialog font at scale 1
};

// The smallest font the window is drawn with, in points, however far it is scaled down.
constexpr double MinimumFontPoints = 7.0;
// The snippet lists' font size at scale 1, and their smallest, in pixels.
constexpr int ListFontPixels = 12;
constexpr int MinimumListFontPixels = 9;

// Creates every control of the template in the dialog, sized from the dialog font's base units
// (the dialog itself too), in the template's tab order; `enterWatcher` filters each control's
// events (the pointer entering a control).
DialogControls CreateDialogControls(QDialog* dialog, QObject* enterWatcher);

// Gives the labels, the "Stop LB2" box and every control's name for screen readers the texts of
// this language; lay the controls out again afterwards, as a caption's width may have changed.
void SetControlTexts(DialogControls& controls, const TextTableSet& texts);

// Lays the controls (and the dialog's fixed size) out again at a scale of the template: the
// dialog units shrink by the scale, the fonts too but never below their smallest sizes.
void LayOutDialogControls(QDialog* dialog, DialogControls& controls, double scale);
