#pragma once
// Temporary folders a program marks as its own. Each holds an owner file naming the
// user, the program, its process and when that process started on which boot of the
// machine, so any later start can tell a folder whose program is gone (killed,
// crashed) from one whose program still runs or that another user owns.
//
// A folder goes when it is released, and on every way out the program controls: its
// normal end (also with folders still held), an error nothing caught, quick exit, and
// a request to terminate, hang up or interrupt. What a killed or crashed program
// leaves, the next start removes (removeAbandoned).

#include <QString>
#include <memory>

class OwnedFolder {
public:
    // Makes "<parent>/<prefix>XXXXXX" (a new unique name) with its owner file.
    OwnedFolder(const QString &prefix, const QString &parent);
    // Removes the folder with everything in it.
    ~OwnedFolder();
    OwnedFolder(const OwnedFolder &) = delete;
    OwnedFolder &operator=(const OwnedFolder &) = delete;

    bool isValid() const { return !path_.isEmpty(); }
    QString path() const { return path_; }
    QString errorString() const { return error_; }

    // The owner file every such folder holds.
    static QString ownerFileName();
    // Removes the folders "<parent>/<prefix>*" that this user's programs made and that
    // no running program owns any more; returns how many went. A folder of another
    // user, of a program still running, or without a readable owner file stays.
    static int removeAbandoned(const QString &prefix, const QString &parent);
    // The same on a thread of its own, so a start waits for no disk; the program's end
    // waits for it.
    static void removeAbandonedInBackground(const QString &prefix, const QString &parent);

private:
    QString path_;
    QString error_;
};
