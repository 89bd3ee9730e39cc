#pragma once

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

namespace portal {

// One global shortcut as the GlobalShortcuts portal passes it, a(sa{sv}): its id and its
// properties ("description"; in the desktop's answers also "trigger_description").
struct ShortcutEntry {
    QString id;
    QVariantMap properties;
};

inline QDBusArgument& operator<<(QDBusArgument& argument, const ShortcutEntry& entry)
{
    argument.beginStructure();
    argument << entry.id << entry.properties;
    argument.endStructure();
    return argument;
}

inline const QDBusArgument& operator>>(const QDBusArgument& argument, ShortcutEntry& entry)
{
    argument.beginStructure();
    argument >> entry.id >> entry.properties;
    argument.endStructure();
    return argument;
}

} // namespace portal

Q_DECLARE_METATYPE(portal::ShortcutEntry)

namespace portal {

// Before the first shortcut list goes over, or comes from, the bus.
inline void registerShortcutEntry()
{
    qDBusRegisterMetaType<ShortcutEntry>();
    qDBusRegisterMetaType<QList<ShortcutEntry>>();
}

} // namespace portal
