#include "kt01/import_export/additio/additio_csv_parser.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <utility>

#include <QRegularExpression>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/text_decoding.h"
#include "kt01/import_export/xml_import.h"

namespace kt {

namespace {

using text_import::trimmedText;
using text_import::trimmedView;

// How much of the file detection looks at: the header sits at the top of every export.
constexpr qsizetype kDetectionHead = 4000;

using Words = std::initializer_list<const char16_t*>;

const Words kNameHeaders = {u"first name", u"last name", u"name", u"surname", u"student", u"pupil", u"nom", u"cognoms",
    u"nombre", u"apellidos", u"alumno", u"alumne", u"estudiante"};
const Words kGroupKeys = {u"group", u"grup", u"grupo", u"class", u"classe", u"clase"};
const Words kSubjectKeys = {u"subject", u"assignatura", u"asignatura", u"mat\u00e8ria", u"materia"};
const Words kTeacherKeys = {u"teacher", u"professor", u"profesor", u"docent", u"docente"};
const Words kSummaryWords = {u"average", u"mitjana", u"media", u"promedio", u"total", u"max", u"min"};

QString normalized(const QString& cell)
{
    return trimmedText(cell).toLower();
}

bool isOneOf(const QString& normalizedCell, Words words)
{
    return std::any_of(words.begin(), words.end(), [&](const char16_t* word) { return normalizedCell == word; });
}

// "Group name:" matches "group": colons go, and the key may begin a longer label.
bool matchesKey(const QString& cell, Words keys)
{
    QString label = cell.toLower();
    label.remove(u':');
    label = trimmedText(label);
    return std::any_of(keys.begin(), keys.end(), [&](const char16_t* key) { return label.startsWith(key); });
}

bool isBlank(QStringView cell)
{
    return trimmedView(cell).isEmpty();
}

// Whether the cell is a name header; a cell longer than every header is none, whatever its case.
bool isNameHeader(QStringView cell)
{
    constexpr qsizetype kLongestHeader = 10;
    const QStringView trimmed = trimmedView(cell);
    return trimmed.size() <= kLongestHeader && isOneOf(trimmed.toString().toLower(), kNameHeaders);
}

// What the sections need of one row, gathered field by field as the row is read, so that no
// row is ever held whole: its first two cells, whether every cell is blank, the columns of its
// name headers, and which of the watched columns (the name columns of the sections being read)
// hold something.
struct RowSummary {
    QString first;
    QString second;
    qsizetype cells = 0;
    bool blank = true;
    QList<qsizetype> nameColumns;
    QSet<qsizetype> filledWatchedColumns;

    bool isSummary() const { return cells > 0 && isOneOf(normalized(first), kSummaryWords); }
    // A "Key;value" line: at least two cells and a value.
    bool hasValue() const { return cells >= 2 && !isBlank(second); }
    bool isSectionStart() const { return hasValue() && matchesKey(first, kGroupKeys); }
    bool isHeader() const { return !nameColumns.isEmpty(); }
};

// The file name as a group name ("4B_maths_anonymized.csv" gives "4B maths"); empty for none.
QString cleanFallback(const QString& name)
{
    QString cleaned = trimmedText(name);
    const qsizetype dot = cleaned.lastIndexOf(u'.');
    if (dot > 0)
        cleaned.truncate(dot);
    static const QRegularExpression separators(QStringLiteral("[_-]+"));
    cleaned.replace(separators, QStringLiteral(" "));
    cleaned = trimmedText(cleaned);
    static const QRegularExpression anonymized(
        QStringLiteral("\\s+anonymized$"), QRegularExpression::CaseInsensitiveOption);
    cleaned.remove(anonymized);
    return cleaned;
}

void takeMetadata(const RowSummary& row, AdditioGroup& group)
{
    if (!row.hasValue())
        return;
    const QString value = trimmedText(row.second);
    const auto fill = [&](QString& field, Words keys) {
        if (field.isEmpty() && matchesKey(row.first, keys))
            field = value;
    };
    fill(group.name, kGroupKeys);
    fill(group.subject, kSubjectKeys);
    fill(group.teacher, kTeacherKeys);
}

// One section as its rows arrive: metadata up to the header row, then students up to the first
// blank or summary row; without a header row every row that is neither counts.
class SectionReader {
public:
    const QList<qsizetype>& nameColumns() const { return m_nameColumns; }

    void take(const RowSummary& row)
    {
        if (!row.blank && !row.isSummary())
            ++m_rowsCounted;
        if (!m_headerSeen) {
            if (row.isHeader()) {
                m_headerSeen = true;
                m_nameColumns = row.nameColumns;
            } else {
                takeMetadata(row, m_group);
            }
        } else if (!m_done) {
            if (row.blank || row.isSummary())
                m_done = true;
            else if (isStudent(row))
                ++m_group.students;
        }
    }

    AdditioGroup finish(const QString& fallbackName)
    {
        if (!m_headerSeen) {
            m_group.headerMissing = true;
            m_group.students = m_rowsCounted;
        }
        if (m_group.name.isEmpty())
            m_group.name = m_group.subject;
        if (m_group.name.isEmpty())
            m_group.name = cleanFallback(fallbackName);
        if (m_group.name.isEmpty())
            m_group.name = QStringLiteral("Imported group");
        return m_group;
    }

private:
    bool isStudent(const RowSummary& row) const
    {
        return std::any_of(m_nameColumns.begin(), m_nameColumns.end(),
            [&](qsizetype column) { return row.filledWatchedColumns.contains(column); });
    }

    AdditioGroup m_group;
    bool m_headerSeen = false;
    bool m_done = false;
    QList<qsizetype> m_nameColumns;
    int m_rowsCounted = 0;
};

}  // namespace

bool AdditioCsvParser::looksLikeAdditio(const QString& text)
{
    const QString head = text.left(kDetectionHead).toLower();
    const bool namesStudents = std::any_of(
        kNameHeaders.begin(), kNameHeaders.end(), [&](const char16_t* header) { return head.contains(header); });
    if (!namesStudents)
        return false;
    return std::any_of(kGroupKeys.begin(), kGroupKeys.end(), [&](const char16_t* key) {
        const QString word = QString::fromUtf16(key);
        return head.contains(word + u';') || head.contains(word + u',');
    });
}

QChar AdditioCsvParser::_sniffDelimiter(const QString& text)
{
    for (qsizetype start = 0; start <= text.size();) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        const QStringView line = QStringView(text).mid(start, end - start);
        if (!trimmedView(line).isEmpty())
            return line.count(u';') > line.count(u',') ? QChar(u';') : QChar(u',');
        start = end + 1;
    }
    return QChar(u',');
}

template <typename Visit>
void AdditioCsvParser::_forEachRow(const QString& text, QChar delimiter, const QSet<qsizetype>& watched, Visit visit)
{
    RowSummary row;
    QString field;
    bool inQuotes = false;
    const auto endField = [&] {
        const qsizetype column = row.cells++;
        if (column == 0)
            row.first = field;
        else if (column == 1)
            row.second = field;
        const bool filled = !isBlank(field);
        row.blank = row.blank && !filled;
        if (filled && isNameHeader(field))
            row.nameColumns.append(column);
        if (filled && watched.contains(column))
            row.filledWatchedColumns.insert(column);
        field.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            if (c != u'"')
                field.append(c);
            else if (i + 1 < text.size() && text[i + 1] == u'"')
                field.append(text[++i]);
            else
                inQuotes = false;
        } else if (c == u'"') {
            inQuotes = true;
        } else if (c == delimiter) {
            endField();
        } else if (c == u'\n') {
            endField();
            visit(std::exchange(row, RowSummary()));
        } else if (c != u'\r') {
            field.append(c);
        }
    }
    // A cut inside a quoted field would read the rest of the cut as one cell.
    if (inQuotes)
        throw FormatException(kTruncatedMessage);
    if (!field.isEmpty() || row.cells > 0) {
        endField();
        visit(std::move(row));
    }
}

QList<AdditioGroup> AdditioCsvParser::parseAll(
    const QString& text, const QString& fallbackName, const CancellationToken& cancellation)
{
    // A file of one section (or of none) is read whole as that section; a file of several is
    // read from each section's start to the next. Both readings run until a second start shows
    // which one holds.
    SectionReader whole;
    std::optional<SectionReader> current;
    QList<AdditioGroup> groups;
    qsizetype starts = 0;
    QSet<qsizetype> watched;
    _forEachRow(text, _sniffDelimiter(text), watched, [&](const RowSummary& row) {
        cancellation.throwIfCancelled();
        if (row.isSectionStart()) {
            // Sections past the cap are only counted, for the refusal below.
            if (++starts > xml_import::kMaxImportedRecords)
                return;
            if (current)
                groups.append(current->finish(fallbackName));
            current.emplace();
        }
        if (starts > xml_import::kMaxImportedRecords)
            return;
        if (starts <= 1)
            whole.take(row);
        if (current)
            current->take(row);
        // Only a start or a header changes the name columns of the sections being read.
        if (row.isSectionStart() || row.isHeader()) {
            watched.clear();
            for (const SectionReader* reader : {starts <= 1 ? &whole : nullptr, current ? &*current : nullptr}) {
                for (const qsizetype column : reader ? reader->nameColumns() : QList<qsizetype>())
                    watched.insert(column);
            }
        }
    });
    if (starts > xml_import::kMaxImportedRecords) {
        throw FormatException(QStringLiteral("The roster has %1 sections; at most %2 are imported.")
                                  .arg(starts)
                                  .arg(xml_import::kMaxImportedRecords));
    }
    if (starts <= 1)
        return {whole.finish(fallbackName)};
    groups.append(current->finish(fallbackName));
    return groups;
}

}  // namespace kt
