#include "kt01/import_export/ghc/ghc_document.h"

#include <cmath>

#include <QRegularExpression>
#include <QSet>

#include "kt01/exceptions/kt_exceptions.h"

namespace kt {

namespace {

struct Section {
    const char16_t* list;
    const char16_t* entry;
    std::vector<XmlElement> GhcDocument::*records;
    // What each entry makes, where the entries are capped at GhcDocument::kMaxEntries.
    const char* makes = nullptr;
};

constexpr Section kSections[] = {
    {u"marcosDeHorario", u"marcoHorario", &GhcDocument::frames},
    {u"aulas", u"aula", &GhcDocument::rooms},
    {u"profesores", u"profesor", &GhcDocument::teachers},
    {u"materias", u"materia", &GhcDocument::subjects},
    {u"cursos", u"curso", &GhcDocument::courses},
    {u"grupos", u"grupo", &GhcDocument::groups},
    {u"horario", u"tramo", &GhcDocument::timetable},
    {u"sesionesLectivas", u"sesion", &GhcDocument::lessons, "lectures"},
    {u"reuniones", u"reunion", &GhcDocument::meetings, "meetings"},
};

qsizetype elementCount(const XmlElement& element)
{
    qsizetype count = 1;
    for (const XmlElement& child : element.children)
        count += elementCount(child);
    return count;
}

class Reader {
public:
    Reader(const QString& text, const CancellationToken& cancellation)
        : m_xml(text, XmlLimits{}, cancellation)
    {
    }

    GhcDocument run()
    {
        m_xml.enterRoot();
        QSet<QString> seen;
        m_xml.forEachChildElement([&](const QString& name) {
            // Only the first element of each name counts; later ones are skipped whole.
            if (seen.contains(name))
                return;
            seen.insert(name);
            if (name == u"otros")
                readCentreName();
            for (const Section& section : kSections) {
                if (name == section.list)
                    readEntries(section);
            }
        });
        m_xml.readToEnd();
        return std::move(m_document);
    }

private:
    // Calls found at the start of the current element's first child of that name, if any.
    template <typename Found>
    void inFirstChild(const char16_t* childName, Found found)
    {
        bool done = false;
        m_xml.forEachChildElement([&](const QString& name) {
            if (done || name != childName)
                return;
            done = true;
            found();
        });
    }

    void readCentreName()
    {
        inFirstChild(u"extensiones", [this] {
            inFirstChild(u"centro", [this] { m_document.centreName = keep(m_xml.readElement()).childText(u"nombre"); });
        });
    }

    void readEntries(const Section& section)
    {
        std::vector<XmlElement>& records = m_document.*section.records;
        m_xml.forEachChildElement([&](const QString& name) {
            if (name != section.entry)
                return;
            // Refused at the first entry past the cap: the rest is never read.
            if (section.makes) {
                xml_import::refuseAbove(QStringLiteral("The file"), qint64(records.size()) + 1,
                    GhcDocument::kMaxEntries, QString::fromLatin1(section.makes));
            }
            records.push_back(keep(m_xml.readElement()));
        });
    }

    XmlElement keep(XmlElement element)
    {
        m_elements += elementCount(element);
        if (m_elements > GhcDocument::kMaxElements) {
            throw FormatException(
                QStringLiteral("The file holds more than %1 elements of timetable data; at most that many are read.")
                    .arg(GhcDocument::kMaxElements));
        }
        return element;
    }

    SafeXmlReader m_xml;
    GhcDocument m_document;
    qsizetype m_elements = 0;
};

}  // namespace

QString GhcDocument::escapeAmpersands(const QString& text)
{
    static const QRegularExpression bare(QStringLiteral("&(?!amp;|lt;|gt;|quot;|apos;|#)"));
    const auto escape = [](QString part) { return part.replace(bare, QStringLiteral("&amp;")); };
    // An ampersand inside a CDATA section is already literal; escaping it would double it.
    // Searched by hand: a pattern would scan to the end again for every section left open.
    const QString open = QStringLiteral("<![CDATA[");
    const QString close = QStringLiteral("]]>");
    QString escaped;
    qsizetype from = 0;
    while (true) {
        const qsizetype start = text.indexOf(open, from);
        const qsizetype end = start < 0 ? -1 : text.indexOf(close, start + open.size());
        if (end < 0)
            break;
        escaped += escape(text.mid(from, start - from));
        escaped += QStringView(text).mid(start, end + close.size() - start);
        from = end + close.size();
    }
    return escaped + escape(text.mid(from));
}

std::optional<qint64> GhcDocument::integer(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<double> GhcDocument::number(const QString& text, const QString& what)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$|^[+-]?(Infinity|NaN)$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    // The words, and a value too large for a double, are not finite; a value too small for
    // one is zero.
    if (!std::isfinite(value) || text.endsWith(u"Infinity") || text.endsWith(u"NaN"))
        throw FormatException(QStringLiteral("The %1 \"%2\" is not a finite number.").arg(what, text));
    return ok ? value : 0.0;
}

GhcDocument GhcDocument::read(const QString& text, const CancellationToken& cancellation)
{
    return Reader(escapeAmpersands(text), cancellation).run();
}

}  // namespace kt
