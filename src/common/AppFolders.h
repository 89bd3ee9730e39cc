#pragma once

#include <QDir>
#include <QString>

// The application folder (the current directory at start) and the paths below it.
// Sub-folder texts begin and end with the platform's separator.
struct AppFolders {
    QString appFolder;

    static QString sep() { return QString(QDir::separator()); }
    static QString sub(const char* name) { return sep() + QLatin1String(name) + sep(); }
    static QString snippetSub() { return sub("_SnippetFiles"); }
    static QString helpSub() { return sub("_Help"); }
    static QString settingsSub() { return sub("_Settings"); }
    static QString userFilesSub() { return sub("_UserFiles"); }

    QString snippetFolder() const { return appFolder + snippetSub(); }
    QString defaultSnippetFile() const { return snippetFolder() + QStringLiteral("+Default.txt"); }
    QString settingsFile() const { return appFolder + settingsSub() + QStringLiteral("Settings.txt"); }
};
