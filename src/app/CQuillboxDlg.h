#pragma once

#include "app/DialogControls.h"
#include "app/DialogParts.h"
#include "app/QtTranslations.h"
#include "snippets/SnippetListView.h"
#include "texts/InfoList.h"
#include "window/CommandsBox.h"
#include "window/DialogState.h"
#include "window/FindBox.h"
#include "window/ToolTips.h"

#include <QDialog>
#include <QHash>

#include <memory>

class DialogPlacement;
class QHelpEvent;
class KeyEntryFilter;
class MouseHook;
class QPushButton;
class QScreen;
class QTimer;
class TrayIcon;
class TrayMenu;

// The tip of an information line too long to show whole: the line, wrapped.
QString InfoLineToolTip(const QString& line);

// The main dialog: every control of the template at its place, and the window's side of the
// program's logic (it shows what the logic decides and forwards what the user does).
class CQuillboxDlg : public QDialog,
                     public DialogView,
                     public SnippetListView,
                     public CommandsBoxView,
                     public ToolTipView,
                     public InfoListSink,
                     public FindView {
    Q_OBJECT
public:
    static const QString WindowTitle;

    explicit CQuillboxDlg(DialogParts parts, QWidget* parent = nullptr);
    ~CQuillboxDlg() override;

    // Start-up up to the first paint: timer, folders and files, settings, language, the lists,
    // the commands box and the title.
    void OnInitDialog();

    // The control with this template id (1000..1116), or nullptr.
    QWidget* control(int id) const { return m_controls.byId.value(id); }
    QPushButton* button(int id) const;
    QTimer* tickTimer() const { return m_timer; }
    CColoredLabel* lamp() const { return m_controls.lamp; }
    // The plain text of a control's tool tip, as set (empty when it has none).
    QString toolTipText(int id) const { return m_toolTips.value(id); }
    QString snippetListDisplayText(int line) const;
    // The full text of a snippet list line, as delivery takes it.
    QString lineText(int index) const;
    // Brings the information list's newest line to the top of its view now, as it would be
    // once pending events ran (lines are scrolled to in bursts).
    void scrollInfoListToNewest();

    // Fits the window to the available area of the screen it is on (of the saved position's
    // screen before it is shown): the template scaled down just enough that the whole window,
    // frame included, fits; at its natural size where there is room.
    void fitToScreen();
    // The same for a given available area and frame size beyond the client area.
    void fitTo(const QRect& available, QSize frameExtra);
    // The scale the window is drawn at now (1: the template's natural size).
    double scale() const { return m_scale; }

    // Message handlers, named as the program's behaviour names them.
    void OnTimer();
    void OnMove();
    // The close command: the save question, then the settings. False keeps the window open
    // (the user said Yes and the save failed, so nothing is lost).
    bool OnClose();
    // Writes the settings file now, with the window's position.
    void SaveSettings();
    void ColourReset();
    void ToggleLanguage();
    // The snippet list's own commands on a line (1..51 is that slot; any other line does
    // nothing): the editor of the slot's text, clearing the slot, and undo/redo of the
    // window's changes to the set.
    void EditSnippetLine(int line);
    void ClearSnippetLine(int line);
    void UndoSetChange();
    void RedoSetChange();

    // The tray icon and its menu (the menu is there even where the desktop has no tray);
    // nullptr before OnInitDialog.
    TrayIcon* trayIcon() const { return m_tray; }
    // The tray icon was clicked: a shown window goes to the tray, a hidden one comes back.
    void ToggleFromTray();
    // Quit in the tray menu: the close command, whether or not the window is shown.
    void QuitFromTray();
    // Hidden in the tray: exec() has returned, and the program waits for leftTray().
    bool keptInTray() const { return m_keptInTray; }
    // Closed by Quit while hidden in the tray: the program ends.
    bool closedFromTray() const { return m_closedFromTray; }

    // DialogView
    bool isActiveWindow() const override;
    void paintLamp(Rgb colour) override;
    void showLampText(const QString& text) override;
    void paintButton(int buttonIndex, Rgb colour) override;
    void setButtonCaption(int buttonIndex, const QString& caption) override;
    QPoint cursorPos() const override;
    void installMouseHook() override;
    // SnippetListView
    void setLines(const QStringList& lines) override;
    void showMoveField(int number) override;
    void showPasteField(int number) override;
    QString moveFieldText() const override;
    QString pasteFieldText() const override;
    int selectedLine() const override;
    // CommandsBoxView
    void setEntries(const QStringList& entries) override;
    // ToolTipView
    void setToolTip(int controlId, const QString& text) override;
    // InfoListSink
    void addLine(const QString& text) override;
    void clearLines() override;
    // FindView
    void showHits(const QStringList& lines, bool queryEmpty) override;
    // Ctrl+F: the find field, its text selected, the index being made ready.
    void focusFindField();

public slots:
    void reject() override;

signals:
    // The window left the tray: shown again, or closed by Quit (closedFromTray()).
    void leftTray();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectHandlers();
    void prepareFirstFrame();
    void placeOnFirstPaint();
    void keepRectangles();
    void keepButtonRectangles();
    void pointerLeftSurface();
    void setStaysOnTop(bool on);
    // The labels and the names for screen readers in the interface language.
    void applyControlTexts();
    // Brings a line of the snippet list into view; selected, it is as if the user clicked it.
    void showSnippetLine(int line, bool select);
    bool showInfoLineTip(const QHelpEvent* event);
    // A key of the snippet list's commands (F2, Ctrl+E, Delete, Ctrl+Z, Ctrl+Y, Ctrl+Shift+Z):
    // runs it and answers true.
    bool runSnippetListKey(const QKeyEvent* event);
    void showSnippetListMenu(QPoint pos);
    ScreenRect screenRectOf(const QWidget* widget) const;
    // A copy happened: its line selected in the list, its notice in the title for a moment.
    void showCopied(int line, bool inActiveSet, const QString& notice);
    void hideToTray();
    void watchScreen(QScreen* screen);
    // The find field's and its hits' keys: Up and Down choose a hit, Enter delivers it, Escape
    // empties the field. Answers whether the key was used.
    bool findKey(QObject* watched, const QKeyEvent* key);
    void deliverFindHit(int row);

    DialogParts m_parts;
    DialogControls m_controls;
    QTimer* m_timer = nullptr;
    DialogPlacement* m_placement = nullptr;
    QHash<int, QString> m_toolTips;
    bool m_firstFramePrepared = false;
    double m_scale = 1.0;
    QtTranslations m_qtTranslations;
    QSize m_naturalSize;
    bool m_leaveTracking = false;
    bool m_infoScrollPending = false;
    KeyEntryFilter* m_keyFilter = nullptr;
    MouseHook* m_mouseHook = nullptr;
    std::unique_ptr<TrayMenu> m_trayMenu;
    TrayIcon* m_tray = nullptr;
    QTimer* m_copiedTitleTimer = nullptr;
    bool m_keptInTray = false;
    bool m_closedFromTray = false;
    bool m_quitting = false;
};
