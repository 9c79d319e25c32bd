// Lessons, placements and meetings of the GHC parser.
#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/ghc/ghc_fixture.h"
#include "support/error_message.h"

namespace kt {
namespace {

using test::ghcSchool;

// Frame A: five days of three slots labelled 1 to 3; frame B: one slot. Room R1 exists.
const QString kWeek = [] {
    // Labels count from 1, while the hour of a parsed session counts from 0, so label 3 is
    // expected as hour 2 in the tests below. Entry times go from 8:00 for label 1 to 10:00 for
    // label 3.
    QString tramos;
    for (int day = 0; day < 5; ++day) {
        for (int slot = 1; slot <= 3; ++slot) {
            tramos += QStringLiteral("<tramo><dia>%1</dia><indice>%2</indice><horaEntrada>%3:00</horaEntrada></tramo>")
                          .arg(day)
                          .arg(slot)
                          .arg(7 + slot);
        }
    }
    // Frame B's only slot has the same day and label as the first slot of frame A, so only the
    // frame attribute tells the two apart. R1 is the one room listed here and gets id 1; rooms
    // that a test adds are numbered from 2.
    return QStringLiteral("<marcosDeHorario><marcoHorario id=\"A\">") + tramos
        + QStringLiteral("</marcoHorario><marcoHorario id=\"B\"><tramo><dia>0</dia><indice>1</indice></tramo>"
                         "</marcoHorario></marcosDeHorario><aulas><aula><nombre>R1</nombre></aula></aulas>");
}();

// The content is inserted as markup, not escaped. It goes in with the last arg call, so a marker
// such as %1 inside it would stay as written, whereas one inside the frame would be filled by the
// later calls.
QString placement(const QString& frame, int day, int label, const QString& content)
{
    return QStringLiteral("<tramo marco=\"%1\" dia=\"%2\" indice=\"%3\">%4</tramo>")
        .arg(frame)
        .arg(day)
        .arg(label)
        .arg(content);
}

// The placement names the lesson S1, so only a lesson built with that id can receive it.
QString lessonPlacement(const QString& frame, int day, int label, const QString& room = QStringLiteral("R1"))
{
    return placement(frame, day, label, QStringLiteral("<aula id=\"%1\"><sesion>S1</sesion></aula>").arg(room));
}

// A school of the week, the timetable and the lessons.
Json schoolWith(const QString& horario, const QString& lessons, const QString& more = {})
{
    // The timetable stands before the lessons it refers to, and whatever is passed as more comes
    // after them. Tests that list teachers or courses there also show that the parser does not
    // depend on the order of the lists.
    return ghcSchool(kWeek + QStringLiteral("<horario>") + horario + QStringLiteral("</horario><sesionesLectivas>")
        + lessons + QStringLiteral("</sesionesLectivas>") + more);
}

// Every lesson made here has subject M and group G, so several of them in one school fall under
// the same course and subject.
QString lesson(const QString& id, const QString& children)
{
    return QStringLiteral("<sesion id=\"%1\"><materia>M</materia><grupo>G</grupo>%2</sesion>").arg(id, children);
}

// The defaulted comparison is what lets EXPECT_EQ compare a whole outcome at once.
struct Shape {
    int fixed = 0;
    int unplaced = 0;
    bool operator==(const Shape&) const = default;
};

// How many of the sessions are fixed and how many unplaced.
Shape shapeOf(const Json& sessions)
{
    // Status 0 marks a fixed session. Any other status counts as unplaced; the full records
    // expected further down show 4 for those.
    Shape shape;
    for (const Json& session : sessions)
        (session["status"] == 0 ? shape.fixed : shape.unplaced) += 1;
    return shape;
}

// The reference points into the given school, so the school must be a named object that outlives
// it, not a temporary.
const Json& groupLecture(const Json& school, std::size_t index = 0)
{
    return school["courses"][0]["studentGroups"][0]["groupLectures"][index];
}

// The lesson asks for four sessions a week. Placements use up that number first, and free sessions
// fill what is left. With six placements the count grows to six, so placements are not dropped to
// fit the weekly number.
TEST(GhcLessonsTest, PlacementsGiveFixedSessionsAndTheRestAreFree)
{
    struct Case {
        const char* name;
        QString horario;
        Shape shape;
    };
    // Three different slots of frame A, one short of the weekly four. The last row uses the same
    // three twice, and each repeated placement still makes a session of its own.
    const QString three = lessonPlacement(QStringLiteral("A"), 0, 1) + lessonPlacement(QStringLiteral("A"), 2, 3)
        + lessonPlacement(QStringLiteral("A"), 4, 2);
    const Case cases[] = {
        {"three resolved", three, {3, 1}},
        // An unresolved placement is one of the lesson's four sessions, not a fifth.
        {"one in another frame",
            lessonPlacement(QStringLiteral("A"), 0, 1) + lessonPlacement(QStringLiteral("B"), 0, 1)
                + lessonPlacement(QStringLiteral("A"), 4, 2),
            {2, 2}},
        {"unknown label and day",
            lessonPlacement(QStringLiteral("A"), 0, 7) + lessonPlacement(QStringLiteral("A"), 9, 1), {0, 4}},
        {"none", QString(), {0, 4}},
        {"six placements", three + three, {6, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json school =
            schoolWith(c.horario, lesson(QStringLiteral("S1"), QStringLiteral("<duracionSemanal>4</duracionSemanal>")));
        EXPECT_EQ(shapeOf(school["sessions"]), c.shape);
        const Json& lecture = school["courses"][0]["courseLectures"][0];
        // Fixed and unplaced sessions both count towards the weekly load, so the total is 4 in
        // every row but the last, where it is 6.
        const int sessions = c.shape.fixed + c.shape.unplaced;
        EXPECT_EQ(lecture["sessionsPerWeek"], sessions);
        // The load is spread over the five days of the week with the remainder on the first ones:
        // 4 gives four ones, and 6 gives one day of two and four of one.
        EXPECT_EQ(lecture["distribution"], sessions == 4 ? Json({1, 1, 1, 1}) : Json({2, 1, 1, 1, 1}));
        EXPECT_EQ(groupLecture(school)["sessionIDs"].size(), static_cast<std::size_t>(sessions));
    }
}

// Three placements of a four-hour lesson, each resolved to a different degree: slot and room
// known, slot known but room unknown, and a slot in frame B, which is not taken as a position.
TEST(GhcLessonsTest, SessionsFromPlacementsAndFreeSessions)
{
    const Json school = schoolWith(lessonPlacement(QStringLiteral("A"), 2, 3)
            + lessonPlacement(QStringLiteral("A"), 1, 2, QStringLiteral("Nowhere"))
            + placement(QStringLiteral("B"), 0, 1, QStringLiteral("<aula id=\"R1\"><sesion>S1</sesion></aula>")),
        lesson(QStringLiteral("S1"),
            QStringLiteral(
                "<listaDeAulas><aula>R2</aula><aula>R2</aula></listaDeAulas><duracionSemanal>4</duracionSemanal>")));
    // Day 2, label 3 becomes day 2, hour 2. The unknown room only leaves out roomID and the
    // session stays fixed. The placement in frame B loses its day and hour, both -1, but keeps
    // room 1. The fourth session is the free one that completes the weekly four. The lecture id is
    // 2 because the course lecture already took 1 from the same numbering.
    EXPECT_EQ(school["sessions"],
        Json({{{"id", 1}, {"type", "SimpleLectureSession"}, {"length", 1}, {"lectureID", "2"}, {"day", 2}, {"hour", 2},
                  {"status", 0}, {"roomID", "1"}},
            {{"id", 2}, {"type", "SimpleLectureSession"}, {"length", 1}, {"lectureID", "2"}, {"day", 1}, {"hour", 1},
                {"status", 0}},
            {{"id", 3}, {"type", "SimpleLectureSession"}, {"length", 1}, {"lectureID", "2"}, {"day", -1}, {"hour", -1},
                {"status", 4}, {"roomID", "1"}},
            {{"id", 4}, {"type", "SimpleLectureSession"}, {"day", -1}, {"hour", -1}, {"length", 1}, {"status", 4},
                {"lectureID", "2"}}}));
    // The lecture's rooms come from its list only; an unknown room of a placement makes none.
    EXPECT_EQ(groupLecture(school)["roomIDs"], Json({"2"}));
    EXPECT_EQ(school["rooms"].size(), 2u);
}

// The sources are tried in order: distribucionFija, distribucionPersonalizada,
// distribucionVariable, duracionSemanal, and at last a single session. A source without a usable
// number passes the choice on to the next one. The second row shows that distribucionSemanal is
// found below other elements too, and that it wins over a weekly duration of 9.
TEST(GhcLessonsTest, DistributionsByPrecedence)
{
    struct Case {
        const char* children;
        std::vector<int> distribution;
    };
    // The first two sources give the lengths themselves, the other two a weekly total that is
    // spread over five days: 7 gives 2, 2, 1, 1, 1 and 12 gives 3, 3, 2, 2, 2. A variable total of
    // 2.5 makes three sessions. Numbers directly under distribucionPersonalizada, without a
    // distribucion around them, are ignored. The cap of forty turns 30, 30, 5 into 30, 10, and a
    // total of 1e300 into five days of eight.
    const Case cases[] = {
        {"<distribucionSemanal><distribucionFija><numSesiones>2</numSesiones><numSesiones>1</numSesiones>"
         "<numSesiones>1</numSesiones></distribucionFija></distribucionSemanal>",
            {2, 1, 1}},
        {"<x><y><distribucionSemanal><distribucionFija><numSesiones>3</numSesiones></distribucionFija>"
         "</distribucionSemanal></y></x><duracionSemanal>9</duracionSemanal>",
            {3}},
        {"<distribucionSemanal><distribucionFija><numSesiones>0</numSesiones></distribucionFija>"
         "<distribucionPersonalizada><distribucion><numSesiones>2</numSesiones><numSesiones>x</numSesiones>"
         "<numSesiones>2</numSesiones></distribucion></distribucionPersonalizada></distribucionSemanal>",
            {2, 2}},
        {"<distribucionSemanal><distribucionPersonalizada><distribucion><numSesiones>0</numSesiones>"
         "<numSesiones>1.5</numSesiones></distribucion></distribucionPersonalizada></distribucionSemanal>",
            {1}},
        {"<distribucionSemanal><distribucionPersonalizada><numSesiones>2</numSesiones></distribucionPersonalizada>"
         "<distribucionVariable><numSesiones>7</numSesiones></distribucionVariable></distribucionSemanal>",
            {2, 2, 1, 1, 1}},
        {"<distribucionSemanal><distribucionVariable><numSesiones>2.5</numSesiones></distribucionVariable>"
         "</distribucionSemanal>",
            {1, 1, 1}},
        {"<distribucionSemanal><distribucionVariable><numSesiones>0</numSesiones></distribucionVariable>"
         "</distribucionSemanal><duracionSemanal>3</duracionSemanal>",
            {1, 1, 1}},
        {"<duracionSemanal>12</duracionSemanal>", {3, 3, 2, 2, 2}},
        {"<duracionSemanal>-2</duracionSemanal>", {1}},
        {"", {1}},
        // The lengths are cut where they reach forty slots a week.
        {"<distribucionSemanal><distribucionFija><numSesiones>30</numSesiones><numSesiones>30</numSesiones>"
         "<numSesiones>5</numSesiones></distribucionFija></distribucionSemanal>",
            {30, 10}},
        {"<distribucionSemanal><distribucionFija><numSesiones>99999999999999</numSesiones></distribucionFija>"
         "</distribucionSemanal>",
            {40}},
        {"<duracionSemanal>1e300</duracionSemanal>", {8, 8, 8, 8, 8}},
    };
    for (const Case& c : cases) {
        // An unplaced lesson: its sessions are the whole weekly load, so its course lecture takes
        // the lesson's lengths.
        const Json school = schoolWith(QString(), lesson(QStringLiteral("S1"), QString::fromUtf8(c.children)));
        EXPECT_EQ(school["courses"][0]["courseLectures"][0]["distribution"], Json(c.distribution)) << c.children;
    }
}

// The lengths survive only in the course lecture's distribution. Lengths 2, 1 and 1 add up to four
// slots, and each slot becomes a session of length 1.
TEST(GhcLessonsTest, FixedLengthsMakeSingleSlotSessions)
{
    const Json school = schoolWith(QString(),
        lesson(QStringLiteral("S1"),
            QStringLiteral(
                "<distribucionSemanal><distribucionFija><numSesiones>2</numSesiones><numSesiones>1</numSesiones>"
                "<numSesiones>1</numSesiones></distribucionFija></distribucionSemanal>")));
    const Json& lecture = school["courses"][0]["courseLectures"][0];
    EXPECT_EQ(lecture["distribution"], Json({2, 1, 1}));
    EXPECT_EQ(lecture["sessionsPerWeek"], 4);
    // Also keeps the loop below from passing without a check when there are no sessions.
    ASSERT_EQ(school["sessions"].size(), 4u);
    for (const Json& session : school["sessions"])
        EXPECT_EQ(session["length"], 1);
}

// Text that is no number is skipped, as the x in the distributions above, but a number that is not
// finite ends the whole import. It does not fall through to the next source.
TEST(GhcLessonsTest, NonFiniteWeeklyNumbersAreRefused)
{
    for (const char* children : {"<duracionSemanal>1e400</duracionSemanal>",
             "<distribucionSemanal><distribucionVariable><numSesiones>NaN</numSesiones></distribucionVariable>"
             "</distribucionSemanal>"}) {
        const QString message = test::errorMessageOf<FormatException>(
            [&] { schoolWith(QString(), lesson(QStringLiteral("S1"), QString::fromUtf8(children))); });
        // Only the end is compared, because the message begins with the field and the value, which
        // differ between the two inputs.
        EXPECT_TRUE(message.endsWith(QStringLiteral("is not a finite number."))) << message.toStdString();
    }
}

// Teachers are gathered from profesor, then otrosProfesores, then otrasMateriasProfesores, in
// order of first appearance. Repeated names count once and the empty one is ignored.
TEST(GhcLessonsTest, TeachersAndRoomsOfALesson)
{
    const Json school = schoolWith(QString(),
        QStringLiteral("<sesion><materia>M</materia><grupo>G</grupo><profesor>T1</profesor>"
                       "<otrosProfesores><profesor>T1</profesor><profesor>T2</profesor><profesor></profesor>"
                       "</otrosProfesores><otrasMateriasProfesores><otraMateriaProfesor><materia>X</materia>"
                       "<profesor>T3</profesor></otraMateriaProfesor><otraMateriaProfesor><profesor>T2</profesor>"
                       "</otraMateriaProfesor></otrasMateriasProfesores>"
                       "<listaDeAulas><aula>R1</aula><aula>R9</aula><aula>R1</aula></listaDeAulas></sesion>"),
        QStringLiteral("<profesores><profesor><nombre>T2</nombre></profesor></profesores>"));
    // T2 is listed in the school and so has id 1, although the list follows the lessons. T1 and T3
    // are known from the lesson alone and take 2 and 3. The lesson names them as T1, T2, T3, hence
    // 2, 1, 3.
    EXPECT_EQ(groupLecture(school)["professorIDs"], Json({"2", "1", "3"}));
    EXPECT_EQ(groupLecture(school)["roomIDs"], Json({"1", "2"}));
    EXPECT_EQ(school["professors"][1]["name"], "T1");
    EXPECT_EQ(school["rooms"][1]["name"], "R9");
    // A room known only from a lesson is created with a capacity of zero.
    EXPECT_EQ(school["rooms"][1]["numStudents"], 0);
}

// A subject made only of spaces counts as missing. Skipped lessons leave nothing behind, not even
// the course of the group they name.
TEST(GhcLessonsTest, LessonsWithoutSubjectOrGroupAreSkipped)
{
    const Json school = schoolWith(QString(),
        QStringLiteral("<sesion><materia>M</materia></sesion><sesion><grupo>G</grupo></sesion>"
                       "<sesion><materia> </materia><grupo>G</grupo></sesion>"));
    EXPECT_TRUE(school["courses"].empty());
    EXPECT_TRUE(school["sessions"].empty());
}

// The course lecture takes the largest weekly load of its lessons, not their sum: loads of 3, 5
// and 2 give 5 sessions a week. Each lesson keeps a group lecture of its own, even though subject
// and group are the same.
TEST(GhcLessonsTest, TwoLessonsOfOneSubjectShareTheCourseLecture)
{
    const Json school = schoolWith(QString(),
        lesson(QStringLiteral("S1"), QStringLiteral("<duracionSemanal>3</duracionSemanal>"))
            + lesson(QStringLiteral("S2"), QStringLiteral("<duracionSemanal>5</duracionSemanal>"))
            + lesson(QStringLiteral("S3"), QStringLiteral("<duracionSemanal>2</duracionSemanal>")));
    const Json& lecture = school["courses"][0]["courseLectures"][0];
    EXPECT_EQ(lecture["id"], 1);
    EXPECT_EQ(lecture["groupLectureIDs"], Json({"2", "3", "4"}));
    EXPECT_EQ(lecture["sessionsPerWeek"], 5);
    EXPECT_EQ(lecture["distribution"], Json({1, 1, 1, 1, 1}));
    EXPECT_EQ(school["courses"][0]["studentGroups"][0]["groupLectures"].size(), 3u);
    // Sessions are numbered through the lessons in order. The first lesson has 1 to 3, so the
    // second, with five, has 4 to 8.
    EXPECT_EQ(groupLecture(school, 1),
        Json({{"id", 3}, {"name", "M"}, {"type", "simple"}, {"courseLectureID", "1"}, {"studentGroupID", "1"},
            {"professorIDs", Json::array()}, {"roomIDs", Json::array()}, {"sessionIDs", {"4", "5", "6", "7", "8"}}}));
}

// A meeting gets as many sessions as the larger of its count and its placements: a count of 3 with
// two placements leaves one unplaced, and a count of 1 drops neither of the two. A missing or
// unreadable count stands for one. An explicit zero gives no sessions, but the meeting itself is
// still made.
TEST(GhcLessonsTest, MeetingsTakeTheirPlacementsAndCount)
{
    struct Case {
        const char* name;
        const char* reunion;
        Shape shape;
    };
    const Case cases[] = {
        {"no count, no placements", "<reunion><nombre>Free</nombre></reunion>", {0, 1}},
        {"three with two placements",
            "<reunion><nombre>Claustro</nombre><numeroDeReuniones>3</numeroDeReuniones>"
            "</reunion>",
            {2, 1}},
        {"fewer than placed", "<reunion><nombre>Claustro</nombre><numeroDeReuniones>1</numeroDeReuniones></reunion>",
            {2, 0}},
        {"zero", "<reunion><nombre>Free</nombre><numeroDeReuniones>0</numeroDeReuniones></reunion>", {0, 0}},
        {"unreadable count", "<reunion><nombre>Free</nombre><numeroDeReuniones>dos</numeroDeReuniones></reunion>",
            {0, 1}},
        {"placed by its text", "<reunion><nombre>Equipo</nombre><numeroDeReuniones>2</numeroDeReuniones></reunion>",
            {1, 1}},
    };
    // Placements find their meeting by name. The nombre child decides when there is one, so the
    // stray x changes nothing; without that child the element's own text is the name, as for
    // Equipo. The placement with an empty name goes to no meeting, so Free stays unplaced.
    const QString horario =
        placement(QStringLiteral("A"), 1, 2, QStringLiteral("<reunion><nombre>Claustro</nombre></reunion>"))
        + placement(QStringLiteral("A"), 3, 1, QStringLiteral("<reunion><nombre>Claustro</nombre>x</reunion>"))
        + placement(QStringLiteral("A"), 4, 3, QStringLiteral("<reunion>Equipo</reunion>"))
        + placement(QStringLiteral("A"), 4, 3, QStringLiteral("<reunion><nombre></nombre></reunion>"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json school = schoolWith(horario, QString(),
            QStringLiteral("<reuniones>") + QString::fromUtf8(c.reunion) + QStringLiteral("</reuniones>"));
        ASSERT_EQ(school["meetings"].size(), 1u);
        EXPECT_EQ(shapeOf(school["sessions"]), c.shape);
        EXPECT_EQ(
            school["meetings"][0]["sessionIDs"].size(), static_cast<std::size_t>(c.shape.fixed + c.shape.unplaced));
    }
}

// The third meeting has no name and is dropped, while the two named C remain separate meetings. T1
// is a member twice but is listed once.
TEST(GhcLessonsTest, MeetingRecords)
{
    const Json school = schoolWith(
        placement(QStringLiteral("A"), 1, 2, QStringLiteral("<reunion><nombre>C</nombre></reunion>")),
        lesson(QStringLiteral("S1"), QString()),
        QStringLiteral("<reuniones><reunion><nombre>C</nombre><integrantes><integrante>T1</integrante>"
                       "<integrante>T2</integrante><integrante>T1</integrante></integrantes>"
                       "<plantilla><tramo marco=\"A\" dia=\"0\" indice=\"2\">prohibido</tramo></plantilla></reunion>"
                       "<reunion><nombre>C</nombre></reunion><reunion><nombre></nombre></reunion></reuniones>"));
    ASSERT_EQ(school["meetings"].size(), 2u);
    const Json& meeting = school["meetings"][0];
    EXPECT_EQ(meeting["id"], 1);
    EXPECT_EQ(meeting["name"], "C");
    EXPECT_EQ(meeting["professorIDs"], Json({"1", "2"}));
    EXPECT_EQ(meeting["roomIDs"], Json::array());
    EXPECT_EQ(meeting["roomRequirements"], Json::array());
    // Lesson sessions come first; both meetings of one name take its placement.
    EXPECT_EQ(meeting["sessionIDs"], Json({"2"}));
    EXPECT_EQ(school["meetings"][1]["sessionIDs"], Json({"3"}));
    // The forbidden slot is day 0, label 2. It becomes the second entry of the first day, where 2
    // stands for forbidden and 0 for no wish.
    EXPECT_EQ(meeting["wisher"]["wishes"][0], Json({0, 2, 0}));
    // Session 1 belongs to the lesson, so the meeting's placement is session 2. Day 1, label 2 is
    // stored as day 1, hour 1.
    EXPECT_EQ(school["sessions"][1],
        Json({{"id", 2}, {"type", "MeetingSession"}, {"length", 1}, {"meetingID", "1"}, {"day", 1}, {"hour", 1},
            {"status", 0}}));
}

// Each kind of object has its own numbering, but course lectures and group lectures draw from one
// series. The course lectures X and M take 1 and 2 first, so the two group lectures go on with 3
// and 4.
TEST(GhcLessonsTest, IdsOfEveryKindStartAtOneAndLecturesShareTheirs)
{
    const Json school =
        schoolWith(QString(), lesson(QStringLiteral("S1"), QString()) + lesson(QStringLiteral("S2"), QString()),
            QStringLiteral("<profesores><profesor><nombre>T</nombre></profesor></profesores>"
                           "<cursos><curso><nombre>G</nombre><materiasDelCurso><materia>X</materia></materiasDelCurso>"
                           "</curso></cursos><reuniones><reunion><nombre>R</nombre></reunion></reuniones>"));
    // The time collection is the exception among these: its first id is 0.
    EXPECT_EQ(school["timeCollections"][0]["id"], 0);
    EXPECT_EQ(school["professors"][0]["id"], 1);
    EXPECT_EQ(school["rooms"][0]["id"], 1);
    EXPECT_EQ(school["courses"][0]["id"], 1);
    EXPECT_EQ(school["courses"][0]["studentGroups"][0]["id"], 1);
    EXPECT_EQ(school["meetings"][0]["id"], 1);
    EXPECT_EQ(school["sessions"][0]["id"], 1);
    const Json& course = school["courses"][0];
    EXPECT_EQ(course["courseLectures"][0]["id"], 1);  // X
    EXPECT_EQ(course["courseLectures"][1]["id"], 2);  // M
    EXPECT_EQ(course["studentGroups"][0]["groupLectures"][0]["id"], 3);
    EXPECT_EQ(course["studentGroups"][0]["groupLectures"][1]["id"], 4);
}

// Too many sessions refuse the import, unlike a lesson's weekly lengths, which are cut to forty
// slots without an error. The requested count is also larger than a 32-bit integer can hold, so it
// must not wrap to a small number before it is compared with the cap.
TEST(GhcLessonsTest, SessionsAreCapped)
{
    const QString message = test::errorMessageOf<FormatException>([] {
        schoolWith(QString(), QString(),
            QStringLiteral("<reuniones><reunion><nombre>R</nombre><numeroDeReuniones>99999999999</numeroDeReuniones>"
                           "</reunion></reuniones>"));
    });
    EXPECT_EQ(
        message, QStringLiteral("The file would make more than 100000 sessions; at most that many are imported."));
}

}  // namespace
}  // namespace kt
