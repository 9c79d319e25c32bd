// Reopening files the user picked in an earlier run. Where the system lets the application read
// only files the user picked, a bookmark per file, kept in the preferences, restores that access;
// the host program makes and resolves bookmarks on the file-open channel. On Linux nothing
// confines the application: the host answers no bookmark, so nothing is stored and a resolve
// reports that none was found, after which the file is opened all the same.
#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QVariant>
#include <qcoro/qcorotask.h>

namespace kt {

class PreferenceStore;

class BookmarkService {
public:
    // Preference key of a file's bookmark: this prefix followed by the file's path.
    static QString keyFor(const QString& path);

    // One call on the file-open channel: method name and argument in, the host's answer out
    // (a null QVariant for none); raises when the call fails.
    using ChannelCall = std::function<QCoro::Task<QVariant>(QString method, QVariant argument)>;

    BookmarkService(PreferenceStore& store, ChannelCall call);

    // Shows the host's open panel; the chosen path (its bookmark stored when the host gave one),
    // or none when the user cancelled or anything failed. Never raises.
    QCoro::Task<std::optional<QString>> pickFile();
    // Whether access to a file picked before was restored. Never raises.
    QCoro::Task<bool> resolve(QString path);

private:
    PreferenceStore& m_store;
    ChannelCall m_call;
};

}  // namespace kt
