#pragma once

#include <QString>

namespace Platform {

// The folders a program works in. Library code receives a `Paths` instead of asking the system, so tests can
// put everything under one temporary folder. Nothing is created here; `Files::makePrivateFolder` creates a
// folder (0700) when it is first written to.
class Paths {
public:
    // The app group every program of the app shares.
    static inline const QString groupIdentifier = QStringLiteral("group.lumeri.meme");
    // Environment variable that moves the app group's folder.
    static constexpr const char* groupRootVariable = "DADUZED_GROUP_ROOT";

    struct Folders {
        QString applicationSupport;
        QString caches;
        QString temporary;
        QString legacyDocuments;
        QString groupRoot;
        // The user's own pictures folder, which stands in for the photo library; empty when there is none.
        QString pictures;
        bool operator==(const Folders&) const = default;
    };

    explicit Paths(Folders folders);

    // The running program's folders, from the XDG locations of its application name:
    // Application Support = the app data location, Caches = the cache location, the temporary folder is
    // private to the program inside its caches ("tmp"), the old app's documents folder is "Documents" inside
    // Application Support, and the app group is "daduzed/group.lumeri.meme" under the user's generic data
    // location unless DADUZED_GROUP_ROOT names another folder. The pictures folder is the user's XDG pictures
    // location.
    static Paths standard();
    // Gives the process a private runtime folder (XDG_RUNTIME_DIR) when its environment names none, so that
    // Qt neither warns nor guesses: "runtime-<uid>" in the temporary folder, 0700 and owned by the user. Call
    // it first in main, before the application object exists. Leaves the environment alone when the folder
    // cannot be made private.
    static void provideRuntimeFolder();

    // DADUZED_GROUP_ROOT and the XDG folders, as lines for a program's --help.
    static QString settingsHelp();

    // Everything below `root`: "Application Support", "Caches", "tmp", "Documents", the group identifier and
    // "Pictures".
    static Paths inside(const QString& root);

    QString applicationSupport() const { return m_folders.applicationSupport; }
    QString caches() const { return m_folders.caches; }
    // A private per-program folder (0700 once created), never a bare shared /tmp.
    QString temporary() const { return m_folders.temporary; }
    // The old app's documents folder, read by migrations only. App-private, never the user's ~/Documents.
    QString legacyDocuments() const { return m_folders.legacyDocuments; }
    // The root of the app group's shared container.
    QString groupRoot() const { return m_folders.groupRoot; }
    // Where memes saved "to the photo library" go; empty when the system names no such folder.
    QString pictures() const { return m_folders.pictures; }

    bool operator==(const Paths&) const = default;

private:
    Folders m_folders;
};

} // namespace Platform
