#include "kt01/import_export/untis/untis_gpu_parser.h"

#include <utility>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/text_decoding.h"

namespace kt {

namespace {

using text_import::trimmedText;
using text_import::trimmedView;

// The fields of one row, trimmed and stored once per distinct text (TextPool).
class Row {
public:
    Row(const QStringList& fields, text_import::TextPool& pool)
        : m_fields(fields)
        , m_pool(pool)
    {
    }
    // Field `index`, trimmed; empty when the row is shorter.
    QString field(qsizetype index) const
    {
        return index < m_fields.size() ? m_pool.text(trimmedView(m_fields[index])) : QString();
    }
    std::optional<qint64> integerField(qsizetype index) const
    {
        return index < m_fields.size() ? text_import::parseInteger(trimmedView(m_fields[index])) : std::nullopt;
    }
    // The lesson number of a GPU001 or GPU002 row; none for a header line or a number below 1.
    std::optional<qint64> lessonNumber() const
    {
        const std::optional<qint64> number = integerField(0);
        return number && *number > 0 ? number : std::nullopt;
    }
    bool isNamed() const { return !m_fields.isEmpty() && !trimmedView(m_fields.first()).isEmpty(); }

private:
    const QStringList& m_fields;
    text_import::TextPool& m_pool;
};

// The elements of a "~" list, trimmed, without empty ones.
QStringList tildeList(const QString& text)
{
    QStringList items;
    for (const QStringView item : QStringView(text).split(u'~')) {
        const QStringView trimmed = trimmedView(item);
        if (!trimmed.isEmpty())
            items.append(trimmed.toString());
    }
    return items;
}

// A quote still open at the end of the last line: the file was cut off inside a field, and what
// is left of the row would be read as if it were whole.
void checkComplete(const std::optional<QString>& text, const char* fileName)
{
    if (!text)
        return;
    QStringView last;
    text_import::forEachLine(*text, [&](QStringView line, qsizetype) {
        if (!trimmedView(line).isEmpty())
            last = line;
    });
    // Inside a quoted part every quote toggles, a doubled one twice: an odd count leaves it open.
    if (last.count(u'"') % 2 == 1) {
        throw FormatException(
            QStringLiteral("%1 ends inside a quoted field; it looks truncated.").arg(QLatin1String(fileName)));
    }
}

// The highest field each file's rows are read up to (GPU004's e-mail is its 33rd field).
constexpr qsizetype kTeacherFields = 33;
constexpr qsizetype kLessonFields = 8;
constexpr qsizetype kTimetableFields = 7;
constexpr qsizetype kRoomFields = 8;
constexpr qsizetype kNameFields = 2;
constexpr qsizetype kStudentFields = 1;

}  // namespace

QString UntisTeacher::name() const
{
    QStringList parts;
    for (const QString& part : {firstName, longName}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    const QString joined = trimmedText(parts.join(u' '));
    return joined.isEmpty() ? shortName : joined;
}

QChar UntisGpuParser::detectSeparator(const QString& text)
{
    qsizetype semicolons = 0;
    qsizetype commas = 0;
    bool inQuotes = false;
    for (const QChar c : text) {
        if (c == u'"')
            inQuotes = !inQuotes;
        else if (!inQuotes && c == u';')
            ++semicolons;
        else if (!inQuotes && c == u',')
            ++commas;
    }
    return semicolons >= commas && semicolons > 0 ? QChar(u';') : QChar(u',');
}

QStringList UntisGpuParser::splitLine(QStringView line, QChar separator, qsizetype maxFields)
{
    QStringList fields;
    QString buffer;
    bool inQuotes = false;
    for (qsizetype i = 0; i < line.size() && fields.size() < maxFields; ++i) {
        const QChar c = line[i];
        if (inQuotes) {
            if (c != u'"')
                buffer.append(c);
            else if (i + 1 < line.size() && line[i + 1] == u'"')
                buffer.append(line[++i]);
            else
                inQuotes = false;
        } else if (c == u'"') {
            inQuotes = true;
        } else if (c == separator) {
            fields.append(std::exchange(buffer, QString()));
        } else {
            buffer.append(c);
        }
    }
    if (fields.size() < maxFields)
        fields.append(buffer);
    return fields;
}

template <typename Visit>
void UntisGpuParser::_forEachRow(
    const std::optional<QString>& text, qsizetype fields, const CancellationToken& cancellation, Visit visit)
{
    if (!text)
        return;
    const QChar separator = detectSeparator(*text);
    text_import::forEachLine(*text, [&](QStringView line, qsizetype) {
        cancellation.throwIfCancelled();
        if (!trimmedView(line).isEmpty())
            visit(splitLine(line, separator, fields));
    });
}

UntisGpuData UntisGpuParser::parse(const UntisGpuTexts& texts, const CancellationToken& cancellation)
{
    checkComplete(texts.timetable, "GPU001.TXT");
    checkComplete(texts.lessons, "GPU002.TXT");
    checkComplete(texts.classes, "GPU003.TXT");
    checkComplete(texts.teachers, "GPU004.TXT");
    checkComplete(texts.rooms, "GPU005.TXT");
    checkComplete(texts.subjects, "GPU006.TXT");
    checkComplete(texts.students, "GPU010.TXT");
    // Rows are read as they come, each only as far as its record needs.
    UntisGpuData data;
    text_import::TextPool pool;
    const auto named = [&](const std::optional<QString>& text, qsizetype fields, auto read) {
        _forEachRow(text, fields, cancellation, [&](const QStringList& fieldsOfRow) {
            const Row row(fieldsOfRow, pool);
            if (row.isNamed())
                read(row);
        });
    };
    named(texts.classes, kNameFields, [&](const Row& row) { data.classes.append({row.field(0), row.field(1)}); });
    named(texts.teachers, kTeacherFields, [&](const Row& row) {
        data.teachers.append({row.field(0), row.field(1), row.field(28), row.field(32)});
    });
    named(texts.rooms, kRoomFields, [&](const Row& row) {
        data.rooms.append({row.field(0), row.field(1), row.integerField(7)});
    });
    named(texts.subjects, kNameFields, [&](const Row& row) { data.subjects.append({row.field(0), row.field(1)}); });
    named(texts.students, kStudentFields, [&](const Row& row) { data.students.append({row.field(0)}); });
    _forEachRow(texts.lessons, kLessonFields, cancellation, [&](const QStringList& fields) {
        const Row row(fields, pool);
        if (const std::optional<qint64> number = row.lessonNumber()) {
            data.lessons.append({*number, row.integerField(1).value_or(0), tildeList(row.field(4)), row.field(5),
                row.field(6), tildeList(row.field(7))});
        }
    });
    _forEachRow(texts.timetable, kTimetableFields, cancellation, [&](const QStringList& fields) {
        const Row row(fields, pool);
        if (const std::optional<qint64> number = row.lessonNumber()) {
            data.lessonTimes.append({*number, row.field(1), row.field(2), row.field(3), row.field(4),
                row.integerField(5).value_or(0), row.integerField(6).value_or(0)});
        }
    });
    return data;
}

}  // namespace kt
