#include "kt01/import_export/timetabler/timetabler_csv_parser.h"

#include <algorithm>
#include <array>
#include <utility>

#include "kt01/import_export/text_decoding.h"

namespace kt {

namespace {

using text_import::trimmedText;

constexpr std::array<const char16_t*, 7> kDays = {u"mon", u"tue", u"wed", u"thu", u"fri", u"sat", u"sun"};
constexpr qsizetype kLessonRowFields = 12;

// The field's words, split at runs of white space.
QStringList wordsOf(const QString& field)
{
    QStringList words;
    QString word;
    for (const QChar c : field) {
        if (!c.isSpace())
            word.append(c);
        else if (!word.isEmpty())
            words.append(std::exchange(word, QString()));
    }
    if (!word.isEmpty())
        words.append(word);
    return words;
}

enum class LineKind { teacher, subject, room, other };

LineKind kindOf(const QString& firstField)
{
    const QString kind = trimmedText(firstField).toLower();
    if (kind == u"tc" || kind == u"te")
        return LineKind::teacher;
    if (kind == u"sb" || kind == u"su")
        return LineKind::subject;
    if (kind == u"rm" || kind == u"ro")
        return LineKind::room;
    return LineKind::other;
}

qint64 integerOr(const QString& field, qint64 fallback)
{
    return text_import::parseInteger(field).value_or(fallback);
}

TimetablerLesson lessonOf(const QStringList& fields)
{
    const auto at = [&](qsizetype index) { return TimetablerCsvParser::fieldAt(fields, index); };
    TimetablerLesson lesson;
    lesson.day = wordsOf(at(0)).value(0);
    lesson.period = integerOr(at(1), 0);
    lesson.length = integerOr(at(2), 1);
    lesson.className = at(4);
    lesson.altClassName = at(5);
    lesson.teacher = at(6);
    lesson.subject = at(7);
    lesson.groupSuffix = at(8);
    lesson.room = at(9);
    lesson.year = at(11);
    lesson.groupTag = at(12);
    return lesson;
}

void addLesson(const QStringList& fields, TimetablerData& data)
{
    TimetablerLesson lesson = lessonOf(fields);
    if (wordsOf(fields[0]).size() > 1)
        data.twoWeek = true;
    if (!lesson.teacher.isEmpty() && !data.teachers.contains(lesson.teacher))
        data.teachers[lesson.teacher] = lesson.teacher;
    if (!lesson.subject.isEmpty())
        data.subjects.insert(lesson.subject);
    if (!lesson.room.isEmpty())
        data.rooms.insert(lesson.room);
    data.lessons.append(std::move(lesson));
}

}  // namespace

int TimetablerLesson::dayIndex() const
{
    const QString word = day.toLower();
    for (std::size_t i = 0; i < kDays.size(); ++i) {
        if (word == kDays[i])
            return static_cast<int>(i);
    }
    return -1;
}

QString TimetablerLesson::unitKey() const
{
    return QStringList{year, className, groupTag, groupSuffix, subject}.join(u'|');
}

QStringList TimetablerCsvParser::_split(const QString& line)
{
    const bool byTabs = line.contains(u'\t') && !line.contains(u',');
    return line.split(byTabs ? u'\t' : u',');
}

QString TimetablerCsvParser::fieldAt(const QStringList& fields, qsizetype index)
{
    return fields.value(index);
}

QList<QStringList> TimetablerCsvParser::fieldLines(const QString& text)
{
    QList<QStringList> lines;
    for (const QString& line : text_import::splitLines(text)) {
        const QString trimmed = trimmedText(line);
        if (trimmed.isEmpty())
            continue;
        QStringList fields = _split(trimmed);
        for (QString& field : fields)
            field = trimmedText(field);
        lines.append(std::move(fields));
    }
    return lines;
}

bool TimetablerCsvParser::_isLessonRow(const QStringList& fields)
{
    if (fields.size() < kLessonRowFields)
        return false;
    const QString day = wordsOf(fields[0]).value(0).toLower();
    const bool isDay = std::any_of(kDays.begin(), kDays.end(), [&](const char16_t* word) { return day == word; });
    return isDay && trimmedText(fields[3]).toUpper() == u"C";
}

bool TimetablerCsvParser::looksLikeTimetabler(const QString& text)
{
    for (const QStringList& fields : fieldLines(text)) {
        if (kindOf(fields[0]) != LineKind::other || _isLessonRow(fields))
            return true;
    }
    return false;
}

TimetablerData TimetablerCsvParser::parse(const QString& text)
{
    TimetablerData data;
    for (const QStringList& fields : fieldLines(text)) {
        const QString code = fieldAt(fields, 1);
        const LineKind kind = code.isEmpty() ? LineKind::other : kindOf(fields[0]);
        if (kind == LineKind::teacher) {
            const QString name = fieldAt(fields, 2);
            data.teachers[code] = name.isEmpty() ? code : name;
        } else if (kind == LineKind::subject) {
            data.subjects.insert(code);
        } else if (kind == LineKind::room) {
            data.rooms.insert(code);
        } else if (_isLessonRow(fields)) {
            addLesson(fields, data);
        }
    }
    return data;
}

}  // namespace kt
