/*
 * Asks the host for a file and later regains access to it. pickFile stores the host's bookmark
 * under a key made from the path; resolve reads that key and sends the bookmark back. Both turn
 * exceptions into a plain negative result, so callers need no handler.
 */
#include "kt01/environment/bookmark_service.h"

#include <exception>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/services/storage/preference_store.h"
#include "kt01/utils/logging_system.h"

namespace kt {

// The path goes in unchanged, so two spellings of one file have separate keys.
QString BookmarkService::keyFor(const QString& path)
{
    return QStringLiteral("macos_bookmark_v2:") + path;
}

BookmarkService::BookmarkService(PreferenceStore& store, ChannelCall call)
    : m_store(store)
    , m_call(std::move(call))
{
}

QCoro::Task<std::optional<QString>> BookmarkService::pickFile()
{
    try {
        // The service and its store must outlive this wait, as the answer is written through
        // m_store.
        const QVariant answer = co_await m_call(QStringLiteral("openFileDialog"), QVariant());
        // A null answer converts to an empty map, whose missing path then ends the call with none.
        const QVariantMap chosen = answer.toMap();
        const QString path = chosen.value(QStringLiteral("path")).toString();
        if (path.isEmpty())
            co_return std::nullopt;
        const QVariant bookmark = chosen.value(QStringLiteral("bookmark"));
        // Without a non-empty string the path is still returned, and a bookmark stored earlier for
        // it stays.
        if (bookmark.typeId() == QMetaType::QString && !bookmark.toString().isEmpty()) {
            m_store.setString(keyFor(path), bookmark.toString());
            LoggingSystem::logInfo(QStringLiteral("MacOSBookmarkService: pickFile — bookmark stored for ") + path);
        } else {
            LoggingSystem::logInfo(QStringLiteral("MacOSBookmarkService: pickFile — no bookmark returned for ") + path
                + QStringLiteral(" (file still accessible this session)"));
        }
        co_return std::optional<QString>(path);
    } catch (const std::exception& error) {
        LoggingSystem::logWarning(QStringLiteral("MacOSBookmarkService: pickFile failed: ") + errorText(error));
    }
    co_return std::nullopt;
}

// The path is taken by value, so the coroutine owns its text across the wait.
QCoro::Task<bool> BookmarkService::resolve(QString path)
{
    try {
        const std::optional<QString> bookmark = m_store.getString(keyFor(path));
        if (!bookmark || bookmark->isEmpty()) {
            LoggingSystem::logInfo(QStringLiteral("MacOSBookmarkService: no bookmark found for ") + path);
            co_return false;
        }
        const QVariant answer = co_await m_call(QStringLiteral("resolveBookmark"), QVariant(*bookmark));
        // The stored bookmark is kept after a null answer, so a later call sends it again.
        if (answer.isNull()) {
            LoggingSystem::logInfo(QStringLiteral("MacOSBookmarkService: bookmark stale/invalid for ") + path);
            co_return false;
        }
        LoggingSystem::logInfo(QStringLiteral("MacOSBookmarkService: scope activated for ") + path);
        co_return true;
    } catch (const std::exception& error) {
        LoggingSystem::logWarning(QStringLiteral("MacOSBookmarkService: resolve failed for ") + path
            + QStringLiteral(": ") + errorText(error));
    }
    co_return false;
}

}  // namespace kt
