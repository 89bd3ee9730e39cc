/*
 * Two event filters turn raw Qt input into callbacks: key presses inside one dialog become virtual
 * keys, and left double-clicks become screen points. Both consult a guard that remembers the last
 * event it was shown, so an event climbing from a child to its parents is reported at its first
 * stop and skipped on later ones.
 */
#include "app/DialogInputFilters.h"

#include "window/KeyMapping.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>

namespace {

bool isAncestorOf(const QObject* ancestor, const QObject* object)
{
    for (const QObject* o = object ? object->parent() : nullptr; o; o = o->parent()) {
        if (o == ancestor)
            return true;
    }
    return false;
}

bool belongsTo(const QObject* object, const QWidget* dialog)
{
    const auto* widget = qobject_cast<const QWidget*>(object);
    return widget && widget->window() == dialog;
}

} // namespace

bool PropagationGuard::isRepeat(QObject* receiver, const QEvent* event)
{
    // The address alone proves little, since a later event can occupy the same memory. A hop must
    // also land on an ancestor of the previous receiver: a second press on the same field is new,
    // because a widget is not its own ancestor.
    const bool repeat = event == m_event && int(event->type()) == m_type && m_receiver &&
                        isAncestorOf(receiver, m_receiver.data());
    // Stored for repeats too, so child to parent to grandparent is compared one hop at a time.
    m_event = event;
    m_type = int(event->type());
    m_receiver = receiver;
    return repeat;
}

KeyEntryFilter::KeyEntryFilter(QWidget* dialog, std::function<bool(int)> keyDown)
    : QObject(dialog), m_dialog(dialog), m_keyDown(std::move(keyDown))
{
}

bool KeyEntryFilter::eventFilter(QObject* watched, QEvent* event)
{
    // The ownership test comes before the guard, so only presses on the dialog's own widgets are
    // remembered.
    if (event->type() != QEvent::KeyPress || !belongsTo(watched, m_dialog) ||
        m_guard.isRepeat(watched, event))
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (IsSystemKeyPress(key->key(), key->modifiers() & Qt::AltModifier,
                         key->modifiers() & Qt::ControlModifier))
        return false;
    const bool onX11 = QGuiApplication::platformName() == QLatin1String("xcb");
    // Returning true stops the event here, before its control sees it. The scan code is passed on
    // X11 only, and as 0 elsewhere.
    return m_keyDown(VirtualKeyForKeyPress(key->key(), key->modifiers() & Qt::KeypadModifier,
                                           onX11 ? key->nativeScanCode() : 0));
}

MouseHook::MouseHook(QWidget* dialog, const QListWidget* snippetList, std::function<void(QPoint)> doubleClick)
    : QObject(dialog), m_dialog(dialog), m_snippetList(snippetList), m_doubleClick(std::move(doubleClick))
{
}

bool MouseHook::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonDblClick || m_guard.isRepeat(watched, event))
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton || !inClientArea(watched))
        return false;
    m_doubleClick(mouse->globalPosition().toPoint());
    return false;
}

// Double-clicks reach a widget's client area only: the top-level window's own copy of the
// event (the same click before it is handed to the widget) is not one, and inside the
// snippet list only its viewport is; its scroll bars and frame are not.
bool MouseHook::inClientArea(const QObject* watched) const
{
    const auto* widget = qobject_cast<const QWidget*>(watched);
    if (!widget)
        return false;
    if (widget != m_snippetList && !isAncestorOf(m_snippetList, widget))
        return true;
    const QWidget* viewport = m_snippetList->viewport();
    return widget == viewport || isAncestorOf(viewport, widget);
}
