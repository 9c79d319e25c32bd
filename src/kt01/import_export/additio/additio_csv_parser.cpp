#include "kt01/import_export/additio/additio_csv_parser.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include <QRegularExpression>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/text_decoding.h"
#include "kt01/import_export/xml_import.h"

namespace kt {

namespace {

using text_import::trimmedText;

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

bool isBlank(const QString& cell)
{
    return trimmedText(cell).isEmpty();
}

bool isBlankRow(const QStringList& row)
{
    return std::all_of(row.begin(), row.end(), isBlank);
}

bool isSummaryRow(const QStringList& row)
{
    return !row.isEmpty() && isOneOf(normalized(row.first()), kSummaryWords);
}

// A "Key;value" line: at least two cells and a value.
bool hasValue(const QStringList& row)
{
    return row.size() >= 2 && !isBlank(row[1]);
}

bool isSectionStart(const QStringList& row)
{
    return hasValue(row) && matchesKey(row.first(), kGroupKeys);
}

bool isHeaderRow(const QStringList& row)
{
    return std::any_of(
        row.begin(), row.end(), [](const QString& cell) { return isOneOf(normalized(cell), kNameHeaders); });
}

void takeMetadata(const QStringList& row, AdditioGroup& group)
{
    if (!hasValue(row))
        return;
    const QString value = trimmedText(row[1]);
    const auto fill = [&](QString& field, Words keys) {
        if (field.isEmpty() && matchesKey(row.first(), keys))
            field = value;
    };
    fill(group.name, kGroupKeys);
    fill(group.subject, kSubjectKeys);
    fill(group.teacher, kTeacherKeys);
}

bool isStudentRow(const QStringList& row, const QList<qsizetype>& nameColumns)
{
    if (nameColumns.isEmpty())
        return !isBlankRow(row);
    return std::any_of(nameColumns.begin(), nameColumns.end(),
        [&](qsizetype column) { return column < row.size() && !isBlank(row[column]); });
}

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
    for (const QStringView line : QStringView(text).split(u'\n')) {
        if (trimmedText(line).isEmpty())
            continue;
        return line.count(u';') > line.count(u',') ? QChar(u';') : QChar(u',');
    }
    return QChar(u',');
}

QList<QStringList> AdditioCsvParser::_parseRows(const QString& text, QChar delimiter)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool inQuotes = false;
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
            row.append(std::exchange(field, QString()));
        } else if (c == u'\n') {
            row.append(std::exchange(field, QString()));
            rows.append(std::exchange(row, QStringList()));
        } else if (c != u'\r') {
            field.append(c);
        }
    }
    // A cut inside a quoted field would read the rest of the cut as one cell.
    if (inQuotes)
        throw FormatException(kTruncatedMessage);
    if (!field.isEmpty() || !row.isEmpty()) {
        row.append(field);
        rows.append(row);
    }
    return rows;
}

QList<AdditioGroup> AdditioCsvParser::parseAll(const QString& text, const QString& fallbackName)
{
    const QList<QStringList> rows = _parseRows(text, _sniffDelimiter(text));
    QList<qsizetype> starts;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (isSectionStart(rows[i]))
            starts.append(i);
    }
    if (starts.size() > xml_import::kMaxImportedRecords) {
        throw FormatException(QStringLiteral("The roster has %1 sections; at most %2 are imported.")
                                  .arg(starts.size())
                                  .arg(xml_import::kMaxImportedRecords));
    }
    if (starts.size() <= 1)
        return {_parseSection(rows, fallbackName)};
    QList<AdditioGroup> groups;
    for (qsizetype s = 0; s < starts.size(); ++s) {
        const qsizetype end = s + 1 < starts.size() ? starts[s + 1] : rows.size();
        groups.append(_parseSection(rows.mid(starts[s], end - starts[s]), fallbackName));
    }
    return groups;
}

QList<qsizetype> AdditioCsvParser::_nameColumnIndices(const QStringList& header)
{
    QList<qsizetype> columns;
    for (qsizetype i = 0; i < header.size(); ++i) {
        if (isOneOf(normalized(header[i]), kNameHeaders))
            columns.append(i);
    }
    return columns;
}

AdditioGroup AdditioCsvParser::_parseSection(const QList<QStringList>& rows, const QString& fallbackName)
{
    AdditioGroup group;
    qsizetype header = 0;
    while (header < rows.size() && !isHeaderRow(rows[header]))
        takeMetadata(rows[header++], group);
    if (header < rows.size()) {
        const QList<qsizetype> nameColumns = _nameColumnIndices(rows[header]);
        for (qsizetype i = header + 1; i < rows.size(); ++i) {
            if (isBlankRow(rows[i]) || isSummaryRow(rows[i]))
                break;
            if (isStudentRow(rows[i], nameColumns))
                ++group.students;
        }
    } else {
        group.headerMissing = true;
        group.students = static_cast<int>(std::count_if(
            rows.begin(), rows.end(), [](const QStringList& row) { return !isBlankRow(row) && !isSummaryRow(row); }));
    }
    if (group.name.isEmpty())
        group.name = group.subject;
    if (group.name.isEmpty())
        group.name = _cleanFallback(fallbackName);
    if (group.name.isEmpty())
        group.name = QStringLiteral("Imported group");
    return group;
}

QString AdditioCsvParser::_cleanFallback(const QString& name)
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

}  // namespace kt
