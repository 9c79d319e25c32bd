/*
 * Reads and writes three entries of the preference store: the session and the ignored backups as
 * JSON text, the recent files as a string list. Each method first tests the store pointer and
 * works on the store directly, with no copy kept in between. Unreadable data is logged and treated
 * as absent when loading, whereas a failed session save is passed on to the caller.
 */
#include "kt01/workspace/app_preferences_service.h"

#include <cmath>

#include <QFileInfo>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/utils/console.h"

namespace kt {
namespace {

void log(const QString& line)
{
    Console::print(QStringLiteral("AppPreferencesService: ") + line);
}

}  // namespace

void AppPreferencesService::saveSession(const SessionState& state)
{
    if (!m_store)
        return;
    try {
        m_store->setString(kSessionKey, fromUtf8(state.toJson().dump()));
        log(QStringLiteral("session saved"));
    } catch (const std::exception& error) {
        log(QStringLiteral("saveSession error — ") + errorText(error));
        // Rethrown so that the caller learns the session was not saved.
        throw;
    }
}

std::optional<SessionState> AppPreferencesService::loadSession()
{
    if (!m_store)
        return std::nullopt;
    try {
        const auto text = m_store->getString(kSessionKey);
        if (!text || text->isEmpty())
            return std::nullopt;
        return SessionState::fromJson(json::parse(text->toUtf8()));
    } catch (const std::exception& error) {
        log(QStringLiteral("corrupted session data — ") + errorText(error));
        // Dropping the entry keeps the next start from failing on the same text again.
        m_store->remove(kSessionKey);
        return std::nullopt;
    }
}

// Only looks for a non-empty text and does not parse it, so loadSession may still answer none
// after this said true.
bool AppPreferencesService::hasSessionToRestore() const
{
    if (!m_store)
        return false;
    try {
        const auto text = m_store->getString(kSessionKey);
        return text && !text->isEmpty();
    } catch (const TypeError& error) {
        log(QStringLiteral("session data is not a text — ") + errorText(error));
        return false;
    }
}

void AppPreferencesService::clearSession()
{
    if (m_store)
        m_store->remove(kSessionKey);
}

void AppPreferencesService::addRecentFile(const QString& path)
{
    if (!m_store)
        return;
    QStringList files = m_store->getStringList(kRecentFilesKey).value_or(QStringList());
    // Removing the path before prepending it moves a known file to the front instead of listing it
    // twice. With ten other files stored, a new path makes eleven and the cut below drops the
    // oldest.
    files.removeAll(path);
    files.prepend(path);
    if (files.size() > kRecentFilesLimit)
        files = files.mid(0, kRecentFilesLimit);
    m_store->setStringList(kRecentFilesKey, files);
    log(QStringLiteral("addRecentFile → %1 entries").arg(files.size()));
}

QStringList AppPreferencesService::getRecentFiles() const
{
    if (!m_store)
        return {};
    QStringList existing;
    for (const QString& path : m_store->getStringList(kRecentFilesKey).value_or(QStringList())) {
        if (QFileInfo::exists(path))
            existing.append(path);
    }
    log(QStringLiteral("%1 recent files").arg(existing.size()));
    return existing;
}

void AppPreferencesService::clearRecentFiles()
{
    if (!m_store)
        return;
    m_store->remove(kRecentFilesKey);
    log(QStringLiteral("recent files cleared"));
}

// All or nothing: one value that is not a usable number empties the whole result, so callers never
// get a partial map.
std::map<QString, qint64> AppPreferencesService::getIgnoredBackups() const
{
    std::map<QString, qint64> ignored;
    if (!m_store)
        return ignored;
    try {
        const auto text = m_store->getString(kIgnoredBackupsKey);
        if (!text || text->isEmpty())
            return ignored;
        const Json json = json::parse(text->toUtf8());
        if (!json.is_object())
            return {};
        for (const auto& [path, value] : json.items()) {
            if (!value.is_number())
                return {};
            const double number = value.get<double>();
            // Up to this bound a double holds whole numbers exactly and the cast to qint64 cannot
            // overflow.
            if (!std::isfinite(number) || std::abs(number) > 9.0e15)
                return {};
            // Cuts off any fraction: 1500.9 becomes 1500.
            ignored[fromUtf8(path)] = static_cast<qint64>(std::trunc(number));
        }
    } catch (const KTException& error) {
        // Not JSON, or not a text at all: the list starts afresh with the next change.
        log(QStringLiteral("corrupted ignored backups — ") + errorText(error));
        return {};
    }
    return ignored;
}

// Replaces the whole entry, so pass the complete map and not just a change.
void AppPreferencesService::setIgnoredBackups(const std::map<QString, qint64>& ignored)
{
    if (!m_store)
        return;
    // Starting from an object makes an empty map "{}", which getIgnoredBackups reads back as
    // empty; a default Json would be null.
    Json json = Json::object();
    for (const auto& [path, time] : ignored)
        json[toUtf8(path)] = time;
    m_store->setString(kIgnoredBackupsKey, fromUtf8(json.dump()));
}

}  // namespace kt
