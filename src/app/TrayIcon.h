#pragma once

#include "window/TrayMenu.h"

#include <QIcon>
#include <QObject>

#include <functional>

class QMenu;
class QSystemTrayIcon;

// The program's icon in the desktop's tray, where there is one, and its menu (TrayMenu's
// entries). The menu is built whether or not a tray is there, so it can be tried without one.
class TrayIcon : public QObject {
public:
    // `toggleWindow`: the icon was clicked; `quit`: Quit was chosen.
    TrayIcon(TrayMenu& logic, const QIcon& icon, std::function<void()> toggleWindow, std::function<void()> quit,
             QObject* parent);
    ~TrayIcon() override;

    // Builds the menu again from TrayMenu's entries: after a set switch, a change of a slot, a
    // change of language or of the found sets.
    void rebuild();
    QMenu* menu() const { return m_menu; }
    // Whether the icon shows in a tray now.
    bool inTray() const;

private:
    TrayMenu& m_logic;
    QMenu* m_menu = nullptr;
    QSystemTrayIcon* m_icon = nullptr;
    std::function<void()> m_toggleWindow;
    std::function<void()> m_quit;
};
