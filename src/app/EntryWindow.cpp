#include "app/EntryWindow.h"

#include "texts/TextTables.h"
#include "window/KeyMapping.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

EntryWindow::EntryWindow(std::function<void(int virtualKey)> keyDown, std::function<void()> focusLost)
    // A plain top-level window, not a dialog: Qt makes a dialog without a parent transient for the
    // program's hidden group leader, and the desktop then hands the focus to the program's main
    // window when it closes (KDE Plasma and GNOME do). A window of no one's is forgotten on close,
    // and the focus goes back to the window that had it before: the user's editor.
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), m_keyDown(std::move(keyDown)),
      m_focusLost(std::move(focusLost))
{
    setWindowTitle(QStringLiteral("Quillbox"));
    setObjectName(QStringLiteral("quillboxEntry"));
    // Not modal: window managers take a modal window without a parent for one of the program's
    // group and give the focus to the group's main window when it closes (the main window blocks
    // no other window of the program, so the entry's keys reach it all the same).
    auto* layout = new QVBoxLayout(this);
    m_prompt = new QLabel(this);
    m_digits = new QLabel(this);
    QFont big = m_digits->font();
    big.setPointSizeF(big.pointSizeF() * 2.5);
    big.setBold(true);
    m_digits->setFont(big);
    m_digits->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_prompt);
    layout->addWidget(m_digits);
    applyTexts();
}

void EntryWindow::applyTexts()
{
    const TextTableSet& texts = m_texts ? m_texts->active : EnglishTables();
    m_prompt->setText(texts.LabelTable.at(int(Lbl::EntryPrompt)));
    m_digits->setAccessibleName(texts.LabelTable.at(int(Lbl::EntryFieldName)));
    setFixedSize(sizeHint().expandedTo(QSize(220, 110)));
}

void EntryWindow::showEntry(const NumberEntry& entry)
{
    switch (entry.phase) {
    case EntryPhase::None:
        m_hadFocus = false;
        hide();
        return;
    case EntryPhase::AwaitFirstDigit:
        m_digits->setText(QStringLiteral("_ _"));
        break;
    case EntryPhase::AwaitSecondDigit:
        m_digits->setText(QStringLiteral("%1 _").arg(entry.firstDigit));
        break;
    case EntryPhase::TwoDigits:
        m_digits->setText(QStringLiteral("%1 %2").arg(entry.firstDigit).arg(entry.secondDigit));
        break;
    }
    if (isVisible())
        return;
    applyTexts();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
}

void EntryWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->isAutoRepeat())
        return;
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return; // a modifier alone changes nothing
    default:
        break;
    }
    const bool onX11 = QGuiApplication::platformName() == QLatin1String("xcb");
    m_keyDown(VirtualKeyForKeyPress(event->key(), event->modifiers() & Qt::KeypadModifier,
                                    onX11 ? event->nativeScanCode() : 0));
}

bool EntryWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        m_hadFocus = true;
    } else if (event->type() == QEvent::WindowDeactivate && m_hadFocus && isVisible()) {
        m_hadFocus = false;
        m_focusLost();
    } else if (event->type() == QEvent::Close) {
        m_focusLost(); // closed by the desktop: the entry ends
    }
    return QWidget::event(event);
}
