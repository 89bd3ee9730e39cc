#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

class QDBusObjectPath;

// A shortcut of the whole desktop, through its GlobalShortcuts portal (KDE Plasma, GNOME 48 and
// later, Hyprland): the program names what the shortcut does, and the user picks or confirms its
// key in the desktop's own dialog and settings. The desktop remembers it for the next run.
class PortalShortcut final : public QObject {
    Q_OBJECT

public:
    struct Outcome {
        bool answered = false; // the desktop offers shortcuts to programs, and answered
        bool bound = false;    // its answer names the shortcut as bound
        QString trigger;       // the key as the desktop describes it; may be empty (none chosen yet)
    };

    // `id` names the shortcut for the desktop; `description` is what its dialog shows.
    PortalShortcut(QDBusConnection bus, QString id, QString description);
    ~PortalShortcut() override;

    // Asks the desktop for the shortcut (`parentWindow` as for PortalKeyboard::start). `done` runs
    // once, from the event loop, when it has answered; `activated` runs each time the user
    // presses the shortcut from then on.
    void start(const QString& parentWindow, std::function<void()> activated,
               std::function<void(const Outcome&)> done);

private slots:
    void onActivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                     const QVariantMap& options);

private:
    void bind(const QString& parentWindow);
    void end(bool answered, bool bound = false, const QString& trigger = {});

    QDBusConnection m_bus;
    QString m_id;
    QString m_description;
    QString m_session;
    std::function<void()> m_activated;
    std::function<void(const Outcome&)> m_done;
};
