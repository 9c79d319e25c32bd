/*
 * Checks how aSc timetable XML is recognised and turned into an AscTimetable. The small static
 * helpers (detection, clock times, id lists) are called directly with tables of inputs. Tests of
 * whole records go through parseAsc, which supplies the XML declaration and root element, and then
 * read the resulting lists and day count. The last two tests cover refusals, where parse throws a
 * FormatException instead of returning a partial timetable.
 */
#include "kt01/import_export/asc/asc_xml_parser.h"

#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "support/error_message.h"

namespace kt {
namespace {

AscTimetable parseAsc(const QString& inner)
{
    // The inner text sits inside the root element, so a test can list several sibling records and
    // still form one well-formed document.
    return AscXmlParser::parse(QStringLiteral("<?xml version=\"1.0\"?>\n<timetable ascttversion=\"2012\">") + inner
        + QStringLiteral("</timetable>\n"));
}

TEST(AscXmlParserTest, DetectionLooksAtTheFirstFourThousandCharacters)
{
    struct Case {
        QString text;
        bool expected;
    };
    // The marker has 12 characters and must lie wholly inside the first 4000: after 3988 spaces it
    // ends at 4000 and counts, after 3989 it ends at 4001 and does not. Without the marker, a
    // lower-case timetable tag plus lessons or periods is needed; cards are not enough.
    const Case cases[] = {
        {QStringLiteral("<x ascttversion=\"1\"/>"), true},
        {QStringLiteral("<timetable><lessons/>"), true},
        {QStringLiteral("<timetable><periods/>"), true},
        {QStringLiteral("<timetable><cards/>"), false},
        {QStringLiteral("<TIMETABLE><lessons/>"), false},
        {QStringLiteral("<lessons/><periods/>"), false},
        {QString(3989, u' ') + QStringLiteral("ascttversion"), false},
        {QString(3988, u' ') + QStringLiteral("ascttversion"), true},
        {QString(4000, u' ') + QStringLiteral("<timetable><lessons/>"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AscXmlParser::looksLikeAsc(c.text), c.expected) << c.text.trimmed().toStdString();
}

TEST(AscXmlParserTest, TimesOfDay)
{
    struct Case {
        const char* text;
        std::optional<int> minutes;
    };
    // Hours and minutes are trimmed and combined without a range check, so "25:99" gives 25 * 60 +
    // 99 = 1599. Exactly two numeric parts are required, and an hour too large for an int yields
    // no value.
    const Case cases[] = {
        {"8:00", 480},
        {"08:45", 525},
        {" 7 : 05 ", 425},
        {"25:99", 1599},
        {"08:00:00", std::nullopt},
        {"0800", std::nullopt},
        {"8:xx", std::nullopt},
        {"", std::nullopt},
        {"99999999999:00", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AscXmlParser::timeOfDay(QString::fromLatin1(c.text)), c.minutes) << c.text;
}

TEST(AscXmlParserTest, IdListsDropBlanksAndKeepOrderAndRepeats)
{
    EXPECT_EQ(AscXmlParser::idList(QStringLiteral(" ,g1, ,g2")), QStringList({"g1", "g2"}));
    EXPECT_EQ(AscXmlParser::idList(QStringLiteral("b,a,b")), QStringList({"b", "a", "b"}));
    EXPECT_TRUE(AscXmlParser::idList(QString()).isEmpty());
}

TEST(AscXmlParserTest, RecordsTakeTheirAttributesAndDefaults)
{
    const AscTimetable t = parseAsc(QStringLiteral(
        "<periods><period period=\"2\" name=\"B\" starttime=\"8:45\" endtime=\"9:30\"/>"
        "<period period=\"1\" name=\"A\" starttime=\"8:00\" endtime=\"8:45\"/><period name=\"none\"/></periods>"
        "<subjects><subject id=\"s1\" name=\"Maths\" short=\"M\"/><subject/></subjects>"
        "<teachers><teacher id=\"t1\" name=\"\" firstname=\"Xa\" lastname=\"Yb\" email=\"x@y\" color=\"#FF0000\"/>"
        "<teacher id=\"t2\"/><teacher id=\"t3\" name=\"Full\" firstname=\"No\"/><Teacher id=\"capital\"/></teachers>"
        "<classrooms><classroom id=\"r1\" name=\"Lab\" capacity=\"30\"/><classroom id=\"r2\" capacity=\"many\"/>"
        "</classrooms>"
        "<classes><class id=\"c1\" name=\"10A\" teacherid=\"t1\"/></classes>"
        "<groups><group id=\"g1\" classid=\"c1\" name=\"Boys\"/></groups>"
        "<lessons><lesson id=\"l1\" subjectid=\"s1\" classids=\"c1\" groupids=\" ,g1, ,g2\" teacherids=\"t1,t2\" "
        "periodspercard=\"2\" periodsperweek=\"2.5\"/><lesson id=\"l2\" periodspercard=\"x\" periodsperweek=\"many\"/>"
        "</lessons>"
        "<cards><card lessonid=\"l1\" period=\"3\" days=\"00100\" classroomids=\"r1, r2\"/><card/></cards>"));

    // The file lists periods 2, 1 and one without a number. They come out in ascending order, with
    // the missing number read as 0.
    ASSERT_EQ(t.periods.size(), 3u);
    EXPECT_EQ(t.periods[0].period, 0);
    EXPECT_EQ(t.periods[0].name, "none");
    EXPECT_EQ(t.periods[0].start, std::nullopt);
    EXPECT_EQ(t.periods[1].name, "A");
    EXPECT_EQ(t.periods[1].start, 480);
    EXPECT_EQ(t.periods[1].end, 525);
    EXPECT_EQ(t.periods[2].period, 2);

    ASSERT_EQ(t.subjects.size(), 2u);
    EXPECT_EQ(t.subjects[0].shortName, "M");
    EXPECT_TRUE(t.subjects[1].id.isEmpty());

    // The element named Teacher is ignored because names match by case. A non-empty name wins;
    // otherwise first and last name are joined, and a teacher with neither gets an empty name.
    ASSERT_EQ(t.teachers.size(), 3u);
    EXPECT_EQ(t.teachers[0].name, "Xa Yb");
    EXPECT_EQ(t.teachers[0].email, "x@y");
    EXPECT_EQ(t.teachers[0].color, "#FF0000");
    EXPECT_EQ(t.teachers[1].name, "");
    EXPECT_EQ(t.teachers[2].name, "Full");

    ASSERT_EQ(t.classrooms.size(), 2u);
    EXPECT_EQ(t.classrooms[0].capacity, 30);
    EXPECT_EQ(t.classrooms[1].capacity, std::nullopt);
    ASSERT_EQ(t.classes.size(), 1u);
    EXPECT_EQ(t.classes[0].teacherId, "t1");
    ASSERT_EQ(t.groups.size(), 1u);
    EXPECT_EQ(t.groups[0].classId, "c1");

    ASSERT_EQ(t.lessons.size(), 2u);
    EXPECT_EQ(t.lessons[0].groupIds, QStringList({"g1", "g2"}));
    EXPECT_EQ(t.lessons[0].teacherIds, QStringList({"t1", "t2"}));
    EXPECT_EQ(t.lessons[0].periodsPerCard, 2);
    EXPECT_DOUBLE_EQ(t.lessons[0].periodsPerWeek, 2.5);
    // Unreadable counts fall back to one period per card and one per week.
    EXPECT_EQ(t.lessons[1].periodsPerCard, 1);
    EXPECT_DOUBLE_EQ(t.lessons[1].periodsPerWeek, 1.0);

    ASSERT_EQ(t.cards.size(), 2u);
    EXPECT_EQ(t.cards[0].period, 3);
    // The index is the position of the first '1', so "00100" gives 2. A card without a pattern
    // gives -1.
    EXPECT_EQ(t.cards[0].dayIndex(), 2);
    EXPECT_EQ(t.cards[0].classroomIds, QStringList({"r1", "r2"}));
    EXPECT_EQ(t.cards[1].dayIndex(), -1);
    // There are no day definitions here, so the latest card day decides: index 2 means a week of 3
    // days.
    EXPECT_EQ(t.dayCount, 3);
}

TEST(AscXmlParserTest, DayCountFromDayDefinitionsElseCardsElseFive)
{
    struct Case {
        const char* inner;
        int days;
    };
    // A day definition counts by the length of its longest pattern, whichever digits are set, and
    // makes the cards irrelevant. Cards count by their latest marked day, so "00000" marks none
    // and leaves the default of 5.
    const Case cases[] = {
        {"<daysdefs><daysdef days=\"10000,01000,00100\"/></daysdefs><cards><card days=\"1\"/></cards>", 5},
        {"<daysdefs><daysdef days=\"100\"/><daysdef days=\"1000000\"/></daysdefs>", 7},
        {"<cards><card days=\"00100\"/><card days=\"01000\"/></cards>", 3},
        {"<cards><card days=\"00000\"/></cards>", 5},
        {"", 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseAsc(QString::fromLatin1(c.inner)).dayCount, c.days) << c.inner;
}

TEST(AscXmlParserTest, RecordsAreFoundAtAnyDepthByExactName)
{
    const AscTimetable t = parseAsc(QStringLiteral(
        "<wrap><deeper><subject id=\"s\"/></deeper></wrap><subject id=\"t\"><subject id=\"u\"/></subject>"
        "<SUBJECT id=\"v\"/>"));
    // Records come in document order, a nested one after the record that encloses it.
    ASSERT_EQ(t.subjects.size(), 3u);
    EXPECT_EQ(t.subjects[0].id, "s");
    EXPECT_EQ(t.subjects[1].id, "t");
    EXPECT_EQ(t.subjects[2].id, "u");
}

TEST(AscXmlParserTest, RefusesWhatWouldSizeAnEndlessSchool)
{
    QString periods;
    // The bound is inclusive, so this builds one period more than the limit allows.
    for (int i = 1; i <= AscXmlParser::kMaxPeriods + 1; ++i)
        periods += QStringLiteral("<period period=\"%1\"/>").arg(i);
    struct Case {
        QString inner;
        const char* message;
    };
    // The card pattern has 31 zeros before its '1', which puts it on day 32. The two period
    // numbers lie just outside the range of a 32-bit int, and the messages must show them as
    // written, not wrapped.
    const Case cases[] = {
        {QStringLiteral("<daysdef days=\"%1\"/>").arg(QString(10000, u'0')),
            "The file defines a week of 10000 days; at most 31 are imported."},
        {QStringLiteral("<card days=\"%1\"/>").arg(QString(31, u'0') + u'1'),
            "The file places cards on day 32; at most 31 days are imported."},
        {periods, "The file defines more than 96 periods a day."},
        {QStringLiteral("<card period=\"2147483648\"/>"),
            "The file names period 2147483648; period numbers beyond ±10000 are refused."},
        {QStringLiteral("<period period=\"-2147483649\"/>"),
            "The file names period -2147483649; period numbers beyond ±10000 are refused."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(test::errorMessageOf<FormatException>([&] { parseAsc(c.inner); }), QString::fromUtf8(c.message));
    // A week of exactly 31 days is still accepted.
    EXPECT_EQ(parseAsc(QStringLiteral("<daysdef days=\"%1\"/>").arg(QString(31, u'1'))).dayCount, 31);
}

TEST(AscXmlParserTest, MalformedXmlRaisesTheReadersError)
{
    // These texts go to parse directly, since parseAsc would put its own root around them. They
    // are a cut attribute, a bare ampersand, an empty text and a reference to an entity declared
    // in the document itself.
    const QString cases[] = {
        QStringLiteral("<timetable><lessons><lesson id=\"1"),
        QStringLiteral("<timetable a=\"x & y\"/>"),
        QStringLiteral(""),
        QStringLiteral("<!DOCTYPE t [<!ENTITY a \"b\">]><timetable>&a;</timetable>"),
    };
    for (const QString& text : cases)
        EXPECT_THROW(AscXmlParser::parse(text), FormatException) << text.toStdString();
}

}  // namespace
}  // namespace kt
