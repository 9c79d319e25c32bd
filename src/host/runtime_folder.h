// The folder in which the running instance keeps its lock and its socket. It must be private to
// the user: whoever can write there could answer later launches in the running instance's place,
// read the documents they hand over and tell them to end.
#pragma once

#include <QString>

#include <sys/types.h>

namespace kt {

struct RuntimeFolder {
    // Empty when no private folder could be had: the launch then runs on its own.
    QString path;
    // Why a folder was passed over or refused, for the log; empty when the first choice served.
    QString problem;
};

// Why the folder cannot serve as a private folder of `user`, or an empty text when it can: it
// must be a folder itself (not a link to one), owned by the user, writable by no one else.
QString privateFolderProblem(const QString& path, uid_t user);

// The user's runtime folder (`xdgRuntimeDir`) when it is private; otherwise the folder
// "kestrune-timetable-<user>" in `tempFolder`, created with mode 0700 when missing and used
// only when it is private. Never a name shared with other users.
RuntimeFolder privateRuntimeFolder(const QString& xdgRuntimeDir, const QString& tempFolder, uid_t user);
// The same for this process: XDG_RUNTIME_DIR, the temporary folder and the effective user.
RuntimeFolder privateRuntimeFolder();

}  // namespace kt
