#include "app/CQuillboxDlg.h"

#include "app/CColoredLabel.h"
#include "app/CommandsComboBox.h"
#include "app/DialogInputFilters.h"
#include "app/DialogPlacement.h"
#include "app/FaceButton.h"
#include "app/TrayIcon.h"
#include "app/SnippetEditor.h"
#include "common/AppFolders.h"
#include "common/DisplayText.h"
#include "common/FormatZeroPadded.h"
#include "common/Version.h"
#include "delivery/AltGrEntry.h"
#include "delivery/Delivery.h"
#include "platform/InputPlatform.h"
#include "settings/Settings.h"
#include "snippets/Editing.h"
#include "snippets/LastSet.h"
#include "snippets/SlotCommands.h"
#include "snippets/SnippetFiles.h"
#include "snippets/SnippetList.h"
#include "snippets/SnippetModel.h"
#include "texts/Reporter.h"
#include "texts/TextTables.h"
#include "window/Hover.h"
#include "window/Placement.h"
#include "window/SnippetListKeys.h"
#include "window/TickEngine.h"
#include "window/TrayMenu.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

// The icon lives in this static library's resources, which nothing else would pull in.
static void initResources()
{
    Q_INIT_RESOURCE(quillbox);
}

const QString CQuillboxDlg::WindowTitle = QStringLiteral("Quillbox v" QUILLBOX_VERSION " (a)");

namespace {

// How long the title names the last copy.
constexpr int CopiedTitleMilliseconds = 4000;

// Qt's own PNG reader, told the format: left to find it out, the reader loads every image
// plug-in to ask it, which costs more than the reading (a few ms at start-up).
QImage readPng(const QString& path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QColor toQColor(Rgb c)
{
    return QColor(c.r, c.g, c.b);
}

// A list line is kept verbatim for delivery but drawn on one line: line breaks show as symbols.
QString oneLine(QString text)
{
    text.replace(QLatin1Char('\r'), QChar(0x240D));
    text.replace(QLatin1Char('\n'), QChar(0x240A));
    return text;
}

// Tool tips are plain text on one line, whatever the snippet holds (markup included).
QString plainToolTip(const QString& text)
{
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace

QString InfoLineToolTip(const QString& line)
{
    // As written (markup shown as such), broken between words into lines of a comfortable
    // length; a word longer than a line (a path) is broken where the line is full.
    constexpr int Width = 72;
    QString wrapped;
    int lineStart = 0;
    int lastSpace = -1;
    for (const QChar c : line) {
        wrapped += c;
        if (c == QLatin1Char(' '))
            lastSpace = int(wrapped.size()) - 1;
        if (wrapped.size() - lineStart <= Width)
            continue;
        if (lastSpace > lineStart) {
            wrapped[lastSpace] = QLatin1Char('\n');
            lineStart = lastSpace + 1;
        } else {
            wrapped.insert(wrapped.size() - 1, QLatin1Char('\n'));
            lineStart = int(wrapped.size()) - 1;
        }
        lastSpace = -1;
    }
    return QStringLiteral("<p style='white-space:pre'>") + wrapped.toHtmlEscaped() + QStringLiteral("</p>");
}

CQuillboxDlg::CQuillboxDlg(DialogParts parts, QWidget* parent) : QDialog(parent), m_parts(parts)
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("PenwiseAdmin"));
    initResources();
    setWindowIcon(QIcon(QPixmap::fromImage(readPng(QStringLiteral(":/quillbox.png")))));
    setMouseTracking(true);
    // The tips are read with another program in front: they show whether or not this
    // window is active.
    setAttribute(Qt::WA_AlwaysShowToolTips);

    // The dialog font: the system's 8-point UI font, as the template asks for.
    QFont dialogFont = font();
    dialogFont.setPointSize(8);
    setFont(dialogFont);

    // The pointer entering a control ends the dialog's surface: the dialog watches each one.
    m_controls = CreateDialogControls(this, this);
    m_controls.infoList->viewport()->installEventFilter(this); // the tips of long lines
    m_naturalSize = size();
    connectHandlers();

    m_placement = new DialogPlacement(this);
    // A change of a screen's size, or of the panels on it, fits the window again.
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, &CQuillboxDlg::watchScreen);

    m_timer = new QTimer(this);
    m_timer->setInterval(TickMilliseconds);
    connect(m_timer, &QTimer::timeout, this, &CQuillboxDlg::OnTimer);

    m_keyFilter = new KeyEntryFilter(
        this, [this](int virtualKey) { return m_parts.tick.WindowEntryKeyDown(virtualKey); });
    qApp->installEventFilter(m_keyFilter);

    m_parts.dialog.view = this;
    m_parts.list.attach(this);
    m_parts.commands.attach(this);
    m_parts.toolTips.attach(this);
    m_parts.reporter.info.setSink(this);
    m_parts.find.attach(this);

    // The title names the last copy for a moment, then the program alone again.
    m_copiedTitleTimer = new QTimer(this);
    m_copiedTitleTimer->setSingleShot(true);
    m_copiedTitleTimer->setInterval(CopiedTitleMilliseconds);
    connect(m_copiedTitleTimer, &QTimer::timeout, this, [this] { setWindowTitle(WindowTitle); });
    m_parts.delivery.setCopiedObserver(
        [this](int line, bool inActiveSet, const QString& notice) { showCopied(line, inActiveSet, notice); });
}

CQuillboxDlg::~CQuillboxDlg()
{
    m_parts.delivery.setCopiedObserver(nullptr);
    qApp->removeEventFilter(m_keyFilter);
    if (m_mouseHook)
        qApp->removeEventFilter(m_mouseHook);
    m_parts.dialog.view = nullptr;
    m_parts.list.attach(nullptr);
    m_parts.commands.attach(nullptr);
    m_parts.toolTips.attach(nullptr);
    m_parts.reporter.info.setSink(nullptr);
    m_parts.find.attach(nullptr);
    m_parts.dialog.mainWindow = 0;
}

void CQuillboxDlg::connectHandlers()
{
    Delivery& delivery = m_parts.delivery;
    SnippetList& list = m_parts.list;
    for (int slot = 1; slot <= 50; ++slot)
        connect(button(ArrowButtonId(slot)), &QPushButton::clicked, this,
                [&delivery, slot] { delivery.DeliverSlot(slot); });
    // The moved snippet stays in view, its line unselected; the slot that insert or replace
    // filled is selected and shown, so the user sees where the clipboard's text went.
    connect(button(ctl::Up), &QPushButton::clicked, this, [this, &list] {
        OnUpButton(list);
        showSnippetLine(ReadMoveField(list), false);
    });
    connect(button(ctl::Down), &QPushButton::clicked, this, [this, &list] {
        OnDownButton(list);
        showSnippetLine(ReadMoveField(list) + 1, false);
        showSnippetLine(ReadMoveField(list), false);
    });
    connect(button(ctl::Insert), &QPushButton::clicked, this,
            [this] { showSnippetLine(OnInsertButton(m_parts.list, m_parts.clipboard), true); });
    connect(button(ctl::Replace), &QPushButton::clicked, this,
            [this] { showSnippetLine(OnReplaceButton(m_parts.list, m_parts.clipboard), true); });
    connect(button(ctl::Save), &QPushButton::clicked, this, [this] { m_parts.files.SaveActiveSet(); });
    connect(button(ctl::Select), &QPushButton::clicked, this,
            [&delivery] { delivery.DeliverSelectedLine(); });
    connect(button(ctl::Language), &QPushButton::clicked, this, &CQuillboxDlg::ToggleLanguage);
    connect(button(ctl::ClearInfo), &QPushButton::clicked, this, [this] {
        m_parts.reporter.info.Clear();
        ColourReset();
    });
    connect(m_controls.stopInfo, &QCheckBox::toggled, this,
            [this](bool on) { m_parts.reporter.info.InfoListStopped = on; });
    // The options follow the check mark however it changes: a click, Space, or an
    // assistive technology's toggle.
    connect(m_controls.top, &QCheckBox::toggled, this, [this](bool on) {
        m_parts.settings.TopmostOption = on;
        setStaysOnTop(on);
    });
    connect(m_controls.altGr, &QCheckBox::toggled, this, [this](bool on) {
        m_parts.settings.AltGrOption = on;
        m_parts.altGrEntry.AltGrOptionChanged(on);
    });
    connect(m_controls.restoreClipboard, &QCheckBox::toggled, this,
            [this](bool on) { m_parts.settings.RestoreClipboard = on; });
    // The selection, not the current row: focus alone moves the current row to line 0.
    connect(m_controls.snippetList, &QListWidget::itemSelectionChanged, this, [this] {
        const int line = selectedLine();
        if (line >= 0)
            m_parts.list.SnippetListSelectionChanged(line);
    });
    connect(m_controls.commands, &CommandsComboBox::chosen, this, [this](int index) {
        m_parts.commands.RunSelectedCommand(m_controls.commands->itemText(index), index);
    });
    // Find: the hits follow the field as the user types; a double-click on one delivers it.
    connect(m_controls.findField, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_parts.find.FindTextChanged(text); });
    connect(m_controls.findHits, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { deliverFindHit(m_controls.findHits->row(item)); });
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, &CQuillboxDlg::focusFindField);
    m_controls.snippetList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_controls.snippetList, &QWidget::customContextMenuRequested, this,
            &CQuillboxDlg::showSnippetListMenu);
}

QPushButton* CQuillboxDlg::button(int id) const
{
    return qobject_cast<QPushButton*>(control(id));
}

QString CQuillboxDlg::snippetListDisplayText(int line) const
{
    const QListWidgetItem* item = m_controls.snippetList->item(line);
    return item ? item->text() : QString();
}

void CQuillboxDlg::OnInitDialog()
{
    m_timer->start();
    m_parts.files.StartUpFiles(m_parts.settings, m_parts.texts);
    m_qtTranslations.apply(!m_parts.texts.isEnglish());
    applyControlTexts();
    m_parts.commands.FillCommandsBox();
    // Placed topmost from the first showing on, so the window never flickers behind others.
    setWindowFlag(Qt::WindowStaysOnTopHint, m_parts.settings.TopmostOption);
    setWindowTitle(WindowTitle);
    m_controls.snippetList->setFocus();
    m_trayMenu = std::make_unique<TrayMenu>(m_parts.list.model(), m_parts.texts, m_parts.settings, m_parts.files,
                                            m_parts.delivery);
    m_tray = new TrayIcon(
        *m_trayMenu, windowIcon(), [this] { ToggleFromTray(); }, [this] { QuitFromTray(); }, this);
}

void CQuillboxDlg::showCopied(int line, bool inActiveSet, const QString& notice)
{
    // The list's line is selected as a click selects it (its number goes to the Move field),
    // which delivers nothing. No line was selected for the header line: none is now.
    if (inActiveSet && line >= 1)
        showSnippetLine(line, true);
    setWindowTitle(WindowTitle + QStringLiteral(" \u00b7 ") + oneLine(notice));
    m_copiedTitleTimer->start();
}

void CQuillboxDlg::ToggleFromTray()
{
    if (m_keptInTray) {
        m_keptInTray = false;
        emit leftTray(); // the program shows the window again
        return;
    }
    // The click has taken the focus to the tray: a window in view counts as shown.
    if (!isVisible() || isMinimized()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
        raise();
        activateWindow();
        return;
    }
    hideToTray();
}

void CQuillboxDlg::hideToTray()
{
    m_keptInTray = true;
    hide(); // ends exec(): the program waits for leftTray()
}

void CQuillboxDlg::QuitFromTray()
{
    if (!m_keptInTray) {
        m_quitting = true;
        close();
        m_quitting = false;
        return;
    }
    if (!OnClose())
        return;
    m_keptInTray = false;
    m_closedFromTray = true;
    emit leftTray();
}

// The first-paint set-up, in two halves. What the window shows (the options' marks, the tips,
// the button colours and captions) is set as the window is shown, right before its first paint,
// so that paint already shows it: set from within the paint, each change would ask for the
// window to be painted again. The window is placed on the first paint itself, once it is
// mapped: moved before that, it can reach the window manager before Qt knows the frame's size,
// and the frame's title bar then ends up above the screen.
void CQuillboxDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_firstFramePrepared)
        prepareFirstFrame();
}

void CQuillboxDlg::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    if (!m_parts.dialog.firstPaintDone)
        placeOnFirstPaint();
}

void CQuillboxDlg::watchScreen(QScreen* screen)
{
    connect(screen, &QScreen::availableGeometryChanged, this, &CQuillboxDlg::fitToScreen);
}

void CQuillboxDlg::fitToScreen()
{
    const QWindow* window = windowHandle();
    QScreen* screen = window ? window->screen() : nullptr;
    if (!m_parts.dialog.firstPaintDone) {
        // Not placed yet: it is going to the saved position.
        if (QScreen* saved = QGuiApplication::screenAt(m_parts.settings.SavedStartPosition + QPoint(1, 1)))
            screen = saved;
    }
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize frameExtra = frameGeometry().size() - size();
    // Until the window manager has framed the window, its frame is a typical title bar and border.
    const bool frameKnown = frameExtra.height() > 0;
    fitTo(screen->availableGeometry(), frameKnown ? frameExtra : QSize(8, 32));
}

void CQuillboxDlg::fitTo(const QRect& available, QSize frameExtra)
{
    const double scale = WindowFitScale(m_naturalSize, frameExtra, available);
    if (std::abs(scale - m_scale) < 0.001)
        return;
    m_scale = scale;
    LayOutDialogControls(this, m_controls, scale);
    if (m_parts.dialog.firstPaintDone) {
        keepRectangles();
        keepButtonRectangles();
    }
}

void CQuillboxDlg::prepareFirstFrame()
{
    m_firstFramePrepared = true;
    fitToScreen();
    if (QWindow* window = windowHandle())
        connect(window, &QWindow::screenChanged, this, &CQuillboxDlg::fitToScreen);
    DialogState& d = m_parts.dialog;
    d.mainWindow = winId();
    {
        // Showing the saved options is no change of them.
        const QSignalBlocker topBlocker(m_controls.top);
        const QSignalBlocker altGrBlocker(m_controls.altGr);
        const QSignalBlocker restoreBlocker(m_controls.restoreClipboard);
        m_controls.top->setChecked(m_parts.settings.TopmostOption);
        m_controls.altGr->setChecked(m_parts.settings.AltGrOption);
        m_controls.restoreClipboard->setChecked(m_parts.settings.RestoreClipboard);
    }
    m_parts.input.setTapMayStartEntry(m_parts.settings.AltGrOption);
    if (m_parts.settings.AltGrOption && !m_parts.input.available())
        m_parts.altGrEntry.AltGrOptionChanged(true); // say at once that the saved option cannot work here

    m_parts.toolTips.CreateAllToolTips();

    for (int i = 1; i <= ButtonCount; ++i)
        d.buttons[size_t(i)].controlId = ButtonControlId(i);
    d.buttonMapBuilt = true;
    ColourReset();
    for (int i = 1; i <= ButtonCount; ++i)
        paintButton(i, d.buttons[size_t(i)].face);
    for (int i = FirstFunctionButton; i <= ButtonCount; ++i)
        setButtonCaption(i, m_parts.texts.caption(i - FirstFunctionButton));
}

void CQuillboxDlg::placeOnFirstPaint()
{
    DialogState& d = m_parts.dialog;
    const QRect frame = frameGeometry();
    QPoint start = m_parts.settings.SavedStartPosition;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize virtualScreen = screen ? screen->virtualSize() : QSize(frame.width(), frame.height());
    d.startPositionCode = StartPositionCheck(start, frame.size(), virtualScreen);
    m_parts.settings.SavedStartPosition = start;
    m_placement->settle(start); // topmost already: the flag was set before the window was first shown
    keepRectangles();
    keepButtonRectangles();
    d.firstPaintDone = true;
}

ScreenRect CQuillboxDlg::screenRectOf(const QWidget* widget) const
{
    if (widget->isWindow()) {
        const QRect r = widget->frameGeometry();
        return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }
    const QPoint topLeft = widget->mapToGlobal(QPoint(0, 0));
    return {topLeft.x(), topLeft.y(), topLeft.x() + widget->width(), topLeft.y() + widget->height()};
}

void CQuillboxDlg::keepRectangles()
{
    DialogState& d = m_parts.dialog;
    d.mainRect = screenRectOf(this);
    d.snippetListRect = screenRectOf(m_controls.snippetList);
    d.infoListRect = screenRectOf(m_controls.infoList);
    d.saveRect = d.mainRect;
}

void CQuillboxDlg::keepButtonRectangles()
{
    DialogState& d = m_parts.dialog;
    if (!d.buttonMapBuilt)
        return;
    for (int i = 1; i <= ButtonCount; ++i)
        d.buttons[size_t(i)].rect = screenRectOf(button(d.buttons[size_t(i)].controlId));
}

void CQuillboxDlg::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    OnMove();
}

void CQuillboxDlg::OnMove()
{
    // Once the window manager has framed the window its frame is known: fitted with the
    // real frame now (nothing changes when the guess was right).
    if (m_parts.dialog.firstPaintDone)
        fitToScreen();
    keepRectangles();
    keepButtonRectangles();
    m_placement->check();
}

void CQuillboxDlg::ColourReset()
{
    DialogState& d = m_parts.dialog;
    for (int i = 1; i <= ButtonCount; ++i) {
        d.buttons[size_t(i)].hover = HoverColour;
        d.buttons[size_t(i)].face = StandardFaceColour(i);
    }
    // Only the function buttons are repainted; the others keep what they show.
    for (int i = FirstFunctionButton; i <= ButtonCount; ++i)
        paintButton(i, d.buttons[size_t(i)].face);
}

void CQuillboxDlg::ToggleLanguage()
{
    m_parts.texts.ToggleLanguage();
    m_qtTranslations.apply(!m_parts.texts.isEnglish());
    applyControlTexts();
    if (m_parts.dialog.firstPaintDone) {
        for (int i = FirstFunctionButton; i <= ButtonCount; ++i)
            setButtonCaption(i, m_parts.texts.caption(i - FirstFunctionButton));
    }
    m_parts.toolTips.RebuildFixedToolTips();
    m_parts.commands.FillCommandsBox();
}

void CQuillboxDlg::applyControlTexts()
{
    SetControlTexts(m_controls, m_parts.texts.active);
    LayOutDialogControls(this, m_controls, m_scale);
}

void CQuillboxDlg::setStaysOnTop(bool on)
{
    // Through the window handle, so only the stacking changes: the window is neither
    // hidden nor moved, as changing the widget's flags would do.
    if (QWindow* window = windowHandle())
        window->setFlag(Qt::WindowStaysOnTopHint, on);
    else
        setWindowFlag(Qt::WindowStaysOnTopHint, on);
}

void CQuillboxDlg::OnTimer()
{
    m_parts.tick.RunTick();
}

void CQuillboxDlg::mouseMoveEvent(QMouseEvent* event)
{
    HoverMouseMove(m_parts.dialog);
    m_leaveTracking = true;
    QDialog::mouseMoveEvent(event);
}

void CQuillboxDlg::leaveEvent(QEvent* event)
{
    pointerLeftSurface();
    QDialog::leaveEvent(event);
}

void CQuillboxDlg::pointerLeftSurface()
{
    // One notice per mouse move over the dialog's surface, as a tracked leave is.
    if (!m_leaveTracking)
        return;
    m_leaveTracking = false;
    HoverMouseLeave(m_parts.dialog, QCursor::pos());
}

bool CQuillboxDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_controls.findField && event->type() == QEvent::FocusIn)
        m_parts.find.Prepare();
    if (event->type() == QEvent::KeyPress && (watched == m_controls.findField || watched == m_controls.findHits) &&
        findKey(watched, static_cast<QKeyEvent*>(event)))
        return true;
    if (event->type() == QEvent::KeyPress && watched == m_controls.snippetList &&
        runSnippetListKey(static_cast<QKeyEvent*>(event)))
        return true;
    if (event->type() == QEvent::ToolTip && watched == m_controls.infoList->viewport())
        return showInfoLineTip(static_cast<QHelpEvent*>(event));
    if (event->type() == QEvent::Enter && watched != this) {
        // Buttons stand close together (a number beside its arrow): the pointer often goes
        // from one straight onto the next. The one it entered is the one under it.
        auto* entered = qobject_cast<FaceButton*>(watched);
        const int id = entered ? m_controls.byId.key(entered, 0) : 0;
        if (id != 0) {
            m_leaveTracking = false;
            HoverEnterButton(m_parts.dialog, id);
        } else {
            pointerLeftSurface();
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool CQuillboxDlg::OnClose()
{
    if (!m_parts.files.OfferToSaveModifiedSet())
        return false;
    SaveSettings();
    return true;
}

void CQuillboxDlg::SaveSettings()
{
    const ScreenRect& r = m_parts.dialog.saveRect;
    m_parts.settings.LastSet = LastSetNameFor(m_parts.list.model().ActiveFilePath, m_parts.folders);
    WriteSettings(m_parts.settings, m_parts.texts, m_parts.reporter, m_parts.folders.settingsFile(),
                  QPoint(r.left, r.top));
}

void CQuillboxDlg::closeEvent(QCloseEvent* event)
{
    // Only when the user asked for it, and only where the tray can give the window back.
    if (!m_quitting && m_parts.settings.KeepInTray && m_tray && m_tray->inTray()) {
        event->ignore();
        hideToTray();
        return;
    }
    if (!OnClose()) {
        event->ignore();
        return;
    }
    event->accept();
    QDialog::done(QDialog::Rejected);
}

void CQuillboxDlg::reject()
{
    // Esc takes the same road as the close button: nothing is discarded without asking.
    close();
}

void CQuillboxDlg::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (enter && plain) {
        // Enter that no control used never ends the window (Esc, Alt+F4 and the close button
        // do, asking first): in the snippet list it delivers the selected line as a double-click
        // does, in the Move and Paste fields it does nothing.
        event->accept();
        if (focusWidget() == m_controls.snippetList && selectedLine() >= 0)
            m_parts.delivery.DeliverDoubleClickedLine();
        return;
    }
    // The list's commands also act when the window itself has the focus, never from a field.
    const QWidget* focus = focusWidget();
    if ((!focus || focus == this || focus == m_controls.snippetList) && runSnippetListKey(event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool CQuillboxDlg::isActiveWindow() const
{
    return QWidget::isActiveWindow();
}

void CQuillboxDlg::paintLamp(Rgb colour)
{
    m_controls.lamp->SetBackgroundColor(toQColor(colour));
}

void CQuillboxDlg::showLampText(const QString& text)
{
    m_controls.lamp->SetText(text);
}

void CQuillboxDlg::paintButton(int buttonIndex, Rgb colour)
{
    if (auto* b = qobject_cast<FaceButton*>(button(ButtonControlId(buttonIndex))))
        b->setFaceColour(toQColor(colour));
}

void CQuillboxDlg::setButtonCaption(int buttonIndex, const QString& caption)
{
    if (QPushButton* b = button(ButtonControlId(buttonIndex)))
        b->setText(caption);
}

QPoint CQuillboxDlg::cursorPos() const
{
    return QCursor::pos();
}

void CQuillboxDlg::installMouseHook()
{
    if (m_mouseHook)
        return;
    m_mouseHook = new MouseHook(this, m_controls.snippetList, [this](QPoint screenPos) {
        // Over the hits of find the snippet list is hidden: the hit's own double-click delivers.
        if (m_controls.findHits->isVisible())
            return;
        if (DoubleClickHitsSnippetList(m_parts.dialog, screenPos))
            m_parts.delivery.DeliverDoubleClickedLine();
    });
    qApp->installEventFilter(m_mouseHook);
}

void CQuillboxDlg::setLines(const QStringList& lines)
{
    const QSignalBlocker blocker(m_controls.snippetList);
    QListWidget* list = m_controls.snippetList;
    const bool sameSet =
        !lines.isEmpty() && list->count() == lines.size() && list->item(0)->text() == oneLine(lines.first());
    const int scrolled = list->verticalScrollBar()->value();
    m_controls.snippetList->clear();
    // The lines come cut for display; the full texts stay in the slots alone.
    for (const QString& line : lines)
        m_controls.snippetList->addItem(oneLine(line));
    m_controls.snippetList->setCurrentRow(-1);
    m_controls.snippetList->clearSelection();
    // A set comes into view from its top, its name first; the same set redrawn (after an
    // edit, or read again) stays where the user had scrolled it.
    if (sameSet)
        m_controls.snippetList->verticalScrollBar()->setValue(scrolled);
    else
        m_controls.snippetList->scrollToTop();
    // Hits shown stay those of the set as it is now.
    if (!m_parts.find.query().isEmpty())
        m_parts.find.Refind();
    if (m_tray)
        m_tray->rebuild();
}

void CQuillboxDlg::showSnippetLine(int line, bool select)
{
    QListWidgetItem* item = m_controls.snippetList->item(line);
    if (!item)
        return;
    if (select)
        m_controls.snippetList->setCurrentItem(item); // the selection rule runs, as for a click
    m_controls.snippetList->scrollToItem(item, QAbstractItemView::EnsureVisible);
}

void CQuillboxDlg::showMoveField(int number)
{
    m_controls.moveField->setText(QString::number(number));
}

void CQuillboxDlg::showPasteField(int number)
{
    m_controls.pasteField->setText(QString::number(number));
}

QString CQuillboxDlg::moveFieldText() const
{
    return m_controls.moveField->text();
}

QString CQuillboxDlg::pasteFieldText() const
{
    return m_controls.pasteField->text();
}

int CQuillboxDlg::selectedLine() const
{
    const QList<QListWidgetItem*> selected = m_controls.snippetList->selectedItems();
    return selected.isEmpty() ? -1 : m_controls.snippetList->row(selected.first());
}

QString CQuillboxDlg::lineText(int index) const
{
    return m_parts.list.SnippetListLineText(index);
}

void CQuillboxDlg::setEntries(const QStringList& entries)
{
    QComboBox* commands = m_controls.commands;
    const QSignalBlocker blocker(commands);
    commands->clear();
    commands->addItems(entries);
    commands->setCurrentIndex(0);
    if (m_tray)
        m_tray->rebuild(); // the found sets, in the language of the moment
}

void CQuillboxDlg::setToolTip(int controlId, const QString& text)
{
    QWidget* widget = control(controlId);
    if (!widget)
        return;
    m_toolTips.insert(controlId, text);
    // No text, no tip: an empty box would only hide what lies under it.
    widget->setToolTip(text.isEmpty() ? QString() : plainToolTip(text));
    // Screen readers take the description as it is: the text itself, not the tip's markup.
    widget->setAccessibleDescription(text);
}

void CQuillboxDlg::addLine(const QString& text)
{
    m_controls.infoList->addItem(oneLine(CutForDisplay(text)));
    // Scrolling lays the whole list out again: a burst of lines (thousands of sets found at
    // start-up) scrolls once, to its last line, when the window next handles its events.
    if (!m_infoScrollPending) {
        m_infoScrollPending = true;
        QMetaObject::invokeMethod(this, &CQuillboxDlg::scrollInfoListToNewest, Qt::QueuedConnection);
    }
}

void CQuillboxDlg::scrollInfoListToNewest()
{
    if (!m_infoScrollPending)
        return;
    m_infoScrollPending = false;
    if (QListWidgetItem* newest = m_controls.infoList->item(m_controls.infoList->count() - 1))
        m_controls.infoList->scrollToItem(newest, QAbstractItemView::PositionAtTop);
}

bool CQuillboxDlg::showInfoLineTip(const QHelpEvent* event)
{
    QListWidget* list = m_controls.infoList;
    const QListWidgetItem* item = list->itemAt(event->pos());
    const QRect shown = item ? list->visualItemRect(item) : QRect();
    // Lines wrap to the list's width; one that still runs past its top or bottom edge (longer
    // than the list is high, or scrolled half out) is shown whole in its tip. One that shows
    // whole needs none.
    if (!item || list->viewport()->rect().contains(shown)) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), InfoLineToolTip(item->text()), list->viewport(), shown);
    return true;
}

void CQuillboxDlg::clearLines()
{
    m_infoScrollPending = false;
    m_controls.infoList->clear();
}

void CQuillboxDlg::showHits(const QStringList& lines, bool queryEmpty)
{
    QListWidget* hits = m_controls.findHits;
    const QSignalBlocker blocker(hits);
    hits->clear();
    if (queryEmpty) {
        hits->hide();
        m_controls.snippetList->show();
        return;
    }
    for (const QString& line : lines) {
        // The list is narrow: the whole line is the item's tip.
        auto* item = new QListWidgetItem(oneLine(line), hits);
        item->setToolTip(oneLine(line));
    }
    // The first hit is the one Enter delivers until Up or Down chooses another.
    if (hits->count() > 0)
        hits->setCurrentRow(0);
    hits->show();
    hits->raise();
    m_controls.snippetList->hide();
}

void CQuillboxDlg::focusFindField()
{
    m_controls.findField->setFocus(Qt::ShortcutFocusReason);
    m_controls.findField->selectAll();
    m_parts.find.Prepare();
}

bool CQuillboxDlg::findKey(QObject* watched, const QKeyEvent* key)
{
    QListWidget* hits = m_controls.findHits;
    const bool plain = key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Escape:
        // Never the window's close: the field empties and the snippet list is back.
        m_controls.findField->clear();
        m_parts.find.Clear();
        m_controls.snippetList->setFocus();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!plain)
            return false;
        deliverFindHit(hits->currentRow());
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (watched != m_controls.findField || !plain || hits->count() == 0)
            return false;
        hits->setCurrentRow(std::clamp(hits->currentRow() + (key->key() == Qt::Key_Up ? -1 : 1), 0,
                                       hits->count() - 1));
        return true;
    default:
        return false;
    }
}

void CQuillboxDlg::deliverFindHit(int row)
{
    if (row < 0)
        return;
    m_parts.find.DeliverHit(row);
    // After the switch question too, typing and Escape go on in the field.
    m_controls.findField->setFocus(Qt::OtherFocusReason);
}

bool CQuillboxDlg::runSnippetListKey(const QKeyEvent* event)
{
    switch (ListKeyCommandFor(event->key(), event->modifiers())) {
    case ListKeyCommand::None:
        return false;
    case ListKeyCommand::Edit:
        EditSnippetLine(selectedLine());
        break;
    case ListKeyCommand::Clear:
        ClearSnippetLine(selectedLine());
        break;
    case ListKeyCommand::Undo:
        UndoSetChange();
        break;
    case ListKeyCommand::Redo:
        RedoSetChange();
        break;
    }
    return true;
}

void CQuillboxDlg::showSnippetListMenu(QPoint pos)
{
    QListWidget* list = m_controls.snippetList;
    // The line under the pointer is the one the menu acts on, selected as a click selects it.
    const int line = list->indexAt(pos).row();
    if (IsSlotLine(line))
        showSnippetLine(line, true);
    const TextTables& texts = m_parts.texts;
    const SetHistory& history = m_parts.list.history();
    QMenu menu(this);
    QAction* edit =
        menu.addAction(texts.label(Lbl::EditSlotAction), this, [this, line] { EditSnippetLine(line); });
    edit->setShortcut(QKeySequence(Qt::Key_F2));
    QAction* clear =
        menu.addAction(texts.label(Lbl::ClearSlotAction), this, [this, line] { ClearSnippetLine(line); });
    clear->setShortcut(QKeySequence(Qt::Key_Delete));
    edit->setEnabled(IsSlotLine(line));
    clear->setEnabled(IsSlotLine(line));
    menu.addSeparator();
    QAction* undo = menu.addAction(texts.label(Lbl::UndoAction), this, &CQuillboxDlg::UndoSetChange);
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    undo->setEnabled(history.CanUndo());
    QAction* redo = menu.addAction(texts.label(Lbl::RedoAction), this, &CQuillboxDlg::RedoSetChange);
    redo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    redo->setEnabled(history.CanRedo());
    menu.exec(list->viewport()->mapToGlobal(pos));
}

void CQuillboxDlg::EditSnippetLine(int line)
{
    if (!IsSlotLine(line))
        return;
    SnippetModel& set = m_parts.list.model();
    const QString path = set.ActiveFilePath;
    const QString old = set.slot(line);
    const TextTables& texts = m_parts.texts;
    SnippetEditor editor(texts.label(Lbl::EditorTitle).arg(FormatZeroPadded(line, 2), set.ActiveFileName),
                         texts.label(Lbl::EditorHint), texts.label(Lbl::EditorName), EditorTextOf(old), this);
    editor.setCheck([&](const QString& text) {
        return !editor.textChanged() ||
               ConfirmEditedText(m_parts.reporter, line, old, SlotTextFromEditor(text, old));
    });
    if (editor.exec() != QDialog::Accepted || !editor.textChanged())
        return;
    // Another set came in while the editor was open: the text belongs to none of its slots.
    if (set.ActiveFilePath != path)
        return;
    if (StoreEditedSlot(m_parts.list, line, SlotTextFromEditor(editor.text(), old)))
        showSnippetLine(line, true);
}

void CQuillboxDlg::ClearSnippetLine(int line)
{
    if (ClearSlotLine(m_parts.list, line))
        showSnippetLine(line, true);
}

void CQuillboxDlg::UndoSetChange()
{
    const SetChange change = ::UndoSetChange(m_parts.list);
    if (change.slot != 0)
        showSnippetLine(change.slot, change.command != SetCommand::Up && change.command != SetCommand::Down);
}

void CQuillboxDlg::RedoSetChange()
{
    const SetChange change = ::RedoSetChange(m_parts.list);
    if (change.slot != 0)
        showSnippetLine(change.slot, change.command != SetCommand::Up && change.command != SetCommand::Down);
}
