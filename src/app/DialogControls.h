#pragma once

#include <QHash>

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
    QHash<int, QWidget*> byId; // by template id (1000..1116)
    QListWidget* snippetList = nullptr;
    QListWidget* infoList = nullptr;
    CommandsComboBox* commands = nullptr;
    QLineEdit* moveField = nullptr;
    QLineEdit* pasteField = nullptr;
    QCheckBox* stopInfo = nullptr;
    QCheckBox* top = nullptr;
    QCheckBox* altGr = nullptr;
    CColoredLabel* lamp = nullptr;
};

// Creates every control of the template in the dialog, sized from the dialog font's base units
// (the dialog itself too), in the template's tab order; `enterWatcher` filters each control's
// events (the pointer entering a control).
DialogControls CreateDialogControls(QDialog* dialog, QObject* enterWatcher);
