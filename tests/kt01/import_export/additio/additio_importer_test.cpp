/*
 * Checks how AdditioImporter turns parsed roster groups into one school document with counts and
 * warnings. A group's name, less its subject, is split into a grade and a section: the grade
 * becomes a course and the section a student group in it. Subjects become lectures at course and
 * section level, with sessions for the sections that take them. The helpers build a school from
 * short group descriptions, and most tests then look into the resulting JSON. Ids are drawn from
 * one running counter, so several expectations depend on the order in which the importer creates
 * its records.
 */
#include "kt01/import_export/additio/additio_importer.h"

#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/imported_document_check.h"
#include "kt01/import_export/json_names.h"
#include "support/console_capture.h"
#include "support/error_message.h"

namespace kt {
namespace {

AdditioGroup group(const char* name, const char* subject, const char* teacher = "", int students = 20)
{
    return {QString::fromUtf8(name), QString::fromUtf8(subject), QString::fromUtf8(teacher), students, false};
}

// Makes a new importer for every call, because a second buildAll on the same one throws
// StateError.
ImporterResult build(const QList<AdditioGroup>& groups)
{
    return AdditioImporter().buildAll(groups, QStringLiteral("School"));
}

using test::namesOf;

// Returns a reference into the given course, so the document must outlive the result. With
// duplicate names the first match wins.
const Json& groupNamed(const Json& course, const char* name)
{
    for (const Json& g : course["studentGroups"]) {
        if (g["name"] == name)
            return g;
    }
    // Static, so that the returned reference stays valid after the call.
    static const Json none;
    ADD_FAILURE() << "no group " << name;
    return none;
}

// The (course, student group) a roster group of the name and subject lands in.
std::pair<std::string, std::string> placeOf(const char* name, const char* subject)
{
    const Json school = build({group(name, subject)}).school;
    // Checked before indexing, since reading element 0 of an empty array through a const reference
    // is undefined. ADD_FAILURE only records the failure, so the early return is needed as well.
    if (school["courses"].size() != 1 || school["courses"][0]["studentGroups"].size() != 1) {
        ADD_FAILURE() << "not one course with one group for " << name;
        return {};
    }
    const Json& course = school["courses"][0];
    // The strings are copied out because the document is local to this function.
    return {course["name"].get<std::string>(), course["studentGroups"][0]["name"].get<std::string>()};
}

TEST(AdditioImporterTest, SubjectIsStrippedFromTheEndOfTheName)
{
    // What is left of the name is then split into grade and section (a name that does not
    // split is both).
    struct Case {
        const char* name;
        const char* subject;
        const char* course;
        const char* group;
    };
    // "4B - Maths" loses "Maths", then the trailing " - ", and "4B" splits into "4" and "B". Case
    // does not matter for the subject, but a separator must stand before it: "4BMaths" stays
    // whole. A name that is nothing but the subject is kept too, as no class name would be left.
    const Case cases[] = {
        {"4B - Maths", "Maths", "4", "B"},
        {"3B - History", "history", "3", "B"},
        {"1 ESO A \u2013 Lengua", "Lengua", "1 ESO", "A"},
        {"2C: Art", "Art", "2", "C"},
        {"5A \u2014 Music", "Music", "5", "A"},
        {"6D Physics", "Physics", "6", "D"},
        // Not at the end: only trailing separators go.
        {"Maths 4B", "Maths", "Maths 4B", "Maths 4B"},
        {"4B -: ", "", "4", "B"},
        {"4BMaths", "Maths", "4BMaths", "4BMaths"},
        {"  7A  ", "", "7", "A"},
        {"Maths", "Maths", "Maths", "Maths"},
        {"", "", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(placeOf(c.name, c.subject), std::make_pair(std::string(c.course), std::string(c.group))) << c.name;
}

TEST(AdditioImporterTest, ClassNamesSplitIntoGradeAndSection)
{
    // The grade names the course and the section the student group; a name that does not split
    // names both.
    struct Case {
        const char* text;
        const char* grade;
        const char* section;
    };
    // A section is short: "B2" and "AB" are split off, "123" is not. A letter may follow a digit
    // directly, as in "4B"; otherwise a space, hyphen, underscore, slash or middle dot divides the
    // two. U+0662 is a digit outside ASCII and does not count as one here, so that name stays
    // whole.
    const Case cases[] = {
        {"1 ESO A", "1 ESO", "A"},
        {"4B", "4", "B"},
        {" 12 c ", "12", "c"},
        {"Year 7-2", "Year 7", "2"},
        {"3 ESO - B2", "3 ESO", "B2"},
        {"2 ESO_b", "2 ESO", "b"},
        {"P5/AB", "P5", "AB"},
        {"Batx\u00b71", "Batx", "1"},
        {"Year 10 123", "Year 10 123", "Year 10 123"},
        {"Choir", "Choir", "Choir"},
        {"4\u0662B", "4\u0662B", "4\u0662B"},
        {"", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(placeOf(c.text, ""), std::make_pair(std::string(c.grade), std::string(c.section))) << c.text;
}

TEST(AdditioImporterTest, GradesCollectSectionsAndOptionalSubjects)
{
    const ImporterResult result = build({group("4A - Maths", "Maths", "Anna Puig", 25),
        group("4B - Maths", "Maths", "anna puig", 22), group("4A - History", "History", "Jordi Camps", 26)});
    const Json& school = result.school;
    ASSERT_EQ(school["courses"].size(), 1U);
    const Json& course = school["courses"][0];
    EXPECT_EQ(course["id"], 2);
    EXPECT_EQ(course["name"], "4");
    EXPECT_EQ(namesOf(course["studentGroups"]), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(namesOf(course["courseLectures"]), (std::vector<std::string>{"Maths", "History"}));
    EXPECT_FALSE(course["courseLectures"][0]["optional"].get<bool>());
    EXPECT_TRUE(course["courseLectures"][1]["optional"].get<bool>());
    // Section B has no History roster but still gets the lecture, switched off and without teacher
    // or session. Every section thus has the same lectures in the order of the course, which is
    // why index 1 is History here.
    const Json& historyOfB = groupNamed(course, "B")["groupLectures"][1];
    EXPECT_EQ(historyOfB["name"], "History");
    EXPECT_FALSE(historyOfB["doOptional"].get<bool>());
    EXPECT_TRUE(historyOfB["professorIDs"].empty());
    EXPECT_TRUE(historyOfB["sessionIDs"].empty());
    // One teacher for both spellings, named as first met.
    EXPECT_EQ(namesOf(school["professors"]), (std::vector<std::string>{"Anna Puig", "Jordi Camps"}));
    // One session for each roster: Maths in A, Maths in B and History in A.
    EXPECT_EQ(school["sessions"].size(), 3U);
    EXPECT_EQ(groupNamed(course, "A")["additional"], "Additio import: 26 students");
    // Section A appears with 25 and 26 students and counts once with the larger number: 26 + 22 =
    // 48.
    EXPECT_EQ(result.count(u"students"), 48);
    EXPECT_EQ(result.warnings,
        (QStringList{QStringLiteral("Additio does not export weekly hours; each subject was created with 1 session(s) "
                                    "per week \u2014 adjust them after import."),
            QStringLiteral("1 subject(s) are taught to only some sections of their grade; imported as optional "
                           "lectures (performed only by the right group). Review them in each group's Options tab."),
            QStringLiteral("Imported classes, subjects and sizes; student names and grades were not imported "
                           "(Kestrune does not store student-level data).")}));
    test::ConsoleCapture console;
    EXPECT_NO_THROW(checkImportedDocumentOpens(
        xml_import::serialize(xml_import::documentEnvelope(school, QStringLiteral("additio-csv")))));
}

TEST(AdditioImporterTest, IdsFollowTheBuildOrder)
{
    // The second group has no teacher and so uses up no id for one. Ids are numbers, while
    // references to them are strings: lecture 7 is referred to as "7".
    const Json school = build({group("4A", "Maths", "Eva"), group("4B", "Maths")}).school;
    const Json& course = school["courses"][0];
    EXPECT_EQ(school["timeCollections"][0]["id"], 1);
    EXPECT_EQ(course["id"], 2);
    // The group's teacher is drawn before the group.
    EXPECT_EQ(school["professors"][0]["id"], 3);
    EXPECT_EQ(course["studentGroups"][0]["id"], 4);
    EXPECT_EQ(course["studentGroups"][0]["tutorProfessorID"], "3");
    EXPECT_EQ(course["studentGroups"][1]["id"], 5);
    EXPECT_TRUE(course["studentGroups"][1]["tutorProfessorID"].is_null());
    EXPECT_EQ(course["courseLectures"][0]["id"], 6);
    // Each group lecture, then its session.
    EXPECT_EQ(course["studentGroups"][0]["groupLectures"][0]["id"], 7);
    EXPECT_EQ(school["sessions"][0]["id"], 8);
    EXPECT_EQ(school["sessions"][0]["lectureID"], "7");
    EXPECT_EQ(course["studentGroups"][1]["groupLectures"][0]["id"], 9);
    EXPECT_EQ(school["sessions"][1]["id"], 10);
    EXPECT_EQ(course["courseLectures"][0]["groupLectureIDs"], Json::array({"7", "9"}));
}

TEST(AdditioImporterTest, OneClassInTwoRostersIsOneGroupWithTheLargerSize)
{
    // Both names come down to "3B", the first after its subject is removed, so the rosters share
    // one section.
    const ImporterResult result = build({group("3B - History", "history", "Eva", 20), group("3B", "Art", "Pau", 24)});
    const Json& course = result.school["courses"][0];
    EXPECT_EQ(course["name"], "3");
    ASSERT_EQ(course["studentGroups"].size(), 1U);
    const Json& section = course["studentGroups"][0];
    EXPECT_EQ(section["name"], "B");
    EXPECT_EQ(section["additional"], "Additio import: 24 students");
    EXPECT_EQ(result.count(u"students"), 24);
    // The section's own teacher is the first one met; every subject keeps its own.
    EXPECT_EQ(section["tutorProfessorID"], "3");
    EXPECT_EQ(section["groupLectures"][0]["professorIDs"], Json::array({"3"}));
    EXPECT_EQ(namesOf(result.school["professors"]), (std::vector<std::string>{"Eva", "Pau"}));
    // Pau is not the tutor and gets an id only when the Art lecture needs a teacher. Ids 1 to 9
    // are taken by the time collection, the course, Eva, the section, two course lectures, two
    // section lectures and the History session.
    EXPECT_EQ(result.school["professors"][1]["id"], 10);
    EXPECT_EQ(section["groupLectures"][1]["professorIDs"], Json::array({"10"}));
}

TEST(AdditioImporterTest, ANameThatDoesNotSplitIsCourseAndGroup)
{
    const Json school = build({group("Choir", "")}).school;
    EXPECT_EQ(namesOf(school["courses"]), (std::vector<std::string>{"Choir"}));
    EXPECT_EQ(namesOf(school["courses"][0]["studentGroups"]), (std::vector<std::string>{"Choir"}));
}

TEST(AdditioImporterTest, RosterWithoutSubjectsHasNoLecturesButThePrivacyNote)
{
    AdditioGroup noHeader = group("5A", "");
    noHeader.headerMissing = true;
    // The group without a header is passed twice, yet its warning appears once. With no subjects,
    // the notes on weekly hours and optional lectures are left out.
    const ImporterResult result = build({noHeader, noHeader, group("5B", "")});
    EXPECT_EQ(result.count(u"lectures"), 0);
    EXPECT_TRUE(result.school["sessions"].empty());
    EXPECT_TRUE(result.school["courses"][0]["courseLectures"].empty());
    EXPECT_EQ(result.warnings,
        (QStringList{QStringLiteral("No Additio metadata/header was recognized in one or more sections; rows were "
                                    "counted as students."),
            QStringLiteral("Imported classes, subjects and sizes; student names and grades were not imported "
                           "(Kestrune does not store student-level data).")}));
}

TEST(AdditioImporterTest, EmptySchoolNameIsReplaced)
{
    EXPECT_EQ(AdditioImporter().buildAll({group("4A", "")}, QString()).school["name"], "Imported (Additio)");
}

TEST(AdditioImporterTest, AnImporterBuildsOnce)
{
    AdditioImporter importer;
    importer.buildAll({group("4A", "")}, QStringLiteral("S"));
    // Checks that the second call fails with a StateError, not how the message is worded.
    EXPECT_NE(test::errorMessageOf<StateError>([&] { importer.buildAll({group("4A", "")}, QStringLiteral("S")); }),
        QStringLiteral("<no error>"));
}

TEST(AdditioImporterTest, RosterAboveTheSessionLimitIsRefused)
{
    QList<AdditioGroup> groups;
    // 317 sections with 316 subjects each make 100172 sessions, just over the limit; 316 by 316
    // would be 99856 and pass it.
    for (int section = 0; section < 317; ++section) {
        for (int subject = 0; subject < 316; ++subject) {
            groups.append(
                {QStringLiteral("S%1").arg(section), QStringLiteral("Subject %1").arg(subject), {}, 1, false});
        }
    }
    EXPECT_EQ(test::errorMessageOf<FormatException>([&] { build(groups); }),
        QStringLiteral("The roster would make 100172 sessions; at most 100000 are imported."));
}

TEST(AdditioImporterTest, GradeAboveTheGroupLectureLimitIsRefused)
{
    // 400 sections of one grade, each with a subject of its own: every section gets all 400.
    QList<AdditioGroup> groups;
    // Two letters give each section its own short name, from "AA" for 0 to "PJ" for 399, so that
    // "G-AA" still splits into grade "G" and section "AA".
    for (int i = 0; i < 400; ++i) {
        const QString letters = QString(QChar(u'A' + i / 26)) + QChar(u'A' + i % 26);
        groups.append({QStringLiteral("G-") + letters, QStringLiteral("Subject %1").arg(i), {}, 1, false});
    }
    // Only 400 sessions would arise, far below their limit. It is the lectures repeated in every
    // section, 400 times 400, that go over.
    EXPECT_EQ(test::errorMessageOf<FormatException>([&] { build(groups); }),
        QStringLiteral("The roster would make 160000 lectures of sections; at most 100000 are imported."));
}

}  // namespace
}  // namespace kt
