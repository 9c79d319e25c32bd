/*
 * Reads TimeTabler CSV text line by line into basic data (teachers, subjects, rooms) and lessons.
 * Each line that is not blank is split into views, classified by its first field and, for a lesson
 * row, by its shape, then stored in TimetablerData or passed to the caller's sink. Views point
 * into the source text, which must outlive the walk; whatever is kept is copied through a
 * TextPool. The format check and the parser share the same splitting and classification.
 */
#include "kt01/import_export/timetabler/timetabler_csv_parser.h"

#include <algorithm>
#include <array>

#include "kt01/import_export/text_decoding.h"

namespace kt {

namespace {

using text_import::trimmedView;

// The position is the day index that dayIndex returns, Monday being 0; entries must stay lower
// case because words are lower-cased before the comparison.
constexpr std::array<const char16_t*, 7> kDays = {u"mon", u"tue", u"wed", u"thu", u"fri", u"sat", u"sun"};
constexpr qsizetype kLessonRowFields = 12;
// The fields a lesson row is read up to (its group tag is the thirteenth).
constexpr qsizetype kKeptFields = 13;

// The trimmed fields of a trimmed line, at tabs when it has a tab and no comma, else at commas
// (no quoting): the first kKeptFields as views into the line, and how many there are in all.
class LineFields {
public:
    explicit LineFields(QStringView line)
    {
        // A line holding both characters is split at commas, so a tab inside a field does no harm.
        const QChar separator = line.contains(u'\t') && !line.contains(u',') ? QChar(u'\t') : QChar(u',');
        qsizetype start = 0;
        // Runs one step past the last character to close the final field: "a,b," gives three
        // fields, the last one empty.
        for (qsizetype i = 0; i <= line.size(); ++i) {
            if (i < line.size() && line[i] != separator)
                continue;
            // Fields past the thirteenth are counted but not stored, so a long line cannot write
            // beyond the array.
            if (m_count < kKeptFields)
                m_fields[std::size_t(m_count)] = trimmedView(line.mid(start, i - start));
            ++m_count;
            start = i + 1;
        }
    }
    // The field, or an empty view when the line is shorter.
    QStringView at(qsizetype index) const
    {
        return index < std::min(m_count, kKeptFields) ? m_fields[std::size_t(index)] : QStringView();
    }
    qsizetype count() const { return m_count; }

private:
    std::array<QStringView, kKeptFields> m_fields{};
    qsizetype m_count = 0;
};

// The field's words, split at runs of white space, as views into it.
QList<QStringView> wordsOf(QStringView field)
{
    QList<QStringView> words;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= field.size(); ++i) {
        // The end of the field counts as white space, which closes a word that runs up to it.
        const bool space = i == field.size() || field[i].isSpace();
        if (!space && start < 0)
            start = i;
        else if (space && start >= 0) {
            words.append(field.mid(start, i - start));
            start = -1;
        }
    }
    return words;
}

enum class LineKind { teacher, subject, room, other };

// The first field has to match as a whole, in either case: "TC" and "te" both mean a teacher line,
// "TCX" is no kind.
LineKind kindOf(QStringView firstField)
{
    // Longer fields are no kind: only short ones are lower-cased.
    const QString kind = firstField.size() == 2 ? firstField.toString().toLower() : QString();
    const auto is = [&](const char16_t* word) { return kind == word; };
    if (is(u"tc") || is(u"te"))
        return LineKind::teacher;
    if (is(u"sb") || is(u"su"))
        return LineKind::subject;
    if (is(u"rm") || is(u"ro"))
        return LineKind::room;
    return LineKind::other;
}

// A lesson row: at least 12 fields, a three-letter day word first and "C" in field 3.
bool isLessonRow(const LineFields& fields)
{
    if (fields.count() < kLessonRowFields)
        return false;
    // Only the first word is compared, so "Mon A" passes as a day; "Monday" does not, as the whole
    // word must equal "mon".
    const QList<QStringView> words = wordsOf(fields.at(0));
    const QString day = words.isEmpty() ? QString() : words.first().toString().toLower();
    const bool isDay = std::any_of(kDays.begin(), kDays.end(), [&](const char16_t* word) { return day == word; });
    return isDay && fields.at(3).toString().toUpper() == u"C";
}

qint64 integerOr(QStringView field, qint64 fallback)
{
    // An empty or malformed field such as "1.5" gives the fallback, but a number that parses is
    // passed on unchecked, negative ones included.
    return text_import::parseInteger(field).value_or(fallback);
}

TimetablerLesson lessonOf(const LineFields& fields, text_import::TextPool& pool)
{
    // Pooled because codes and names recur from row to row. A row of exactly 12 fields has no
    // field 12, and its groupTag becomes empty.
    const auto at = [&](qsizetype index) { return pool.text(fields.at(index)); };
    TimetablerLesson lesson;
    const QList<QStringView> words = wordsOf(fields.at(0));
    // Further words of the day field are not kept in the lesson; parse uses their presence to set
    // twoWeek.
    lesson.day = words.isEmpty() ? QString() : pool.text(words.first());
    lesson.period = integerOr(fields.at(1), 0);
    lesson.length = integerOr(fields.at(2), 1);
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

// Calls visit(fields, line number) for every line that is not blank.
template <typename Visit>
void forEachFieldLine(const QString& text, Visit visit)
{
    // Blank lines are skipped but still counted, so the number remains the line's position in the
    // text.
    text_import::forEachLine(text, [&](QStringView line, qsizetype number) {
        const QStringView trimmed = trimmedView(line);
        if (!trimmed.isEmpty())
            visit(LineFields(trimmed), number);
    });
}

}  // namespace

int TimetablerLesson::dayIndex() const
{
    // The lesson keeps the day as the file spells it, so it is lower-cased here: "Tue" gives 1.
    // Any other word gives -1.
    const QString word = day.toLower();
    for (std::size_t i = 0; i < kDays.size(); ++i) {
        if (word == kDays[i])
            return static_cast<int>(i);
    }
    return -1;
}

QString TimetablerLesson::unitKey() const
{
    // Day, period, teacher and room are left out, so lessons that differ only in those share a
    // key. Empty parts keep their place: year "7", class "7A" and subject "Ma" alone give
    // "7|7A|||Ma".
    return QStringList{year, className, groupTag, groupSuffix, subject}.join(u'|');
}

QString TimetablerCsvParser::fieldAt(const QStringList& fields, qsizetype index)
{
    // An index outside the list gives an empty string, so short rows need no check.
    return fields.value(index);
}

bool TimetablerCsvParser::looksLikeTimetabler(const QString& text)
{
    bool found = false;
    forEachFieldLine(text, [&](const LineFields& fields, qsizetype) {
        // The walk cannot stop early; once something is found, the remaining lines are still split
        // but no longer classified. A kind word is enough here, even without the code that parse
        // asks for.
        found = found || kindOf(fields.at(0)) != LineKind::other || isLessonRow(fields);
    });
    return found;
}

TimetablerData TimetablerCsvParser::parse(const QString& text)
{
    TimetablerData data;
    // The sink appends to the same data that parse fills, since parse itself stores no lessons.
    parse(
        text, [&](const TimetablerLesson& lesson) { data.lessons.append(lesson); }, data);
    return data;
}

void TimetablerCsvParser::parse(const QString& text, const LessonSink& onLesson, TimetablerData& data)
{
    text_import::TextPool pool;
    forEachFieldLine(text, [&](const LineFields& fields, qsizetype number) {
        const QString code = pool.text(fields.at(1));
        // Without a code there is nothing to file under a kind. The line may still be a lesson
        // row, where field 1 is the period and an empty one reads as 0.
        const LineKind kind = code.isEmpty() ? LineKind::other : kindOf(fields.at(0));
        if (kind == LineKind::teacher) {
            const QString name = pool.text(fields.at(2));
            // Overwrites an earlier entry, so a teacher line that follows the lessons still
            // replaces the bare code stored for them below.
            data.teachers[code] = name.isEmpty() ? code : name;
        } else if (kind == LineKind::subject) {
            data.subjects.insert(code);
        } else if (kind == LineKind::room) {
            data.rooms.insert(code);
        } else if (isLessonRow(fields)) {
            TimetablerLesson lesson = lessonOf(fields, pool);
            lesson.line = number;
            if (wordsOf(fields.at(0)).size() > 1)
                data.twoWeek = true;
            // Adds a teacher known only from lessons, with the code as name. The contains test
            // keeps a name already read: after "TC,AB,Ann Bell", a lesson by AB leaves "Ann Bell"
            // in place.
            if (!lesson.teacher.isEmpty() && !data.teachers.contains(lesson.teacher))
                data.teachers[lesson.teacher] = lesson.teacher;
            if (!lesson.subject.isEmpty())
                data.subjects.insert(lesson.subject);
            if (!lesson.room.isEmpty())
                data.rooms.insert(lesson.room);
            // Comes last, so the data already holds this lesson's teacher, subject and room when
            // the sink runs. The reference is to a local that ends with the call, so a sink must
            // copy what it keeps.
            onLesson(lesson);
        }
    });
}

}  // namespace kt
