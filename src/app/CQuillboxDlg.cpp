#include "app/CQuillboxDlg.h"

#include "app/CColoredLabel.h"
#include "app/DialogTemplate.h"
#include "app/FaceButton.h"
#include "app/FlatGroupBox.h"
#include "app/LineBreakDelegate.h"
#include "common/DisplayText.h"
#include "common/Hover.h"
#include "common/Placement.h"
#include "common/Program.h"
#include "delivery/AltGrEntry.h"
#include "delivery/Delivery.h"
#include "delivery/KeyMapping.h"
#include "delivery/TickEngine.h"
#include "platform/InputPlatform.h"
#include "platform/MessageBoxService.h"
#include "settings/CommandsBox.h"
#include "settings/ToolTips.h"
#include "snippets/Editing.h"
#include "snippets/SnippetFiles.h"
#include "snippets/SnippetList.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

// The icon lives in this static library's resources, which nothing else would pull in.
static void initResources()
{
    Q_INIT_RESOURCE(quillbox);
}

const QString CQuillboxDlg::WindowTitle = QStringLiteral("Quillbox v1.10 (a)");

namespace {

// Qt's own PNG reader, told the format: left to find it out, the reader loads every image
// plug-in to ask it, which costs more than the reading (a few ms at start-up).
QImage readPng(const QString& path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// How far both lists scroll sideways: past the longest line shown (a line is cut for display
// at some 3,600 pixels).
constexpr int ListExtentPixels = 10000;

// How long the first placement is watched until the window manager has framed the window.
constexpr int PlacementCheckMilliseconds = 50;
constexpr int PlacementChecks = 60;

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

bool isAncestorOf(const QObject* ancestor, const QObject* object)
{
    for (const QObject* o = object ? object->parent() : nullptr; o; o = o->parent()) {
        if (o == ancestor)
            return true;
    }
    return false;
}

// Qt hands an unaccepted event on to the parent widget, and application filters see it again
// on each hop; this tells a hop of the same event from a new one.
class PropagationGuard {
public:
    bool isRepeat(QObject* receiver, const QEvent* event)
    {
        const bool repeat = event == m_event && event->type() == m_type && m_receiver &&
                            isAncestorOf(receiver, m_receiver.data());
        m_event = event;
        m_type = event->type();
        m_receiver = receiver;
        return repeat;
    }

private:
    const QEvent* m_event = nullptr;
    QEvent::Type m_type = QEvent::None;
    QPointer<QObject> m_receiver;
};

bool belongsTo(const QObject* object, const QWidget* dialog)
{
    const auto* widget = qobject_cast<const QWidget*>(object);
    return widget && widget->window() == dialog;
}

} // namespace

// Sees every key press meant for the dialog or its controls, never swallowing it.
class CQuillboxDlg::KeyEntryFilter : public QObject {
public:
    explicit KeyEntryFilter(CQuillboxDlg* dialog) : QObject(dialog), m_dialog(dialog) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !belongsTo(watched, m_dialog) ||
            m_guard.isRepeat(watched, event))
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (IsSystemKeyPress(key->key(), key->modifiers() & Qt::AltModifier,
                             key->modifiers() & Qt::ControlModifier))
            return false;
        const bool onX11 = QGuiApplication::platformName() == QLatin1String("xcb");
        const int virtualKey = VirtualKeyForKeyPress(key->key(), key->modifiers() & Qt::KeypadModifier,
                                                     onX11 ? key->nativeScanCode() : 0);
        WindowEntryKeyDown(m_dialog->m_program, virtualKey);
        return false;
    }

private:
    CQuillboxDlg* m_dialog;
    PropagationGuard m_guard;
};

// Sees every mouse event of the program; a left double-click over the snippet list delivers
// its selected line. Every event goes on unchanged.
class CQuillboxDlg::MouseHook : public QObject {
public:
    explicit MouseHook(CQuillboxDlg* dialog) : QObject(dialog), m_dialog(dialog) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonDblClick || m_guard.isRepeat(watched, event))
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !inClientArea(watched))
            return false;
        if (DoubleClickHitsSnippetList(m_dialog->m_program, mouse->globalPosition().toPoint()))
            DeliverDoubleClickedLine(m_dialog->m_program);
        return false;
    }

private:
    // Double-clicks reach a widget's client area only: the top-level window's own copy of the
    // event (the same click before it is handed to the widget) is not one, and inside the
    // snippet list only its viewport is; its scroll bars and frame are not.
    bool inClientArea(const QObject* watched) const
    {
        const auto* widget = qobject_cast<const QWidget*>(watched);
        if (!widget)
            return false;
        const QListWidget* list = m_dialog->m_snippetList;
        if (widget != list && !::isAncestorOf(list, widget))
            return true;
        const QWidget* viewport = list->viewport();
        return widget == viewport || ::isAncestorOf(viewport, widget);
    }

    CQuillboxDlg* m_dialog;
    PropagationGuard m_guard;
};

CQuillboxDlg::CQuillboxDlg(Program& program, QWidget* parent) : QDialog(parent), m_program(program)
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

    createControls();
    connectHandlers();

    m_placementTimer = new QTimer(this);
    m_placementTimer->setInterval(PlacementCheckMilliseconds);
    connect(m_placementTimer, &QTimer::timeout, this, &CQuillboxDlg::checkPlacement);

    m_timer = new QTimer(this);
    m_timer->setInterval(TickMilliseconds);
    connect(m_timer, &QTimer::timeout, this, &CQuillboxDlg::OnTimer);

    // The window manager brings the editor to the front within milliseconds: look that often,
    // so the paste follows at once instead of on the next tick.
    m_pasteFollowUp = new QTimer(this);
    m_pasteFollowUp->setInterval(20);
    connect(m_pasteFollowUp, &QTimer::timeout, this, [this] {
        RunAltGrFollowUp(m_program);
        if (!AltGrPastePending(m_program))
            m_pasteFollowUp->stop();
    });

    m_keyFilter = new KeyEntryFilter(this);
    qApp->installEventFilter(m_keyFilter);

    m_program.dialogView = this;
    m_program.snippetList = this;
    m_program.commandsBox = this;
    m_program.toolTips = this;
    m_program.info.setSink(this);
}

CQuillboxDlg::~CQuillboxDlg()
{
    qApp->removeEventFilter(m_keyFilter);
    if (m_mouseHook)
        qApp->removeEventFilter(m_mouseHook);
    m_program.dialogView = nullptr;
    m_program.snippetList = nullptr;
    m_program.commandsBox = nullptr;
    m_program.toolTips = nullptr;
    m_program.info.setSink(nullptr);
    m_program.dialog.mainWindow = 0;
}

void CQuillboxDlg::createControls()
{
    // Base units from the dialog font: average width of A-Z a-z, and the font's height.
    const QFontMetrics metrics(font());
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    DialogUnits units;
    units.baseX = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
    units.baseY = metrics.height();
    setFixedSize(units.x(DialogWidthDlu), units.y(DialogHeightDlu));

    QFont listFont(QStringLiteral("Tahoma"));
    listFont.setPixelSize(12);

    // Widgets are created in two passes so the group boxes lie under the buttons they frame,
    // while the tab order follows the template.
    QList<QWidget*> tabOrder;
    for (const ControlSpec& entry : DialogTemplate()) {
        if (entry.kind == ControlKind::GroupBox) {
            auto* box = new FlatGroupBox(entry.caption, this);
            box->setAlignment(Qt::AlignHCenter);
            box->setGeometry(units.rect(entry.dlu));
            box->lower();
        }
    }
    for (const ControlSpec& entry : DialogTemplate()) {
        QWidget* widget = nullptr;
        switch (entry.kind) {
        case ControlKind::Label: {
            auto* label = new QLabel(entry.caption, this);
            label->setTextFormat(Qt::PlainText);
            widget = label;
            break;
        }
        case ControlKind::GroupBox:
            continue;
        case ControlKind::ListBox: {
            auto* list = new QListWidget(this);
            list->setFont(listFont);
            list->setSelectionMode(QAbstractItemView::SingleSelection);
            list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            list->setUniformItemSizes(true);
            list->setTextElideMode(Qt::ElideNone);
            list->setItemDelegate(new LineBreakDelegate(ListExtentPixels, list));
            widget = list;
            (entry.id == ctl::SnippetList ? m_snippetList : m_infoList) = list;
            break;
        }
        case ControlKind::PushButton:
        case ControlKind::FunctionButton: {
            widget = new FaceButton(entry.caption, entry.kind == ControlKind::FunctionButton, this);
            break;
        }
        case ControlKind::ComboBox: {
            m_commands = new QComboBox(this);
            m_commands->setEditable(true);
            m_commands->setInsertPolicy(QComboBox::NoInsert);
            m_commands->setMaxVisibleItems(20);
            // Only choosing an entry runs a command: text typed into the field runs nothing,
            // whether it matches an entry on Enter, on leaving the field or by completion.
            m_commands->setCompleter(nullptr);
            QObject::disconnect(m_commands->lineEdit(), SIGNAL(returnPressed()), nullptr, nullptr);
            QObject::disconnect(m_commands->lineEdit(), SIGNAL(editingFinished()), nullptr, nullptr);
            widget = m_commands;
            break;
        }
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(this);
            (entry.id == ctl::MoveField ? m_moveField : m_pasteField) = edit;
            widget = edit;
            break;
        }
        case ControlKind::CheckBox: {
            auto* box = new QCheckBox(entry.caption, this);
            box->setLayoutDirection(Qt::RightToLeft); // text left of the box
            if (entry.id == ctl::StopInfo)
                m_stopInfo = box;
            else if (entry.id == ctl::Top)
                m_top = box;
            else
                m_altGr = box;
            widget = box;
            break;
        }
        case ControlKind::Lamp:
            m_lamp = new CColoredLabel(this);
            widget = m_lamp;
            break;
        }
        QRect area = units.rect(entry.dlu);
        if (entry.kind == ControlKind::ComboBox)
            area.setHeight(units.y(13)); // the template's height is the dropped-down list's
        if (entry.kind == ControlKind::CheckBox && widget->sizeHint().width() > area.width())
            area.setLeft(area.right() + 1 - widget->sizeHint().width()); // box stays put, text fits
        widget->setGeometry(area);
        if (!entry.accessibleName.isEmpty())
            widget->setAccessibleName(entry.accessibleName);
        if (entry.id != 0) {
            widget->setObjectName(QStringLiteral("ctl%1").arg(entry.id));
            m_controls.insert(entry.id, widget);
        }
        widget->installEventFilter(this); // pointer entering a control ends the dialog's surface
        if (widget->focusPolicy() != Qt::NoFocus)
            tabOrder.append(widget);
    }
    for (int i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder.at(i - 1), tabOrder.at(i));
}

void CQuillboxDlg::connectHandlers()
{
    for (int slot = 1; slot <= 50; ++slot) {
        connect(button(ArrowButtonId(slot)), &QPushButton::clicked, this,
                [this, slot] { DeliverSlot(m_program, slot); });
    }
    connect(button(ctl::Up), &QPushButton::clicked, this, [this] { OnUpButton(m_program); });
    connect(button(ctl::Down), &QPushButton::clicked, this, [this] { OnDownButton(m_program); });
    connect(button(ctl::Insert), &QPushButton::clicked, this, [this] { OnInsertButton(m_program); });
    connect(button(ctl::Replace), &QPushButton::clicked, this, [this] { OnReplaceButton(m_program); });
    connect(button(ctl::Save), &QPushButton::clicked, this, [this] { OnSaveButton(m_program); });
    connect(button(ctl::Select), &QPushButton::clicked, this, [this] { DeliverSelectedLine(m_program); });
    connect(button(ctl::Language), &QPushButton::clicked, this, &CQuillboxDlg::ToggleLanguage);
    connect(button(ctl::ClearInfo), &QPushButton::clicked, this, [this] {
        m_program.info.Clear();
        ColourReset();
    });
    connect(m_stopInfo, &QCheckBox::toggled, this, [this](bool on) { m_program.info.InfoListStopped = on; });
    // The options follow the check mark however it changes: a click, Space, or an
    // assistive technology's toggle.
    connect(m_top, &QCheckBox::toggled, this, [this](bool on) {
        m_program.settings.TopmostOption = on;
        setStaysOnTop(on);
    });
    connect(m_altGr, &QCheckBox::toggled, this, [this](bool on) {
        m_program.settings.AltGrOption = on;
        AltGrOptionChanged(m_program, on);
    });
    // The selection, not the current row: focus alone moves the current row to line 0.
    connect(m_snippetList, &QListWidget::itemSelectionChanged, this, [this] {
        const int line = selectedLine();
        if (line >= 0)
            SnippetListSelectionChanged(m_program, line);
    });
    connect(m_commands, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { RunSelectedCommand(m_program, m_commands->itemText(index), index); });
}

QPushButton* CQuillboxDlg::button(int id) const
{
    return qobject_cast<QPushButton*>(control(id));
}

QString CQuillboxDlg::snippetListDisplayText(int line) const
{
    const QListWidgetItem* item = m_snippetList->item(line);
    return item ? item->text() : QString();
}

void CQuillboxDlg::OnInitDialog(const QString& appFolder)
{
    m_timer->start();
    m_program.folders.appFolder = appFolder;
    StartUpFiles(m_program);
    // Placed topmost from the first showing on, so the window never flickers behind others.
    setWindowFlag(Qt::WindowStaysOnTopHint, m_program.settings.TopmostOption);
    setWindowTitle(WindowTitle);
    m_snippetList->setFocus();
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
    if (!m_program.dialog.firstPaintDone)
        placeOnFirstPaint();
}

void CQuillboxDlg::prepareFirstFrame()
{
    m_firstFramePrepared = true;
    DialogState& d = m_program.dialog;
    d.mainWindow = winId();
    {
        // Showing the saved options is no change of them.
        const QSignalBlocker topBlocker(m_top);
        const QSignalBlocker altGrBlocker(m_altGr);
        m_top->setChecked(m_program.settings.TopmostOption);
        m_altGr->setChecked(m_program.settings.AltGrOption);
    }
    if (m_program.settings.AltGrOption && !m_program.services.input.available())
        AltGrOptionChanged(m_program, true); // say at once that the saved option cannot work here

    CreateAllToolTips(m_program);

    for (int i = 1; i <= ButtonCount; ++i)
        d.buttons[size_t(i)].controlId = ButtonControlId(i);
    d.buttonMapBuilt = true;
    ColourReset();
    for (int i = 1; i <= ButtonCount; ++i)
        paintButton(i, d.buttons[size_t(i)].face);
    for (int i = FirstFunctionButton; i <= ButtonCount; ++i)
        setButtonCaption(i, m_program.texts.caption(i - FirstFunctionButton));
}

void CQuillboxDlg::placeOnFirstPaint()
{
    DialogState& d = m_program.dialog;
    const QRect frame = frameGeometry();
    QPoint start = m_program.settings.SavedStartPosition;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize virtualScreen = screen ? screen->virtualSize() : QSize(frame.width(), frame.height());
    d.startPositionCode = StartPositionCheck(start, frame.size(), virtualScreen);
    m_program.settings.SavedStartPosition = start;
    move(start); // topmost already: the flag was set before the window was first shown
    settlePlacement(start);
    keepRectangles();
    keepButtonRectangles();
    d.firstPaintDone = true;
}

void CQuillboxDlg::settlePlacement(QPoint framePosition)
{
    m_placedAt = framePosition;
    m_placementChecks = 0;
    m_placementTimer->start();
    checkPlacement();
}

void CQuillboxDlg::checkPlacement()
{
    if (!m_placementTimer->isActive())
        return;
    const QPoint frame = frameGeometry().topLeft();
    const QPoint client = geometry().topLeft();
    const bool frameKnown = frame != client;
    if (frameKnown && frame == m_placedAt) {
        m_placementTimer->stop();
        return;
    }
    // Placed while the window manager had not yet told the frame's size: the client area
    // went where the frame belongs. Now that the frame is known, place the frame.
    if (frameKnown && client == m_placedAt)
        move(m_placedAt);
    if (++m_placementChecks >= PlacementChecks)
        m_placementTimer->stop();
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
    DialogState& d = m_program.dialog;
    d.mainRect = screenRectOf(this);
    d.snippetListRect = screenRectOf(m_snippetList);
    d.infoListRect = screenRectOf(m_infoList);
    d.saveRect = d.mainRect;
}

void CQuillboxDlg::keepButtonRectangles()
{
    DialogState& d = m_program.dialog;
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
    keepRectangles();
    keepButtonRectangles();
    checkPlacement();
}

void CQuillboxDlg::ColourReset()
{
    DialogState& d = m_program.dialog;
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
    m_program.texts.ToggleLanguage();
    if (m_program.dialog.firstPaintDone) {
        for (int i = FirstFunctionButton; i <= ButtonCount; ++i)
            setButtonCaption(i, m_program.texts.caption(i - FirstFunctionButton));
    }
    RebuildFixedToolTips(m_program);
    FillCommandsBox(m_program);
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
    RunTick(m_program);
    if (AltGrPastePending(m_program) && !m_pasteFollowUp->isActive())
        m_pasteFollowUp->start();
}

void CQuillboxDlg::mouseMoveEvent(QMouseEvent* event)
{
    HoverMouseMove(m_program);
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
    HoverMouseLeave(m_program, QCursor::pos());
}

bool CQuillboxDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter && watched != this)
        pointerLeftSurface();
    return QDialog::eventFilter(watched, event);
}

bool CQuillboxDlg::OnClose()
{
    if (!OfferToSaveModifiedSet(m_program))
        return false;
    const ScreenRect& r = m_program.dialog.saveRect;
    WriteSettings(m_program, QPoint(r.left, r.top));
    return true;
}

void CQuillboxDlg::closeEvent(QCloseEvent* event)
{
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
        // Enter that no control used ends the dialog, through the close road.
        close();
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
    m_lamp->SetBackgroundColor(toQColor(colour));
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

bool CQuillboxDlg::altGrChecked() const
{
    return m_altGr->isChecked();
}

QPoint CQuillboxDlg::cursorPos() const
{
    return QCursor::pos();
}

void CQuillboxDlg::installMouseHook()
{
    if (m_mouseHook)
        return;
    m_mouseHook = new MouseHook(this);
    qApp->installEventFilter(m_mouseHook);
}

void CQuillboxDlg::setLines(const QStringList& lines)
{
    const QSignalBlocker blocker(m_snippetList);
    m_snippetList->clear();
    // The lines come cut for display; the full texts stay in the slots alone.
    for (const QString& line : lines)
        m_snippetList->addItem(oneLine(line));
    m_snippetList->setCurrentRow(-1);
    m_snippetList->clearSelection();
    m_snippetList->scrollToBottom();
}

void CQuillboxDlg::showMoveField(int number)
{
    m_moveField->setText(QString::number(number));
}

void CQuillboxDlg::showPasteField(int number)
{
    m_pasteField->setText(QString::number(number));
}

QString CQuillboxDlg::moveFieldText() const
{
    return m_moveField->text();
}

QString CQuillboxDlg::pasteFieldText() const
{
    return m_pasteField->text();
}

int CQuillboxDlg::selectedLine() const
{
    const QList<QListWidgetItem*> selected = m_snippetList->selectedItems();
    return selected.isEmpty() ? -1 : m_snippetList->row(selected.first());
}

QString CQuillboxDlg::lineText(int index) const
{
    return SnippetListLineText(m_program, index);
}

void CQuillboxDlg::setEntries(const QStringList& entries)
{
    const QSignalBlocker blocker(m_commands);
    m_commands->clear();
    m_commands->addItems(entries);
    m_commands->setCurrentIndex(0);
}

void CQuillboxDlg::setToolTip(int controlId, const QString& text)
{
    QWidget* widget = control(controlId);
    if (!widget)
        return;
    m_toolTips.insert(controlId, text);
    // No text, no tip: an empty box would only hide what lies under it.
    widget->setToolTip(text.isEmpty() ? QString() : plainToolTip(text));
}

void CQuillboxDlg::addLine(const QString& text)
{
    m_infoList->addItem(oneLine(CutForDisplay(text)));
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
    if (QListWidgetItem* newest = m_infoList->item(m_infoList->count() - 1))
        m_infoList->scrollToItem(newest, QAbstractItemView::PositionAtTop);
}

void CQuillboxDlg::clearLines()
{
    m_infoScrollPending = false;
    m_infoList->clear();
}
