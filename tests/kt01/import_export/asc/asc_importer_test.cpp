/*
 * Builds small aSc timetables from XML text, runs them through AscXmlParser and then AscImporter,
 * and compares the resulting school JSON, warnings and counts with literal values. Tests that need
 * only a few elements pass a fragment to importAsc, or to importWithBasics, which puts a fixed set
 * of periods, subjects, teachers and a room in front of it. The golden test starts from fixture
 * files instead. Many expected ids depend on the order in which the importer hands out numbers, so
 * a change to that order or to the fixed set shows up in several tests at once. Some tests also
 * serialize the school and check that the application can open it.
 */
#include "kt01/import_export/asc/asc_importer.h"

#include <QFile>

#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/asc/asc_xml_parser.h"
#include "kt01/import_export/imported_document_check.h"
#include "kt01/import_export/json_names.h"
#include "support/console_capture.h"
#include "support/error_message.h"

namespace kt {
namespace {

// Goes through readInputFile, so the bytes come back undecoded; the golden test decodes them as
// UTF-8 itself and does not touch the encoding detection of the converter service.
QByteArray fixtureBytes(const QString& name)
{
    return xml_import::readInputFile(QStringLiteral(KT_TEST_FIXTURES "/import/asc/") + name);
}

// Wraps `inner` in a versioned root element. The text is pasted in unescaped, so it must already
// be well-formed XML. An error from either the parser or the importer passes through to the
// caller, which the refusal test relies on.
ImporterResult importAsc(const QString& inner)
{
    const AscTimetable timetable = AscXmlParser::parse(
        QStringLiteral("<timetable ascttversion=\"2012\">") + inner + QStringLiteral("</timetable>"));
    return AscImporter().build(timetable, QStringLiteral("School"));
}

// Two periods, subjects Maths (m) and Art (a), teachers t1 and t2, classroom r1, and `inner`.
ImporterResult importWithBasics(const QString& inner)
{
    // Later expectations depend on these elements: two periods in the default week of five days
    // give the ten slots the cap case expects, t2 receives id 3 and r1 id 4. Adding a period,
    // teacher or classroom here shifts those numbers.
    return importAsc(QStringLiteral("<period period=\"1\" starttime=\"8:00\" endtime=\"9:00\"/>"
                                    "<period period=\"2\" starttime=\"9:00\" endtime=\"10:00\"/>"
                                    "<subject id=\"m\" name=\"Maths\"/><subject id=\"a\" name=\"Art\"/>"
                                    "<teacher id=\"t1\" name=\"One\"/><teacher id=\"t2\" name=\"Two\"/>"
                                    "<classroom id=\"r1\" name=\"Lab\"/>")
        + inner);
}

// The sessions of the school in list order, as (day, hour, length, status).
std::vector<std::array<int, 4>> sessionsOf(const Json& school)
{
    // Unplaced sessions carry day -1, hour -1 and status 4, while placed ones have status 0 and
    // zero-based day and hour. Comparing the vectors therefore also pins the order in which
    // sessions are written.
    std::vector<std::array<int, 4>> sessions;
    for (const Json& s : school["sessions"])
        sessions.push_back({s["day"].get<int>(), s["hour"].get<int>(), s["length"].get<int>(), s["status"].get<int>()});
    return sessions;
}

// The order here is the order of the literal array in the golden test, so both must change
// together.
std::array<qint64, 8> countsOf(const ImporterResult& r)
{
    return {r.count(u"teachers"), r.count(u"rooms"), r.count(u"grades"), r.count(u"classes"), r.count(u"lectures"),
        r.count(u"optional"), r.count(u"placed"), r.count(u"unplaced")};
}

using test::namesOf;

// Compares the whole school, ids and references included, so creating objects in a different order
// fails here even when the content is otherwise equal.
TEST(AscImporterTest, GoldenDocumentSpellsOutTheIdSequence)
{
    const AscTimetable timetable = AscXmlParser::parse(QString::fromUtf8(fixtureBytes("golden.xml")));
    const ImporterResult result = AscImporter().build(timetable, QStringLiteral("golden"));
    const Json expected = Json::parse(fixtureBytes("golden.json").toStdString());
    EXPECT_EQ(result.school, expected) << result.school.dump(2);
    // The full list is compared, so the order of the warnings and the absence of further ones
    // count too.
    EXPECT_EQ(result.warnings,
        QStringList({"Some lessons had fractional periods/week; rounded to whole sessions.",
            "1 subject(s) are taught to only some classes of their grade; imported as optional lectures."}));
    // Two teachers, two rooms, one grade, two classes, two lectures of which one is optional, then
    // three placed and four unplaced sessions, seven in total.
    EXPECT_EQ(countsOf(result), (std::array<qint64, 8>{2, 2, 1, 2, 2, 1, 3, 4}));
    // The class that does not take the optional subject has a lecture without sessions, which
    // the reader logs about.
    test::ConsoleCapture console;
    EXPECT_NO_THROW(checkImportedDocumentOpens(xml_import::serialize(xml_import::documentEnvelope(result.school, {}))));
}

// Class names that differ only in case are one class, although their ids "b" and "B" stay
// distinct. The first spelling, "10b", is kept. A name without leading digits is a grade of its
// own.
TEST(AscImporterTest, GradesFromLeadingDigitsAndSectionsFoldedByCase)
{
    const ImporterResult result = importWithBasics(QStringLiteral(
        "<class id=\"k\" name=\"Kindergarten\"/><class id=\"a\" name=\"10A\"/><class id=\"b\" name=\"10b\"/>"
        "<class id=\"B\" name=\"10B\"/><class id=\"u\" name=\"11U\"/>"
        "<lesson id=\"l1\" subjectid=\"m\" classids=\"a,b\"/><lesson id=\"l2\" subjectid=\"m\" classids=\"B,k\"/>"));
    const Json& courses = result.school["courses"];
    // Class 11U has no lesson, so there is no grade 11.
    EXPECT_EQ(namesOf(courses), (std::vector<std::string>{"10", "Kindergarten"}));
    EXPECT_EQ(namesOf(courses[0]["studentGroups"]), (std::vector<std::string>{"10A", "10b"}));
    EXPECT_EQ(namesOf(courses[1]["studentGroups"]), (std::vector<std::string>{"Kindergarten"}));
    EXPECT_EQ(result.count(u"grades"), 2);
    // 10A, 10b together with 10B, and Kindergarten make three; 11U is not counted.
    EXPECT_EQ(result.count(u"classes"), 3);
    // Every teacher and classroom is imported, used or not; the unused subject is not.
    EXPECT_EQ(result.school["professors"].size(), 2u);
    EXPECT_EQ(result.school["rooms"].size(), 1u);
    EXPECT_EQ(namesOf(courses[0]["courseLectures"]), (std::vector<std::string>{"Maths"}));
}

// Grade 7 has two classes. Both take Maths but only 7B takes Art, so Art becomes optional, and 7A
// still gets an Art entry that is marked as not taken.
TEST(AscImporterTest, SubjectOfSomeClassesIsAnOptionalLecture)
{
    const ImporterResult result = importWithBasics(QStringLiteral(
        "<class id=\"a\" name=\"7A\" teacherid=\"t2\"/><class id=\"b\" name=\"7B\"/>"
        "<lesson id=\"l1\" subjectid=\"m\" classids=\"a,b\" teacherids=\"t1\"/>"
        "<lesson id=\"l2\" subjectid=\"a\" classids=\"b\" teacherids=\"t2,nobody\" periodsperweek=\"2\"/>"
        "<card lessonid=\"l2\" period=\"1\" days=\"10000\"/>"));
    EXPECT_EQ(result.count(u"optional"), 1);
    // Lectures are counted per grade, not per class: two subjects give 2, although two classes
    // hold four entries between them.
    EXPECT_EQ(result.count(u"lectures"), 2);
    EXPECT_EQ(result.warnings,
        QStringList({"1 subject(s) are taught to only some classes of their grade; imported as optional lectures."}));
    const Json& course = result.school["courses"][0];
    const Json& art = course["courseLectures"][1];
    EXPECT_TRUE(art["optional"].get<bool>());
    EXPECT_FALSE(course["courseLectures"][0]["optional"].get<bool>());
    EXPECT_EQ(art["sessionsPerWeek"], 2);
    const Json& groupA = course["studentGroups"][0];
    const Json& groupB = course["studentGroups"][1];
    // Teacher t2 has id 3. References are written as strings, while the objects' own ids are
    // numbers.
    EXPECT_EQ(groupA["tutorProfessorID"], "3");
    EXPECT_EQ(groupA["professorIDs"], Json::array({"3"}));
    EXPECT_TRUE(groupB["tutorProfessorID"].is_null());
    // Index 1 is Art in both classes, because a class lists its lectures in the same order as the
    // grade does, including those it does not take.
    const Json& notTaking = groupA["groupLectures"][1];
    const Json& taking = groupB["groupLectures"][1];
    EXPECT_FALSE(notTaking["doOptional"].get<bool>());
    EXPECT_EQ(notTaking["professorIDs"], Json::array());
    EXPECT_EQ(notTaking["sessionIDs"], Json::array());
    EXPECT_TRUE(taking["doOptional"].get<bool>());
    // The id "nobody" matches no teacher and is dropped, leaving t2 alone.
    EXPECT_EQ(taking["professorIDs"], Json::array({"3"}));
    // One session comes from the card and one free session fills up the two periods a week.
    EXPECT_EQ(taking["sessionIDs"].size(), 2u);
    // dump() turns the numeric ids into the string form used for references.
    EXPECT_EQ(art["groupLectureIDs"], Json::array({notTaking["id"].dump(), taking["id"].dump()}));
}

TEST(AscImporterTest, CardsBecomeFixedSessionsToppedUpWithFreeOnes)
{
    struct Case {
        const char* name;
        QString lessons;
        std::vector<std::array<int, 4>> sessions;  // day, hour, length, status
        QStringList warnings;
    };
    const QString classes = QStringLiteral("<class id=\"c\" name=\"1A\"/>");
    // Day masks read from the left, so "00100" is day 2, and period 1 is hour 0. Three periods
    // with two cards leave one free session. For two lessons of one subject the larger number
    // counts: max(2, 1) = 2, and their cards share day 1, hour 0, so one placed and one free
    // session result. With double periods, one card of length 2 is followed by 3 - 1 = 2 single
    // sessions. Cards that cannot be placed still become unplaced sessions of their card length,
    // even beyond the weekly number.
    const Case cases[] = {
        {"two cards of three periods",
            QStringLiteral("<lesson id=\"l\" subjectid=\"m\" classids=\"c\" periodsperweek=\"3\"/>"
                           "<card lessonid=\"l\" period=\"1\" days=\"10000\" classroomids=\"x,r1\"/>"
                           "<card lessonid=\"l\" period=\"2\" days=\"00100\"/>"),
            {{0, 0, 1, 0}, {2, 1, 1, 0}, {-1, -1, 1, 4}}, {}},
        {"2.5 a week", QStringLiteral("<lesson id=\"l\" subjectid=\"m\" classids=\"c\" periodsperweek=\"2.5\"/>"),
            {{-1, -1, 1, 4}, {-1, -1, 1, 4}, {-1, -1, 1, 4}},
            {"Some lessons had fractional periods/week; rounded to whole sessions."}},
        {"0.4 a week", QStringLiteral("<lesson id=\"l\" subjectid=\"m\" classids=\"c\" periodsperweek=\"0.4\"/>"),
            {{-1, -1, 1, 4}}, {"Some lessons had fractional periods/week; rounded to whole sessions."}},
        {"two lessons of one subject: max, not sum; one slot once",
            QStringLiteral("<lesson id=\"l\" subjectid=\"m\" classids=\"c\" periodsperweek=\"2\"/>"
                           "<lesson id=\"k\" subjectid=\"m\" classids=\"c\" periodsperweek=\"1\"/>"
                           "<card lessonid=\"l\" period=\"1\" days=\"01000\"/>"
                           "<card lessonid=\"k\" period=\"1\" days=\"01000\"/>"),
            {{1, 0, 1, 0}, {-1, -1, 1, 4}}, {}},
        {"double periods and single fillers",
            QStringLiteral("<lesson id=\"l\" subjectid=\"m\" classids=\"c\" periodspercard=\"2\" periodsperweek=\"3\"/>"
                           "<card lessonid=\"l\" period=\"1\" days=\"00010\"/>"),
            {{3, 0, 2, 0}, {-1, -1, 1, 4}, {-1, -1, 1, 4}}, {}},
        {"unknown period number minus one is the slot",
            QStringLiteral("<lesson id=\"l\" subjectid=\"m\" classids=\"c\"/>"
                           "<card lessonid=\"l\" period=\"2\" days=\"00001\"/><card lessonid=\"l\" period=\"0\" "
                           "days=\"00001\"/>"),
            {{4, 1, 1, 0}, {-1, -1, 1, 4}}, {"Some cards lay outside the time grid and were imported unplaced."}},
        {"card without a day and a run past the day's end",
            QStringLiteral(
                "<lesson id=\"l\" subjectid=\"m\" classids=\"c\" periodspercard=\"2\" periodsperweek=\"1\"/>"
                "<card lessonid=\"l\" period=\"1\" days=\"00000\"/><card lessonid=\"l\" period=\"2\" days=\"1\"/>"
                "<daysdef days=\"11111\"/><card lessonid=\"l\" period=\"1\" days=\"000000001\"/>"),
            {{-1, -1, 2, 4}, {-1, -1, 2, 4}, {-1, -1, 2, 4}},
            {"Some cards lay outside the time grid and were imported unplaced."}},
        {"a billion periods a week is capped at the week's slots",
            QStringLiteral("<lesson id=\"l\" subjectid=\"m\" classids=\"c\" periodsperweek=\"1e9\"/>"),
            std::vector<std::array<int, 4>>(10, {-1, -1, 1, 4}),
            {"Some lessons had more periods per week than the week has slots; capped."}},
    };
    for (const Case& c : cases) {
        const ImporterResult result = importWithBasics(classes + c.lessons);
        EXPECT_EQ(sessionsOf(result.school), c.sessions) << c.name;
        EXPECT_EQ(result.warnings, c.warnings) << c.name;
        // Derived from the expected sessions, so the reported counts are checked against the list
        // without a second set of literals.
        int placed = 0;
        for (const auto& session : c.sessions)
            placed += session[3] == 0 ? 1 : 0;
        EXPECT_EQ(result.count(u"placed"), placed) << c.name;
        EXPECT_EQ(result.count(u"unplaced"), static_cast<int>(c.sessions.size()) - placed) << c.name;
        EXPECT_NO_THROW(
            checkImportedDocumentOpens(xml_import::serialize(xml_import::documentEnvelope(result.school, {}))))
            << c.name;
    }
}

TEST(AscImporterTest, RoomOfASessionIsTheCardsFirstKnownClassroom)
{
    const ImporterResult result =
        importWithBasics(QStringLiteral("<class id=\"c\" name=\"1A\"/><lesson id=\"l\" subjectid=\"m\" classids=\"c\"/>"
                                        "<card lessonid=\"l\" period=\"1\" days=\"1\" classroomids=\"x,r1\"/>"));
    // The unknown id "x" is passed over instead of leaving the session without a room; r1 has id
    // 4.
    EXPECT_EQ(result.school["sessions"][0]["roomID"], "4");
    EXPECT_EQ(result.school["rooms"][0]["id"], 4);
}

// Lessons l1 and l2 share one warning, and so do l3 and l4. Where groupids is given, classids is
// not used: l4 names an unknown group and is skipped despite its valid class, and the class
// "other" of l5 appears nowhere.
TEST(AscImporterTest, LessonsWithoutSubjectOrClassAreSkippedWithAWarning)
{
    const ImporterResult result = importWithBasics(QStringLiteral(
        "<class id=\"c\" name=\"1A\"/><group id=\"g\" classid=\"c\"/><group id=\"h\" classid=\"gone\"/>"
        "<lesson id=\"l1\" subjectid=\"nope\" classids=\"c\"/><lesson id=\"l2\" subjectid=\"\" classids=\"c\"/>"
        "<lesson id=\"l3\" subjectid=\"m\"/><lesson id=\"l4\" subjectid=\"m\" groupids=\"zz\" classids=\"c\"/>"
        "<lesson id=\"l5\" subjectid=\"a\" groupids=\"g,h,g\" classids=\"other\"/>"));
    EXPECT_EQ(result.warnings,
        QStringList({"Some lessons referenced an unknown subject and were skipped.",
            "Some lessons had no class/group attached and were skipped (e.g. supervisions)."}));
    // Groups collapse into their class; a group of an unknown class stands for the class id.
    const Json& courses = result.school["courses"];
    // Class 1A gives grade 1. The unknown class "gone" is named by its id, which has no leading
    // digits and so becomes the grade name.
    EXPECT_EQ(namesOf(courses), (std::vector<std::string>{"1", "gone"}));
    EXPECT_EQ(namesOf(courses[0]["courseLectures"]), (std::vector<std::string>{"Art"}));
}

TEST(AscImporterTest, TimeCollectionFollowsThePeriods)
{
    // Reads the intervals of day 0 only.
    const auto slotsOf = [](const ImporterResult& result) {
        std::vector<std::pair<int, int>> times;
        for (const Json& interval : result.school["timeCollections"][0]["intervals"][0])
            times.emplace_back(interval["startMinutes"].get<int>(), interval["durationMinutes"].get<int>());
        return times;
    };
    // Without periods the day gets a single slot at 8:00 (480 minutes) lasting an hour.
    EXPECT_EQ(slotsOf(importAsc({})), (std::vector<std::pair<int, int>>{{480, 60}}));
    const ImporterResult timed = importAsc(QStringLiteral(
        "<daysdef days=\"11\"/><period period=\"1\" starttime=\"7:30\"/><period period=\"2\"/>"
        "<period period=\"3\" starttime=\"10:00\" endtime=\"9:00\"/><period period=\"4\" starttime=\"11:00\" "
        "endtime=\"11:45\"/>"));
    // 7:30 is minute 450, and the missing end gives 60 minutes. Period 2 has no times and starts
    // where the first ends, at 510. Period 3 ends before it starts, so it also falls back to 60
    // minutes. Period 4 keeps its own 45.
    EXPECT_EQ(slotsOf(timed), (std::vector<std::pair<int, int>>{{450, 60}, {510, 60}, {600, 60}, {660, 45}}));
    const Json& collection = timed.school["timeCollections"][0];
    EXPECT_EQ(collection["days"], 2);
    EXPECT_EQ(collection["slotsPerDay"], Json::array({4, 4}));
    EXPECT_EQ(collection["intervals"][1][0]["day"], 1);
    EXPECT_EQ(collection["slotTypes"], Json::array({Json::array({0, 0, 0, 0}), Json::array({0, 0, 0, 0})}));
    EXPECT_EQ(timed.school["workingDays"], 2);
}

TEST(AscImporterTest, NamesFallBackToTheId)
{
    const ImporterResult result = importAsc(
        QStringLiteral("<teacher id=\"t\" firstname=\"Xa\" lastname=\"Yb\" email=\"xa@yb\"/><teacher id=\"u\"/>"
                       "<classroom id=\"r\" capacity=\"31\"/><classroom id=\"s\" name=\"Gym\"/>"));
    const Json& professors = result.school["professors"];
    // The first teacher has no name attribute, so first and last name are joined. The second has
    // neither and is named after its id, 3; the numbering continues into the rooms, hence "Room
    // 4".
    EXPECT_EQ(namesOf(professors), (std::vector<std::string>{"Xa Yb", "Teacher 3"}));
    EXPECT_EQ(professors[0]["email"], "xa@yb");
    // A missing email leaves the key out instead of writing an empty string.
    EXPECT_FALSE(professors[1].contains("email"));
    const Json& rooms = result.school["rooms"];
    EXPECT_EQ(namesOf(rooms), (std::vector<std::string>{"Room 4", "Gym"}));
    EXPECT_EQ(rooms[0]["numStudents"], 31);
    EXPECT_EQ(rooms[1]["numStudents"], 0);
    EXPECT_EQ(rooms[0]["wisher"]["wishes"].size(), 5u);
}

TEST(AscImporterTest, RefusesValuesThatCannotSizeASchool)
{
    QString periods;
    // Uses the largest number of periods the parser accepts, so that the refusal comes from the
    // size of the school and not from the period limit.
    for (int i = 1; i <= AscXmlParser::kMaxPeriods; ++i)
        periods += QStringLiteral("<period period=\"%1\"/>").arg(i);
    QString classes;
    QString lessons;
    // Each lesson is first capped at the slots of the week. With 31 days of 96 periods that is
    // 2976 sessions, so 34 classes reach 101184, while 33 would stay below the limit at 98208.
    for (int i = 0; i < 34; ++i) {
        classes += QStringLiteral("<class id=\"c%1\" name=\"%1A\"/>").arg(i);
        lessons += QStringLiteral("<lesson subjectid=\"m\" classids=\"c%1\" periodsperweek=\"1e9\"/>").arg(i);
    }
    // One grade of 400 classes that take 300 subjects between them: 120,000 lectures of classes.
    QString wideGrade;
    // The names "9-0" to "9-399" share the leading digit and so fall into one grade. Each class
    // gets an entry for each of the 300 subjects taught in the grade, taken or not, hence 400 *
    // 300 = 120000. The subjects s300 to s399 are not taught and add nothing.
    for (int i = 0; i < 400; ++i) {
        wideGrade += QStringLiteral("<subject id=\"s%1\" name=\"S%1\"/><class id=\"c%1\" name=\"9-%1\"/>"
                                    "<lesson subjectid=\"s%2\" classids=\"c%1\"/>")
                         .arg(i)
                         .arg(i % 300);
    }
    // 1700 teachers * 31 days * 96 periods = 5059200 wish cells, just over the limit. The expected
    // message thus depends on kMaxPeriods being 96.
    QString teachers;
    for (int i = 0; i < 1700; ++i)
        teachers += QStringLiteral("<teacher id=\"t%1\"/>").arg(i);
    struct Case {
        QString inner;
        const char* message;
    };
    // The length of the days mask sets the size of the week, so 31 zeros still mean 31 days. NaN
    // and -inf are refused, whereas a huge finite number such as 1e9 is only capped.
    const Case cases[] = {
        {wideGrade, "The file would make 120000 lectures of classes; at most 100000 are imported."},
        {QStringLiteral("<daysdef days=\"%1\"/>").arg(QString(31, u'0')) + periods + teachers,
            "The file holds too many teachers and classrooms for one school (5059200 wish cells; at most 5000000)."},
        {QStringLiteral("<subject id=\"m\"/><class id=\"c\"/><lesson subjectid=\"m\" classids=\"c\" "
                        "periodsperweek=\"NaN\"/>"),
            "A lesson has a number of periods per week that is not a number (nan)."},
        {QStringLiteral("<subject id=\"m\"/><class id=\"c\"/><lesson subjectid=\"m\" classids=\"c\" "
                        "periodsperweek=\"-inf\"/>"),
            "A lesson has a number of periods per week that is not a number (-inf)."},
        {QStringLiteral("<daysdef days=\"%1\"/><subject id=\"m\"/>").arg(QString(31, u'0')) + periods + classes
                + lessons,
            "The file would make more than 100000 sessions; at most that many are imported."},
    };
    // The whole message is compared, including the computed numbers, and the exception must be a
    // FormatException.
    for (const Case& c : cases)
        EXPECT_EQ(test::errorMessageOf<FormatException>([&] { importAsc(c.inner); }), QString::fromUtf8(c.message));
}

}  // namespace
}  // namespace kt
