/*
 * Turns the export's XML text into an AscTimetable in one walk over the document. parse() builds a
 * Reader, whose run() enters the root and recurses through the elements below it, appending a
 * record to m_data for each element name it knows. What depends on the whole document, the order
 * of the periods and the length of the week, is settled only after that walk. Unparsable numbers
 * become a default or count as missing, while sizes and period numbers beyond the caps raise
 * FormatException.
 */
#include "kt01/import_export/asc/asc_xml_parser.h"

#include <algorithm>
#include <cmath>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/safe_xml_reader.h"
#include "kt01/time/time_limits.h"

namespace kt {

namespace {

// Counted in characters of the decoded text. A marker that begins inside this head but ends beyond
// it is not found.
constexpr qsizetype kDetectionHead = 4000;

// Reads 64 bits so that callers can test the range themselves before narrowing; none when the text
// is no integer or does not fit.
std::optional<qint64> parseInteger(const QString& text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// An integer attribute that must fit an int; an unparsable or larger value counts as missing.
std::optional<int> parseInt(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Reads every record element wherever it stands below the root, in document order.
class Reader {
public:
    Reader(const QString& text, const CancellationToken& cancellation)
        : m_xml(text, XmlLimits{AscXmlParser::kMaxDepth}, cancellation)
    {
    }

    // Good for one call per Reader, since the result is moved out of m_data at the end.
    AscTimetable run()
    {
        m_xml.enterRoot();
        readChildren();
        m_xml.readToEnd();
        // Stable, so periods with the same number, such as several without one (all 0), keep their
        // document order.
        std::stable_sort(m_data.periods.begin(), m_data.periods.end(),
            [](const AscPeriod& a, const AscPeriod& b) { return a.period < b.period; });
        // Has to follow the walk: without a usable daysdef the week is derived from all the cards.
        m_data.dayCount = dayCount();
        return std::move(m_data);
    }

private:
    void readChildren()
    {
        // A recursion as deep as the nesting, which the reader caps.
        m_xml.forEachChildElement([this](const QString& name) {
            // Attributes belong to the element the reader stands on, so the record is read before
            // the recursion moves on to its children. Unknown names add nothing but are still
            // descended into, which is how records inside wrappers are reached.
            readRecord(name);
            readChildren();
        });
    }

    QString attr(QStringView name) const { return m_xml.attribute(name); }

    void readRecord(const QString& name)
    {
        // The braced records are filled by position. Most fields are QStrings, so a swapped pair
        // would still compile; keep the order of the structs in asc_timetable.h.
        if (name == u"period")
            readPeriod();
        else if (name == u"subject")
            m_data.subjects.push_back({attr(u"id"), attr(u"name"), attr(u"short")});
        else if (name == u"teacher")
            readTeacher();
        else if (name == u"classroom")
            m_data.classrooms.push_back({attr(u"id"), attr(u"name"), parseInt(attr(u"capacity"))});
        else if (name == u"class")
            m_data.classes.push_back({attr(u"id"), attr(u"name"), attr(u"teacherid")});
        else if (name == u"group")
            m_data.groups.push_back({attr(u"id"), attr(u"classid"), attr(u"name")});
        else if (name == u"lesson")
            readLesson();
        else if (name == u"card")
            m_data.cards.push_back({attr(u"lessonid"), periodNumber(attr(u"period")), attr(u"days"),
                AscXmlParser::idList(attr(u"classroomids"))});
        else if (name == u"daysdef")
            readDaysDef();
    }

    void readPeriod()
    {
        // Tested before the append, so exactly kMaxPeriods records are accepted and the next one
        // is refused. Repeated period numbers count too.
        if (m_data.periods.size() >= AscXmlParser::kMaxPeriods) {
            throw FormatException(
                QStringLiteral("The file defines more than %1 periods a day.").arg(AscXmlParser::kMaxPeriods));
        }
        m_data.periods.push_back({periodNumber(attr(u"period")), attr(u"name"),
            AscXmlParser::timeOfDay(attr(u"starttime")), AscXmlParser::timeOfDay(attr(u"endtime"))});
    }

    void readTeacher()
    {
        QString name = attr(u"name");
        // Trimming drops the joining space when only one of the two parts is present; with
        // neither, the name stays empty.
        if (name.isEmpty())
            name = (attr(u"firstname") + u' ' + attr(u"lastname")).trimmed();
        m_data.teachers.push_back({attr(u"id"), name, attr(u"email"), attr(u"color")});
    }

    void readLesson()
    {
        AscLesson lesson;
        lesson.id = attr(u"id");
        lesson.subjectId = attr(u"subjectid");
        lesson.classIds = AscXmlParser::idList(attr(u"classids"));
        lesson.groupIds = AscXmlParser::idList(attr(u"groupids"));
        lesson.teacherIds = AscXmlParser::idList(attr(u"teacherids"));
        lesson.periodsPerCard = parseInt(attr(u"periodspercard")).value_or(1);
        bool ok = false;
        const double perWeek = attr(u"periodsperweek").toDouble(&ok);
        if (ok)
            lesson.periodsPerWeek = perWeek;
        m_data.lessons.push_back(std::move(lesson));
    }

    void readDaysDef()
    {
        // The longest pattern sets the week: "10000,01000" gives 5. A missing attribute splits
        // into one empty part and changes nothing.
        for (const QString& part : attr(u"days").split(u',')) {
            if (part.size() > AscXmlParser::kMaxDays) {
                throw FormatException(QStringLiteral("The file defines a week of %1 days; at most %2 are imported.")
                                          .arg(part.size())
                                          .arg(AscXmlParser::kMaxDays));
            }
            m_daysDefined = std::max(m_daysDefined, static_cast<int>(part.size()));
        }
    }

    // A period number; 0 when missing or not an integer, refused beyond the cap.
    static int periodNumber(const QString& text)
    {
        // The range is tested on the 64-bit value, so the cast below cannot wrap and the message
        // can show the number as read.
        const qint64 number = parseInteger(text).value_or(0);
        if (number > AscXmlParser::kMaxPeriodNumber || number < -AscXmlParser::kMaxPeriodNumber) {
            throw FormatException(QStringLiteral("The file names period %1; period numbers beyond ±%2 are refused.")
                                      .arg(number)
                                      .arg(AscXmlParser::kMaxPeriodNumber));
        }
        return static_cast<int>(number);
    }

    int dayCount() const
    {
        // A defined week wins over the cards, even when a card lies on a later day.
        if (m_daysDefined > 0)
            return m_daysDefined;
        // Each card counts up to its first marked day: "00100" has index 2 and needs 3 days. A
        // card without a "1" has index -1 and adds 0.
        int days = 0;
        for (const AscCard& card : m_data.cards)
            days = std::max(days, card.dayIndex() + 1);
        if (days > AscXmlParser::kMaxDays) {
            throw FormatException(QStringLiteral("The file places cards on day %1; at most %2 days are imported.")
                                      .arg(days)
                                      .arg(AscXmlParser::kMaxDays));
        }
        // Neither a definition nor a placed card leaves 0, which becomes a five-day week.
        return days > 0 ? days : 5;
    }

    SafeXmlReader m_xml;
    AscTimetable m_data;
    // The longest daysdef pattern so far; 0 means none was given, and dayCount() then turns to the
    // cards.
    int m_daysDefined = 0;
};

}  // namespace

bool AscXmlParser::looksLikeAsc(const QString& text)
{
    const QStringView head = QStringView(text).left(kDetectionHead);
    // This marker is enough alone; the element names below count only in combination.
    if (head.contains(u"ascttversion"))
        return true;
    return head.contains(u"<timetable") && (head.contains(u"<lessons") || head.contains(u"<periods"));
}

AscTimetable AscXmlParser::parse(const QString& text, const CancellationToken& cancellation)
{
    return Reader(text, cancellation).run();
}

std::optional<int> AscXmlParser::timeOfDay(const QString& text)
{
    const QStringList pieces = text.split(u':');
    if (pieces.size() != 2)
        return std::nullopt;
    const std::optional<qint64> hours = parseInteger(pieces[0].trimmed());
    const std::optional<qint64> minutes = parseInteger(pieces[1].trimmed());
    if (!hours || !minutes)
        return std::nullopt;
    // Far beyond any day, but kept from overflowing what is computed from it.
    if (std::abs(*hours) > time_limits::kMaxMagnitude || std::abs(*minutes) > time_limits::kMaxMagnitude)
        return std::nullopt;
    // "7:45" gives 7 * 60 + 45 = 465. The sum is formed in 64 bits and narrowed only after the
    // magnitude check.
    return static_cast<int>(*hours * 60 + *minutes);
}

QStringList AscXmlParser::idList(const QString& text)
{
    QStringList ids;
    // Splitting an empty text yields one empty piece, so a missing attribute ends as an empty list
    // rather than a list with an empty id.
    for (const QString& piece : text.split(u',')) {
        const QString id = piece.trimmed();
        if (!id.isEmpty())
            ids.append(id);
    }
    return ids;
}

}  // namespace kt
