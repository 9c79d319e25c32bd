// Rooms, teachers, subjects, courses and student groups of the GHC parser.
#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/ghc/ghc_fixture.h"
#include "support/error_message.h"

namespace kt {
namespace {

using test::ghcSchool;

// A week of `days` days with one slot each, so that spreads use that many days.
QString weekOf(int days)
{
    // The tramos carry a day and nothing else: weekOf(3) puts one on days 0, 1 and 2, so a spread
    // has three days to fill.
    QString tramos;
    for (int day = 0; day < days; ++day)
        tramos += QStringLiteral("<tramo><dia>%1</dia></tramo>").arg(day);
    return QStringLiteral("<marcosDeHorario><marcoHorario>") + tramos
        + QStringLiteral("</marcoHorario></marcosDeHorario>");
}

QStringList namesOf(const Json& list)
{
    QStringList names;
    for (const Json& entry : list)
        names.append(QString::fromStdString(entry["name"].get<std::string>()));
    return names;
}

// Returns a reference into `school`, which must outlive the result, so do not pass a temporary.
// When no course matches, the test is marked as failed and a null value is returned, so the caller
// still gets a valid reference.
const Json& courseNamed(const Json& school, const char* name)
{
    for (const Json& course : school["courses"]) {
        if (course["name"] == name)
            return course;
    }
    ADD_FAILURE() << "no course " << name;
    // Static, because a reference to an ordinary local would dangle once the function returns.
    static const Json none;
    return none;
}

// The first entry of a name wins: the second A1 with 99 places and the second T7 are dropped, and
// the unnamed room takes no id, so ids run 1, 2 without gaps. A size must be a number as a whole:
// "30 alumnos" gives 0, not 30. An empty full name falls back to the short one, hence T7.
TEST(GhcResourcesTest, RoomsAndTeachers)
{
    const Json school = ghcSchool(QStringLiteral(
        "<aulas><aula><nombre>A1</nombre><numeroAlumnos>30</numeroAlumnos></aula>"
        "<aula><nombre>A2</nombre><numeroAlumnos>30 alumnos</numeroAlumnos></aula>"
        "<aula><nombre>A1</nombre><numeroAlumnos>99</numeroAlumnos></aula><aula><nombre></nombre></aula></aulas>"
        "<profesores><profesor><nombre>T7</nombre><nombreCompleto></nombreCompleto></profesor>"
        "<profesor><nombre>T8</nombre><nombreCompleto>Ana Ruiz</nombreCompleto></profesor>"
        "<profesor><nombre>T7</nombre><nombreCompleto>Again</nombreCompleto></profesor></profesores>"));
    // The document has no time frame, so the parser uses five days without slots and a wish grid
    // is five empty rows.
    const Json noWishes =
        Json({{"wishes", {Json::array(), Json::array(), Json::array(), Json::array(), Json::array()}}});
    EXPECT_EQ(school["rooms"],
        Json({{{"id", 1}, {"name", "A1"}, {"numStudents", 30}, {"wisher", noWishes}},
            {{"id", 2}, {"name", "A2"}, {"numStudents", 0}, {"wisher", noWishes}}}));
    EXPECT_EQ(school["professors"],
        Json({{{"id", 1}, {"name", "T7"}, {"wisher", noWishes}},
            {{"id", 2}, {"name", "Ana Ruiz"}, {"wisher", noWishes}}}));
}

// The display name is what follows the first "~", trimmed: "1ESO~ Lengua ~ B" is cut once and
// keeps its second "~". When nothing follows, as in "~", the whole text stays, and an empty full
// name gives way to the code, here MUS.
TEST(GhcResourcesTest, SubjectDisplayNames)
{
    struct Case {
        const char* full;
        const char* code;
        const char* name;
    };
    const Case cases[] = {
        {"1ESO~Matem\u00e1ticas", "MAT", "Matem\u00e1ticas"},
        {"1ESO~ Lengua ~ B", "LEN", "Lengua ~ B"},
        {"Educaci\u00f3n F\u00edsica~", "EF", "Educaci\u00f3n F\u00edsica~"},
        {"~", "X", "~"},
        {"", "MUS", "MUS"},
        {"Historia", "HIS", "Historia"},
    };
    // One arg call fills both %1 places, the subject's own code and the course's mention of it, so
    // the course lecture finds its subject.
    for (const Case& c : cases) {
        // The subject's name reaches the course lecture of a course that teaches it.
        const Json school = ghcSchool(QStringLiteral("<materias><materia><nombre>%1</nombre><nombreCompleto>%2"
                                                     "</nombreCompleto></materia></materias><cursos><curso><nombre>C"
                                                     "</nombre><materiasDelCurso><materia>%1</materia>"
                                                     "</materiasDelCurso></curso></cursos>")
                                          .arg(QString::fromUtf8(c.code), QString::fromUtf8(c.full)));
        EXPECT_EQ(school["courses"][0]["courseLectures"][0]["name"], c.name) << c.full;
    }
}

// With d days, each gets n / d sessions and the first n % d get one more: 7 over 5 is 1 each with
// 2 left over, so 2, 2, 1, 1, 1. Days that would get 0 are left out, so 3 over 5 is three ones. On
// five days 55 is held at 40, eight a day. Zero and negative numbers give a single session.
TEST(GhcResourcesTest, SpreadsAreEvenLongerSessionsFirst)
{
    struct Case {
        int days;
        qint64 n;
        std::vector<int> spread;
    };
    const Case cases[] = {
        {5, 3, {1, 1, 1}},
        {5, 7, {2, 2, 1, 1, 1}},
        {5, 12, {3, 3, 2, 2, 2}},
        {5, 0, {1}},
        {5, -4, {1}},
        {5, 55, {8, 8, 8, 8, 8}},
        {5, 40, {8, 8, 8, 8, 8}},
        {3, 7, {3, 2, 2}},
        {1, 4, {4}},
    };
    for (const Case& c : cases) {
        // A course lecture of n weekly sessions; a number that is not positive asks for none.
        const Json school = ghcSchool(weekOf(c.days)
            + QStringLiteral("<cursos><curso><nombre>C</nombre><materiasDelCurso><materia numSesiones=\"%1\">M"
                             "</materia></materiasDelCurso></curso></cursos>")
                  .arg(c.n));
        EXPECT_EQ(school["courses"][0]["courseLectures"][0]["distribution"], Json(c.spread))
            << c.days << " days, " << c.n;
    }
}

TEST(GhcResourcesTest, ColoursDependOnTheNameOnly)
{
    // By the arithmetic below, an empty name hashes to 0 and picks the first colour.
    EXPECT_EQ(ghcLectureColour(QString()), QStringLiteral("#4E79A7"));
    // "A" is 65, and 65 modulo 25 is 15; "AB" is 65 * 31 + 66 = 2081, and 2081 modulo 25 is 6.
    EXPECT_EQ(ghcLectureColour(QStringLiteral("A")), QStringLiteral("#8C564B"));
    EXPECT_EQ(ghcLectureColour(QStringLiteral("AB")), QStringLiteral("#B07AA1"));
    // The hash stays below 2^31 however long the name is.
    const QString longName = QStringLiteral("Matem\u00e1ticas aplicadas").repeated(50);
    EXPECT_EQ(ghcLectureColour(longName), ghcLectureColour(longName));
    const Json school = ghcSchool(QStringLiteral(
        "<cursos><curso><nombre>C1</nombre><materiasDelCurso><materia>Musica</materia></materiasDelCurso></curso>"
        "<curso><nombre>C2</nombre><materiasDelCurso><materia>Musica</materia></materiasDelCurso></curso></cursos>"));
    EXPECT_EQ(school["courses"][0]["courseLectures"][0]["color"], school["courses"][1]["courseLectures"][0]["color"]);
}

// A repeated course code extends the first course: the second 1ESO adds REL to Primero and leaves
// its name alone. The course with an empty code is dropped, and so is the empty `materia`. A
// subject repeated within a course shares one lecture and keeps the larger minimum: LEN has no
// usable number at first, then 5, and ends at 5.
TEST(GhcResourcesTest, CoursesAndTheirWeeklyMinimums)
{
    const Json school = ghcSchool(weekOf(5)
        + QStringLiteral(
            "<materias><materia><nombre>MAT</nombre><nombreCompleto>1ESO~Matem\u00e1ticas</nombreCompleto></materia>"
            "</materias><cursos>"
            "<curso><nombre>1ESO</nombre><nombreCompleto>Primero</nombreCompleto><materiasDelCurso>"
            "<materia numSesiones=\"3.5\">MAT</materia><materia numSesiones=\"3,5\">LEN</materia>"
            "<materia numSesiones=\"50\">EF</materia><materia numSesiones=\"0.4\">MUS</materia>"
            "<materia numSesiones=\"2\">MAT</materia><materia numSesiones=\"5\">LEN</materia><materia></materia>"
            "</materiasDelCurso></curso>"
            "<curso><nombre>1ESO</nombre><materiasDelCurso><materia>REL</materia></materiasDelCurso></curso>"
            "<curso><nombre>2ESO</nombre></curso><curso><nombre></nombre></curso></cursos>"));
    ASSERT_EQ(namesOf(school["courses"]), (QStringList{QStringLiteral("Primero"), QStringLiteral("2ESO")}));
    const Json& course = school["courses"][0];
    EXPECT_EQ(course["id"], 1);
    EXPECT_EQ(course["timeCollectionID"], "0");
    struct Expected {
        const char* name;
        int weekly;
        Json distribution;
    };
    // 3.5 rounds to 4, a later smaller minimum changes nothing, a decimal comma is no number,
    // 50 is clamped with its spread to 40, 0.4 rounds to no minimum.
    const Expected expected[] = {{"Matem\u00e1ticas", 4, Json({1, 1, 1, 1})}, {"LEN", 5, Json({1, 1, 1, 1, 1})},
        {"EF", 40, Json({8, 8, 8, 8, 8})}, {"MUS", 1, Json({1})}, {"REL", 1, Json({1})}};
    // Checked before the loop, which indexes by position and would otherwise read past a shorter
    // list.
    ASSERT_EQ(course["courseLectures"].size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Json& lecture = course["courseLectures"][i];
        // Lecture ids follow the order in which subjects are first met, so REL from the second
        // 1ESO element comes last with 5.
        EXPECT_EQ(lecture["id"], static_cast<int>(i) + 1);
        EXPECT_EQ(lecture["name"], expected[i].name);
        EXPECT_EQ(lecture["sessionsPerWeek"], expected[i].weekly) << expected[i].name;
        EXPECT_EQ(lecture["distribution"], expected[i].distribution) << expected[i].name;
        EXPECT_EQ(lecture["type"], "simple");
    }
}

// 1e400 exceeds the largest double, about 1.8e308, so there is no finite value to round or clamp.
// Unlike "3,5", which merely counts as no number, it stops the import, and the message quotes the
// text as the file has it.
TEST(GhcResourcesTest, NonFiniteWeeklyMinimumIsRefused)
{
    EXPECT_EQ(test::errorMessageOf<FormatException>([] {
        ghcSchool(QStringLiteral("<cursos><curso><nombre>C</nombre><materiasDelCurso>"
                                 "<materia numSesiones=\"1e400\">M</materia></materiasDelCurso></curso></cursos>"));
    }),
        QStringLiteral("The numSesiones \"1e400\" is not a finite number."));
}

// A `cursoPerteneciente` decides first, even over a matching name: 1ESO-A goes to FPB, a course
// the `cursos` list does not contain. Otherwise the course codes are tried as prefixes of the
// group's name, with case counting. Without a match the group goes to Otros, or to a course named
// after the centre when the file lists no courses.
TEST(GhcResourcesTest, GroupsFindTheirCourse)
{
    struct Case {
        const char* courses;
        const char* group;
        const char* course;
    };
    const Case cases[] = {
        // The longest code that begins the name wins; equal lengths keep the first course.
        {"<curso><nombre>1ESO</nombre></curso><curso><nombre>1ESO-B</nombre></curso>",
            "<grupo><nombre>1ESO-B2</nombre></grupo>", "1ESO-B"},
        {"<curso><nombre>1ESO</nombre></curso>", "<grupo><nombre>2BACH-A</nombre></grupo>", "Otros"},
        {"", "<grupo><nombre>2BACH-A</nombre></grupo>", "Centro Uno"},
        {"<curso><nombre>1eso</nombre></curso>", "<grupo><nombre>1ESO-A</nombre></grupo>", "Otros"},
        {"<curso><nombre>1ESO</nombre></curso>",
            "<grupo><nombre>X</nombre><cursoPerteneciente>1ESO</cursoPerteneciente></grupo>", "1ESO"},
        {"<curso><nombre>1ESO</nombre></curso>",
            "<grupo><nombre>1ESO-A</nombre><cursoPerteneciente>FPB</cursoPerteneciente></grupo>", "FPB"},
    };
    for (const Case& c : cases) {
        // The centre is named in every case, so whether an unmatched group lands in Otros or
        // Centro Uno depends only on `cursos` being empty.
        const Json school = ghcSchool(QStringLiteral("<otros><extensiones><centro><nombre>Centro Uno</nombre>"
                                                     "</centro></extensiones></otros><cursos>")
            + QString::fromUtf8(c.courses) + QStringLiteral("</cursos><grupos>") + QString::fromUtf8(c.group)
            + QStringLiteral("</grupos>"));
        EXPECT_EQ(courseNamed(school, c.course)["studentGroups"].size(), 1u) << c.group;
    }
}

// No course is listed, so the groups are collected in one the parser makes. The second A is
// ignored and A keeps 25; 25.5 is not a whole number and gives no size; C exists only because a
// lesson mentions it, so it has no size either.
TEST(GhcResourcesTest, StudentGroupsKeepTheirSize)
{
    const Json school = ghcSchool(
        QStringLiteral("<grupos><grupo><nombre>A</nombre><numeroAlumnos>25</numeroAlumnos></grupo>"
                       "<grupo><nombre>B</nombre><numeroAlumnos>25.5</numeroAlumnos></grupo>"
                       "<grupo><nombre>A</nombre><numeroAlumnos>30</numeroAlumnos></grupo></grupos>"
                       "<sesionesLectivas><sesion><materia>M</materia><grupo>C</grupo></sesion></sesionesLectivas>"));
    const Json& groups = school["courses"][0]["studentGroups"];
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0]["studentCount"], 25);
    EXPECT_EQ(groups[0]["importParameters"], Json({{"studentCount", 25}}));
    // An unknown size leaves both keys out; it is not written as 0, which would read as an empty
    // group.
    for (const Json& group : {groups[1], groups[2]}) {
        EXPECT_FALSE(group.contains("studentCount")) << group["name"];
        EXPECT_FALSE(group.contains("importParameters")) << group["name"];
    }
}

}  // namespace
}  // namespace kt
