#include "kt01/import_export/untis/untis_gpu_parser.h"

#include <utility>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/text_decoding.h"

namespace kt {

namespace {

using text_import::trimmedText;

// Field `index` of the row, trimmed; empty when the row is shorter.
QString field(const QStringList& row, qsizetype index)
{
    return index < row.size() ? trimmedText(row[index]) : QString();
}

std::optional<qint64> integerField(const QStringList& row, qsizetype index)
{
    return text_import::parseInteger(field(row, index));
}

// The elements of a "~" list, trimmed, without empty ones.
QStringList tildeList(const QString& text)
{
    QStringList items;
    for (const QString& item : text.split(u'~')) {
        const QString trimmed = trimmedText(item);
        if (!trimmed.isEmpty())
            items.append(trimmed);
    }
    return items;
}

// The lesson number of a GPU001 or GPU002 row; none for a header line or a number below 1.
std::optional<qint64> lessonNumber(const QStringList& row)
{
    const std::optional<qint64> number = integerField(row, 0);
    return number && *number > 0 ? number : std::nullopt;
}

template <typename Record, typename Read>
QList<Record> namedRecords(const QList<QStringList>& rows, Read read)
{
    QList<Record> records;
    for (const QStringList& row : rows) {
        if (!field(row, 0).isEmpty())
            records.append(read(row));
    }
    return records;
}

// A quote still open at the end of the last line: the file was cut off inside a field, and what
// is left of the row would be read as if it were whole.
void checkComplete(const std::optional<QString>& text, const char* fileName)
{
    if (!text)
        return;
    const QStringList lines = text_import::splitLines(*text);
    auto last = lines.crbegin();
    while (last != lines.crend() && trimmedText(*last).isEmpty())
        ++last;
    // Inside a quoted part every quote toggles, a doubled one twice: an odd count leaves it open.
    if (last != lines.crend() && last->count(u'"') % 2 == 1) {
        throw FormatException(
            QStringLiteral("%1 ends inside a quoted field; it looks truncated.").arg(QLatin1String(fileName)));
    }
}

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

QStringList UntisGpuParser::splitLine(const QString& line, QChar separator)
{
    QStringList fields;
    QString buffer;
    bool inQuotes = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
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
    fields.append(buffer);
    return fields;
}

QList<QStringList> UntisGpuParser::_rows(const std::optional<QString>& text)
{
    QList<QStringList> rows;
    if (!text)
        return rows;
    const QChar separator = detectSeparator(*text);
    for (const QString& line : text_import::splitLines(*text)) {
        if (!trimmedText(line).isEmpty())
            rows.append(splitLine(line, separator));
    }
    return rows;
}

UntisGpuData UntisGpuParser::parse(const UntisGpuTexts& texts)
{
    checkComplete(texts.timetable, "GPU001.TXT");
    checkComplete(texts.lessons, "GPU002.TXT");
    checkComplete(texts.classes, "GPU003.TXT");
    checkComplete(texts.teachers, "GPU004.TXT");
    checkComplete(texts.rooms, "GPU005.TXT");
    checkComplete(texts.subjects, "GPU006.TXT");
    checkComplete(texts.students, "GPU010.TXT");
    UntisGpuData data;
    data.classes = namedRecords<UntisClass>(_rows(texts.classes), [](const QStringList& row) {
        return UntisClass{field(row, 0), field(row, 1)};
    });
    data.teachers = namedRecords<UntisTeacher>(_rows(texts.teachers), [](const QStringList& row) {
        return UntisTeacher{field(row, 0), field(row, 1), field(row, 28), field(row, 32)};
    });
    data.rooms = namedRecords<UntisRoom>(_rows(texts.rooms), [](const QStringList& row) {
        return UntisRoom{field(row, 0), field(row, 1), integerField(row, 7)};
    });
    data.subjects = namedRecords<UntisSubject>(_rows(texts.subjects), [](const QStringList& row) {
        return UntisSubject{field(row, 0), field(row, 1)};
    });
    data.students = namedRecords<UntisStudent>(
        _rows(texts.students), [](const QStringList& row) { return UntisStudent{field(row, 0)}; });
    for (const QStringList& row : _rows(texts.lessons)) {
        if (const std::optional<qint64> number = lessonNumber(row)) {
            data.lessons.append({*number, integerField(row, 1).value_or(0), tildeList(field(row, 4)), field(row, 5),
                field(row, 6), tildeList(field(row, 7))});
        }
    }
    for (const QStringList& row : _rows(texts.timetable)) {
        if (const std::optional<qint64> number = lessonNumber(row)) {
            data.lessonTimes.append({*number, field(row, 1), field(row, 2), field(row, 3), field(row, 4),
                integerField(row, 5).value_or(0), integerField(row, 6).value_or(0)});
        }
    }
    return data;
}

}  // namespace kt
