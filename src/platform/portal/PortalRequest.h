#pragma once

#include <QDBusConnection>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

class QObject;

// The desktop's portal (xdg-desktop-portal): the way a program asks the desktop for what the
// display protocol does not give it, such as sending keys or a global shortcut. Most of its
// methods answer later, through the Response signal of a Request object, after the desktop
// perhaps asked the user.
namespace portal {

inline const QString Service = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString DesktopPath = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString SessionInterface = QStringLiteral("org.freedesktop.portal.Session");

struct Answer {
    enum class Outcome {
        Granted, // response 0
        Refused, // the user cancelled (1), or the desktop said no (2)
        Failed,  // no portal, no such interface or method, or another error
    };
    Outcome outcome = Outcome::Failed;
    QVariantMap results; // Granted: what the portal answered
    QString error;       // Failed: the D-Bus error's name
};
using Answered = std::function<void(const Answer&)>;

// A token for a request or a session, unique within this run.
QString newToken();

// Calls `method` of the portal's `interface`. The last of `arguments` is the options map, to which
// the request's handle_token is added. `answered` runs once, from the event loop, with the
// Response or the call's error; never once `context` is destroyed.
void call(QDBusConnection bus, QObject* context, const QString& interface, const QString& method,
          QVariantList arguments, Answered answered);

// Tells the portal which application this program is, before anything else is asked on `bus`
// (desktops use it to name the program and keep its permissions); then runs `then`, whether the
// desktop knows the registry or not. Portals before the registry (1.16 of Debian 12, say) name a
// program that is not sandboxed after the systemd unit it runs in: where the program runs in none
// named after `appId` (started from a terminal), it asks the user's systemd for a scope of its
// own, "app-<appId>-<pid>.scope", and waits a moment for the move.
void registerApplication(QDBusConnection bus, QObject* context, const QString& appId,
                         std::function<void()> then);

// The application id a portal reads from a process's control groups (/proc/PID/cgroup): the
// unit's name as desktops launch programs, "app-[<launcher>-]<id>[-<instance>|@<instance>]
// [-autostart].scope" (or .service, .slice), where <id> has at least two dots; the unified (0::)
// hierarchy's line counts, else systemd's own. Empty when it names none.
QString appIdOfControlGroups(const QByteArray& procCgroup);

// Ends a session of the program's with the desktop, without waiting for the answer. The desktop
// ends it when the connection goes, too; this says so at once.
void closeSession(QDBusConnection bus, const QString& session);

// The session path a CreateSession answered: a string, or an object path from some desktops.
QString sessionPathOf(const QVariantMap& results);

} // namespace portal
