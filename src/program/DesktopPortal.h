#pragma once

#include <QDBusConnection>
#include <QString>

#include <functional>
#include <memory>

class InputPlatform;
class PortalKeyboard;
class PortalShortcut;
class QObject;
class Reporter;
struct Settings;

// What the program asks of the desktop at start, and the line that says how this session pastes.
// In a Wayland session the desktop's portal may lend the paste keys (its permission for remote
// input, when no virtual keyboard lends them) and a shortcut that starts the entry; both answer
// later, so the line waits for the permission's answer. Elsewhere the line is said at once.
class DesktopPortal {
public:
    struct Parts {
        InputPlatform& input;
        // The portal's keyboard the input platform types with, still to be asked; null: none.
        PortalKeyboard* keyboard = nullptr;
        Settings& settings;
        Reporter& reporter;
        bool throughXWayland = false;
        // The main window as the portal names it ("x11:" and its X window in hex), so the
        // desktop's questions belong to it; empty: none.
        QString parentWindow;
        std::function<void()> saveSettings; // writes the settings file now
        std::function<void()> startEntry;   // what the desktop's shortcut does
    };

    // The shortcut's id, as the desktop remembers it between runs.
    static inline const QString EntryShortcutId = QStringLiteral("start-entry");
    // The program's id for the desktop: its desktop file's name.
    static inline const QString AppId = QStringLiteral("io.github.quillbox.Quillbox");

    // Answers go to `context`'s thread; none arrives once it is destroyed.
    DesktopPortal(QDBusConnection bus, QObject* context, Parts parts);
    ~DesktopPortal();

    // Asks what there is to ask, once the settings (and the token of an earlier run) are read.
    void start();

private:
    void askForKeyboard();
    void askForShortcut();
    void sayHowThisSessionPastes(bool permissionRefused);

    QDBusConnection m_bus;
    QObject* m_context;
    Parts m_parts;
    std::unique_ptr<PortalShortcut> m_shortcut;
};
