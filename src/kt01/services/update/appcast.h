// The update feed (an RSS "appcast"): each item names a version, its build number and a release
// notes link. Parsed with limits and without DTDs: a document with a DTD is refused.
#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

namespace kt {

// A dotted version with an optional build number ("1.4.2" build "57"), compared part by part
// as numbers, a missing part counting as 0, then by build number.
struct AppVersion {
    QList<qint64> parts;
    qint64 build = 0;

    // None when the text is not dotted numbers (or a build not a number).
    static std::optional<AppVersion> parse(const QString& version, const QString& build = {});
    // "1.4.2+57" as the client reports its own version.
    static std::optional<AppVersion> parseClientVersion(const QString& text);
    bool isNewerThan(const AppVersion& other) const;
};

struct AppcastItem {
    QString version;
    QString build;
    // Only an https link is kept.
    std::optional<QUrl> notesUrl;
};

class Appcast {
public:
    static constexpr qint64 kMaxBytes = 1024 * 1024;
    static constexpr int kMaxItems = 1000;

    // The items of the feed; raises FormatException for malformed XML, a DTD, a root other than
    // <rss>, an oversized feed or too many items.
    static std::vector<AppcastItem> parse(const QByteArray& xml);
};

}  // namespace kt
