/*
 * Shows TrayMenu's entries as a menu and hands the chosen one back to TrayMenu. The menu is built
 * first, tray or not; the icon is made only when a tray is there, so m_icon may stay null. A
 * choice runs later from the event loop and ends in the quit callback or in a rebuilt menu.
 */
#include "app/TrayIcon.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

TrayIcon::TrayIcon(TrayMenu& logic, const QIcon& icon, std::function<void()> toggleWindow,
                   std::function<void()> quit, QObject* parent)
    : QObject(parent), m_logic(logic), m_menu(new QMenu), m_toggleWindow(std::move(toggleWindow)),
      m_quit(std::move(quit))
{
    rebuild();
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_icon = new QSystemTrayIcon(icon, this);
    m_icon->setToolTip(QStringLiteral("Quillbox"));
    m_icon->setContextMenu(m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && m_toggleWindow)
            m_toggleWindow();
    });
    m_icon->show();
}

TrayIcon::~TrayIcon()
{
    // The icon goes first because it still refers to the menu, which has no parent and must be
    // deleted here.
    delete m_icon;
    m_icon = nullptr;
    delete m_menu;
}

bool TrayIcon::inTray() const
{
    return m_icon && m_icon->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::rebuild()
{
    m_menu->clear();
    for (const TrayMenuItem& item : m_logic.Items()) {
        if (item.kind == TrayMenuItem::Kind::Separator) {
            m_menu->addSeparator();
            continue;
        }
        // A snippet's "&" is a character, not a shortcut mark.
        QString text = item.text;
        // "Salt & Pepper" becomes "Salt && Pepper", which the menu shows with one "&".
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* action = m_menu->addAction(text);
        if (item.kind == TrayMenuItem::Kind::Set || item.kind == TrayMenuItem::Kind::KeepInTray) {
            action->setCheckable(true);
            action->setChecked(item.checked);
        }
        // Run once the menu has closed: loading a set may ask a question, and rebuilds this menu.
        connect(action, &QAction::triggered, this, [this, item] {
            // The item is captured by value, since rebuild() deletes the action it belongs to.
            QMetaObject::invokeMethod(
                this,
                [this, item] {
                    if (m_logic.Choose(item)) {
                        if (m_quit)
                            m_quit();
                        return;
                    }
                    rebuild();
                },
                Qt::QueuedConnection);
        });
    }
}
