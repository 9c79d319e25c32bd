/*
 * Turns the bytes of an update feed into a list of items and compares dotted version numbers. The
 * parser walks the XML once as a stream: a start tag opens an item, its children and enclosure
 * attributes fill it, and its end tag stores it. Version and build stay plain text in the items;
 * they become numbers only when AppVersion::parse is called on them. A bad feed throws, whereas an
 * unreadable version gives none, so a caller can skip one item and keep the rest.
 */
#include "kt01/services/update/appcast.h"

#include <algorithm>

#include <QXmlStreamReader>

#include "kt01/exceptions/kt_exceptions.h"

namespace kt {

namespace {

// Counts open elements, the root being 1: the 33rd level throws.
constexpr int kMaxDepth = 32;
constexpr int kMaxVersionParts = 8;

std::optional<QUrl> httpsLink(const QString& text)
{
    // Trimmed first because strict parsing refuses stray spaces around the link.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

// Reads the item's fields from its children and its enclosure's attributes. True when the
// element was read to its end.
bool readItemField(QXmlStreamReader& reader, AppcastItem& item)
{
    const QStringView name = reader.name();
    if (name == QLatin1String("enclosure")) {
        // Attributes fill only fields that are still empty, while a child element overwrites, so a
        // non-empty child wins whichever comes first. Names are compared without their namespace
        // prefix.
        for (const QXmlStreamAttribute& attribute : reader.attributes()) {
            if (attribute.name() == QLatin1String("shortVersionString") && item.version.isEmpty())
                item.version = attribute.value().toString();
            else if (attribute.name() == QLatin1String("version") && item.build.isEmpty())
                item.build = attribute.value().toString();
        }
        // The enclosure's end tag is still unread, so the caller's loop will meet it and lower the
        // depth there.
        return false;
    }
    const bool known = name == QLatin1String("shortVersionString") || name == QLatin1String("version")
        || name == QLatin1String("releaseNotesLink");
    if (!known)
        return false;
    // Reads past the matching end tag, which the caller's loop therefore never sees; returning
    // true tells it so. Text inside nested elements is left out.
    const QString text = reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
    if (name == QLatin1String("shortVersionString"))
        item.version = text;
    else if (name == QLatin1String("version"))
        item.build = text;
    else
        item.notesUrl = httpsLink(text);
    return true;
}

}  // namespace

std::optional<AppVersion> AppVersion::parse(const QString& version, const QString& build)
{
    // An empty text splits into one empty part, which fails as a number below, so "" and "1..2"
    // both give none.
    const QStringList texts = version.trimmed().split(u'.');
    if (texts.size() > kMaxVersionParts)
        return std::nullopt;
    AppVersion parsed;
    for (const QString& text : texts) {
        bool ok = false;
        const qint64 part = text.toLongLong(&ok);
        if (!ok || part < 0)
            return std::nullopt;
        parsed.parts.append(part);
    }
    // A blank build is no error and leaves 0, the lowest build.
    if (!build.trimmed().isEmpty()) {
        bool ok = false;
        parsed.build = build.trimmed().toLongLong(&ok);
        if (!ok || parsed.build < 0)
            return std::nullopt;
    }
    return parsed;
}

std::optional<AppVersion> AppVersion::parseClientVersion(const QString& text)
{
    // In "1.4.2+57" the plus is at index 5, giving "1.4.2" and "57".
    const qsizetype plus = text.indexOf(u'+');
    return plus < 0 ? parse(text) : parse(text.left(plus), text.mid(plus + 1));
}

bool AppVersion::isNewerThan(const AppVersion& other) const
{
    // The shorter list is padded with zeros: 1.4 equals 1.4.0, and 1.10 is above 1.9 because parts
    // compare as numbers.
    const qsizetype count = std::max(parts.size(), other.parts.size());
    for (qsizetype i = 0; i < count; ++i) {
        const qint64 mine = parts.value(i, 0);
        const qint64 theirs = other.parts.value(i, 0);
        if (mine != theirs)
            return mine > theirs;
    }
    // Strictly greater, so a version is never newer than itself.
    return build > other.build;
}

std::vector<AppcastItem> Appcast::parse(const QByteArray& xml)
{
    if (xml.size() > kMaxBytes)
        throw FormatException(QStringLiteral("The update feed is larger than %1 bytes").arg(kMaxBytes));
    QXmlStreamReader reader(xml);
    std::vector<AppcastItem> items;
    std::optional<AppcastItem> current;
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            throw FormatException(QStringLiteral("The update feed has a DTD, which is not accepted"));
        case QXmlStreamReader::StartElement:
            // A page served in the feed's place (a portal's sign-in page, an error page) may be
            // well-formed XML without items: it must not read as "no newer version".
            if (depth == 0 && reader.name() != QLatin1String("rss"))
                throw FormatException(
                    QStringLiteral("The update feed is not an appcast: its root is <%1>").arg(reader.name()));
            if (++depth > kMaxDepth)
                throw FormatException(QStringLiteral("The update feed nests too deeply"));
            if (reader.name() == QLatin1String("item")) {
                current = AppcastItem{};
            } else if (current && readItemField(reader, *current)) {
                // The field's end tag is already consumed, so its level is taken back here: in
                // rss, channel, item, a version element raises the depth to 4 and this returns it
                // to 3.
                --depth;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            if (reader.name() == QLatin1String("item") && current) {
                items.push_back(std::move(*current));
                current.reset();
                if (items.size() > std::size_t(kMaxItems))
                    throw FormatException(QStringLiteral("The update feed lists too many items"));
            }
            break;
        default:
            break;
        }
    }
    // Malformed or truncated XML ends the loop as well, so the items read so far are discarded
    // here instead of passing for a whole feed.
    if (reader.hasError())
        throw FormatException(QStringLiteral("The update feed is not well-formed XML: ") + reader.errorString());
    return items;
}

}  // namespace kt
