#include "app/DialogControls.h"

#include "app/CColoredLabel.h"
#include "app/CommandsComboBox.h"
#include "app/DialogTemplate.h"
#include "app/FaceButton.h"
#include "app/FlatGroupBox.h"
#include "app/LineBreakDelegate.h"
#include "app/WrappingLineDelegate.h"
#include "window/ButtonMap.h"

#include <algorithm>
#include <cmath>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace {

// How far both lists scroll sideways: past the longest line shown (a line is cut for display
// at some 3,600 pixels).
constexpr int ListExtentPixels = 10000;

} // namespace

DialogControls CreateDialogControls(QDialog* dialog, QObject* enterWatcher)
{
    DialogControls c;
    c.naturalFont = dialog->font();

    // Widgets are created in two passes so the group boxes lie under the buttons they frame,
    // while the tab order follows the template.
    QList<QWidget*> tabOrder;
    for (const TemplateControl& entry : DialogTemplate()) {
        if (entry.kind == ControlKind::GroupBox) {
            auto* box = new FlatGroupBox(entry.caption, dialog);
            box->setAlignment(Qt::AlignHCenter);
            c.placed.append({box, entry});
            // A frame only: the pointer over it is over the dialog's surface, as between
            // the buttons it frames.
            box->setAttribute(Qt::WA_TransparentForMouseEvents);
            box->lower();
        }
    }
    for (const TemplateControl& entry : DialogTemplate()) {
        QWidget* widget = nullptr;
        switch (entry.kind) {
        case ControlKind::Label: {
            auto* label = new QLabel(entry.caption, dialog);
            label->setTextFormat(Qt::PlainText);
            widget = label;
            break;
        }
        case ControlKind::GroupBox:
            continue;
        case ControlKind::ListBox: {
            auto* list = new QListWidget(dialog);
            list->setSelectionMode(QAbstractItemView::SingleSelection);
            list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            list->setUniformItemSizes(true);
            list->setTextElideMode(Qt::ElideNone);
            if (entry.id == ctl::InfoList) {
                // Information lines wrap, so each is read whole where it stands.
                list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                list->setUniformItemSizes(false);
                list->setWordWrap(true);
                list->setResizeMode(QListView::Adjust);
                list->setLayoutMode(QListView::Batched); // thousands of lines at a start stay quick
                list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
                list->setItemDelegate(new WrappingLineDelegate(list));
            } else {
                list->setItemDelegate(new LineBreakDelegate(ListExtentPixels, list));
            }
            widget = list;
            if (entry.id == ctl::FindHits) {
                c.findHits = list;
                list->hide();
                break;
            }
            (entry.id == ctl::SnippetList ? c.snippetList : c.infoList) = list;
            break;
        }
        case ControlKind::PushButton:
        case ControlKind::FunctionButton: {
            widget = new FaceButton(entry.caption, entry.kind == ControlKind::FunctionButton, dialog);
            break;
        }
        case ControlKind::ComboBox: {
            c.commands = new CommandsComboBox(dialog);
            c.commands->setMaxVisibleItems(20);
            widget = c.commands;
            break;
        }
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(dialog);
            if (entry.id == ctl::FindField) {
                c.findField = edit;
                edit->setClearButtonEnabled(true);
                widget = edit;
                break;
            }
            (entry.id == ctl::MoveField ? c.moveField : c.pasteField) = edit;
            widget = edit;
            break;
        }
        case ControlKind::CheckBox: {
            auto* box = new QCheckBox(entry.caption, dialog);
            box->setLayoutDirection(Qt::RightToLeft); // text left of the box
            if (entry.id == ctl::StopInfo)
                c.stopInfo = box;
            else if (entry.id == ctl::Top)
                c.top = box;
            else if (entry.id == ctl::RestoreClipboard)
                c.restoreClipboard = box;
            else
                c.altGr = box;
            widget = box;
            break;
        }
        case ControlKind::Lamp:
            c.lamp = new CColoredLabel(dialog);
            // Its text is the digit a waiting entry holds: centred, in the dialog's font.
            c.lamp->SetAlignment(CColoredLabel::HCenter | CColoredLabel::VCenter);
            widget = c.lamp;
            break;
        }
        c.placed.append({widget, entry});
        if (entry.id != 0) {
            widget->setObjectName(QStringLiteral("ctl%1").arg(entry.id));
            c.byId.insert(entry.id, widget);
        }
        widget->installEventFilter(enterWatcher);
        if (widget->focusPolicy() != Qt::NoFocus)
            tabOrder.append(widget);
    }
    // Each label names the control it stands above or beside: screen readers on this platform
    // name a combo box, a list or a field by its label (for a combo box, its name is otherwise
    // the entry it shows).
    const auto labelFor = [&c](const QString& caption) -> QWidget* {
        if (caption == QLatin1String("Snippets:"))
            return c.snippetList;
        if (caption == QLatin1String("Information:"))
            return c.infoList;
        if (caption == QLatin1String("Commands:"))
            return c.commands;
        if (caption == QLatin1String("Move:"))
            return c.moveField;
        if (caption == QLatin1String("Paste:"))
            return c.pasteField;
        return nullptr;
    };
    for (const DialogControls::Placed& placed : c.placed) {
        if (auto* label = qobject_cast<QLabel*>(placed.widget))
            label->setBuddy(labelFor(placed.entry.caption));
    }
    for (int i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder.at(i - 1), tabOrder.at(i));
    // English until the program applies its language.
    SetControlTexts(c, EnglishTables());
    LayOutDialogControls(dialog, c, 1.0);
    return c;
}

void SetControlTexts(DialogControls& c, const TextTableSet& texts)
{
    const auto text = [&texts](Lbl key) { return texts.LabelTable.at(int(key)); };
    for (const DialogControls::Placed& placed : c.placed) {
        const TemplateControl& entry = placed.entry;
        if (entry.text) {
            if (auto* label = qobject_cast<QLabel*>(placed.widget))
                label->setText(text(*entry.text));
            else if (auto* box = qobject_cast<QAbstractButton*>(placed.widget))
                box->setText(text(*entry.text));
        }
        if (entry.accessibleName) {
            const QString name = text(*entry.accessibleName);
            placed.widget->setAccessibleName(entry.nameArgument.isEmpty() ? name
                                                                          : name.arg(entry.nameArgument));
        }
    }
    c.findField->setPlaceholderText(text(Lbl::FindFieldPlaceholder));
    c.restoreClipboard->setToolTip(text(Lbl::RestoreClipboardTip));
    c.restoreClipboard->setAccessibleDescription(text(Lbl::RestoreClipboardTip));
    // The field of the commands box is what the keyboard reaches: it carries the box's name.
    c.commands->lineEdit()->setAccessibleName(text(Lbl::CommandsName));
}

void LayOutDialogControls(QDialog* dialog, DialogControls& c, double scale)
{
    // Base units from the dialog font at scale 1 (average width of A-Z a-z, and the font's
    // height), scaled: the layout keeps the template's proportions whatever the fonts become.
    const QFontMetrics metrics(c.naturalFont);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    DialogUnits units;
    units.baseX = double((metrics.horizontalAdvance(letters) / 26 + 1) / 2) * scale;
    units.baseY = double(metrics.height()) * scale;

    QFont dialogFont = c.naturalFont;
    if (scale < 1.0)
        dialogFont.setPointSizeF(std::max(MinimumFontPoints, c.naturalFont.pointSizeF() * scale));
    dialog->setFont(dialogFont);
    QFont listFont(QStringLiteral("Tahoma"));
    listFont.setPixelSize(std::max(MinimumListFontPixels, int(std::lround(ListFontPixels * scale))));
    c.snippetList->setFont(listFont);
    c.infoList->setFont(listFont);
    c.findHits->setFont(listFont);
    c.lamp->SetLabelFont(dialogFont);
    dialog->setFixedSize(units.x(DialogWidthDlu), units.y(DialogHeightDlu));

    for (const DialogControls::Placed& placed : c.placed) {
        const TemplateControl& entry = placed.entry;
        QWidget* widget = placed.widget;
        QRect area = units.rect(entry.dlu);
        if (entry.kind == ControlKind::ComboBox)
            area.setHeight(units.y(13)); // the template's height is the dropped-down list's
        if (entry.kind == ControlKind::CheckBox && widget->sizeHint().width() > area.width())
            area.setLeft(area.right() + 1 - widget->sizeHint().width()); // box stays put, text fits
        if (entry.kind == ControlKind::Label && widget->sizeHint().width() > area.width()) {
            // A longer caption (another language's) grows to the right, or to the left at the
            // window's right edge, so it is read whole.
            const int needed = widget->sizeHint().width();
            if (area.left() + needed <= dialog->width())
                area.setWidth(needed);
            else
                area.setLeft(area.right() + 1 - needed);
        }
        widget->setGeometry(area);
    }
}
