/*
 * Feeds small XML texts through the converter's prepare() step and checks the school JSON that
 * results, without files or drawn ids. The helpers build up the input: session() and synced() make
 * sessions, meetingWith() and courseWithGroups() place them, and parse() adds the root element.
 * The tests then cover names, time collections, size limits, rooms and meetings, session
 * numbering, synchronised sessions, wish grids, and the way group lectures combine a group's
 * choices with those of the course. Many of them fix what happens to missing, repeated or
 * unreadable values, since the import replaces most of these instead of failing.
 */
#include "kt01/import_export/brevant/brevant_school_mapper.h"

#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/brevant/brevant_converter_service.h"
#include "support/error_message.h"

namespace kt {
namespace {

// The school the conversion prepares from a file that is the text, written as UTF-8 and
// declared so.
BrevantSchool prepareText(const QString& text)
{
    // The declaration is needed because text that does not declare UTF-8 is read as Latin-1, which
    // would split each accented letter of a test into two characters.
    return BrevantConverterService::prepare(
        QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + text.toUtf8());
}

Json parse(const QString& body)
{
    return prepareText(QStringLiteral("<horario>") + body + QStringLiteral("</horario>")).school;
}

QString nameOf(const QString& fileName)
{
    // The text travels through a room's name, one of the places where escapes are replaced, so
    // this exercises reading and replacement together.
    return fromUtf8(
        parse(QStringLiteral("<room id=\"1\"><name>") + fileName + QStringLiteral("</name></room>"))["rooms"][0]["name"]
            .get<std::string>());
}

// The sessions of a school as "id:type:day:hour:status".
QStringList sessionSummary(const Json& school)
{
    // Ids, days and hours are read as numbers, so a value written as text would throw here. A day
    // or hour that the file leaves out shows as -1.
    QStringList summary;
    for (const Json& s : school["sessions"]) {
        summary.append(QStringLiteral("%1:%2:%3:%4:%5")
                           .arg(s["id"].get<qint64>())
                           .arg(fromUtf8(s["type"].get<std::string>()))
                           .arg(s["day"].get<qint64>())
                           .arg(s["hour"].get<qint64>())
                           .arg(s["status"].get<qint64>()));
    }
    return summary;
}

QString session(const QString& id, const QString& inner = QString())
{
    // Passing both values in one arg() call substitutes them in a single pass, so a percent sign
    // in the inner text is not taken for a placeholder.
    return QStringLiteral("<session id=\"%1\">%2</session>").arg(id, inner);
}

QString meetingWith(const QString& sessions)
{
    // The meeting's id of 9 is what makes its sessions meeting sessions that name it; a meeting
    // without an id yields plain sessions.
    return QStringLiteral("<meeting id=\"9\"><name>M</name>") + sessions + QStringLiteral("</meeting>");
}

TEST(BrevantSchoolMapperTest, NameTableHasItsEntriesInReplacementOrder)
{
    // Position matters because the replacements run in table order over the same text. "amp" at
    // index 45 follows the accented letters, so an ampersand it produces can complete only an
    // escape that comes later in the table.
    const auto& table = brevantNameEscapes();
    ASSERT_EQ(table.size(), 84u);
    EXPECT_EQ(table.front(), std::make_pair(QStringLiteral("apostroph"), QStringLiteral("'")));
    EXPECT_EQ(table[1], std::make_pair(QStringLiteral("aacute"), QStringLiteral("\u00E1")));
    EXPECT_EQ(table[20], std::make_pair(QStringLiteral("ucirc"), QStringLiteral("\u00FB")));
    EXPECT_EQ(table[21], std::make_pair(QStringLiteral("Aacute"), QStringLiteral("\u00C1")));
    EXPECT_EQ(table[40], std::make_pair(QStringLiteral("Ucirc"), QStringLiteral("\u00DB")));
    EXPECT_EQ(table[45], std::make_pair(QStringLiteral("amp"), QStringLiteral("&")));
    EXPECT_EQ(table[62], std::make_pair(QStringLiteral("deg"), QStringLiteral("\u00B0")));
    EXPECT_EQ(table.back(), std::make_pair(QStringLiteral("AElig"), QStringLiteral("\u00C6")));
}

TEST(BrevantSchoolMapperTest, NamesAreDenormalisedAfterTheFileIsReadLiterally)
{
    // An escape starts with '&' or '_' and needs its semicolon, so "_eacute" stays as it is. Names
    // outside the table, such as "apos" and numeric references, also stay; the table's own word is
    // "apostroph". A bare ampersand, as in "R&D", does not stop the file from being read.
    const struct {
        QString file;
        QString name;
    } cases[] = {
        {QStringLiteral("Caf_eacute;"), QStringLiteral("Caf\u00E9")},
        {QStringLiteral("Caf&eacute;"), QStringLiteral("Caf\u00E9")},
        // "amp" comes after "eacute": what it produces never completes an earlier escape.
        {QStringLiteral("Caf&amp;eacute;"), QStringLiteral("Caf&eacute;")},
        // ... but does complete a later one.
        {QStringLiteral("a&amp;lt;b"), QStringLiteral("a<b")},
        {QStringLiteral("R&D"), QStringLiteral("R&D")},
        {QStringLiteral("R&amp;D"), QStringLiteral("R&D")},
        {QStringLiteral("&lt;&gt;&quot;"), QStringLiteral("<>\"")},
        {QStringLiteral("O&apos;Neil"), QStringLiteral("O&apos;Neil")},
        {QStringLiteral("Caf&#233;"), QStringLiteral("Caf&#233;")},
        {QStringLiteral("_Ntilde;_szlig;_apostroph;_frac12;"), QStringLiteral("\u00D1\u00DF'\u00BD")},
        {QStringLiteral("_eacute"), QStringLiteral("_eacute")},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nameOf(c.file), c.name) << c.file.toStdString();
    EXPECT_EQ(BrevantSchoolMapper::denormalize(QString()), QString());
}

TEST(BrevantSchoolMapperTest, EscapesStayLiteralOutsideNames)
{
    const Json school = parse(QStringLiteral("<room id=\"1\"><name>a</name></room>")
        + meetingWith(session(QStringLiteral("3"), QStringLiteral("<room>R&amp;1_eacute;</room>"))));
    // Room references are kept as the raw text of the file, in the session and in the list its
    // meeting gathers, whereas the name of a room would be decoded.
    EXPECT_EQ(school["sessions"][0]["roomID"], "R&amp;1_eacute;");
    EXPECT_EQ(school["meetings"][0]["roomIDs"], Json::array({"R&amp;1_eacute;"}));
}

TEST(BrevantSchoolMapperTest, HeaderTakesIdNameAndTheSampleSchoolRename)
{
    // The root element may have any name. Its id is taken over, and a school without a name gets
    // the default one.
    const Json school = prepareText(QStringLiteral("<any id=\"4\"/>")).school;
    EXPECT_EQ(school["id"], 4);
    EXPECT_EQ(school["name"], "Converted School");
    std::vector<std::string> keys;
    for (const auto& [key, value] : school.items())
        keys.push_back(key);
    // The list comparison fixes the order of the keys as well as their presence.
    EXPECT_EQ(keys,
        (std::vector<std::string>{"id", "name", "generateLunchSessions", "generateBreakSessions", "timeCollections",
            "courses", "rooms", "professors", "roomCategories", "meetings", "sessions"}));
    EXPECT_EQ(
        parse(QStringLiteral("<name>") + BrevantSchoolMapper::kSampleSchoolName + QStringLiteral("</name>"))["name"],
        toUtf8(BrevantSchoolMapper::kSampleSchoolRenamed));
    // Blanks around a name are kept, while the escape inside it is still replaced.
    EXPECT_EQ(parse(QStringLiteral("<name> Mi _Aacute;rea </name>"))["name"], " Mi \u00C1rea ");
}

TEST(BrevantSchoolMapperTest, TimeCollectionDaysSlotsAndStarts)
{
    // A start of "9" means a full hour, 9 * 60 = 540, and each slot starts where the one before
    // ends: 540 + 50 = 590. A slot with a missing or unreadable duration lasts 60 minutes, and one
    // without a type gets type 0.
    const Json collection =
        parse(QStringLiteral("<timeCollection id=\"2\"><name>T</name><days>3</days>"
                             "<day num=\"1\"><start>9</start><slot duration=\"50\" type=\"1\"/><slot/></day>"
                             "<day num=\"2\"><start>9:30</start><slot duration=\"x\"/></day>"
                             "<day num=\"3\"><start>nine</start><slot/></day></timeCollection>"))["timeCollections"][0];
    EXPECT_EQ(collection["days"], 3);
    EXPECT_FALSE(collection.contains("slotsPerDay"));
    // Day 0 has no element numbered 0 and takes the first one; the one numbered 3 is never read.
    const Json expectedIntervals = Json::parse(R"([
        [{"day":0,"startMinutes":540,"durationMinutes":50},{"day":0,"startMinutes":590,"durationMinutes":60}],
        [{"day":1,"startMinutes":540,"durationMinutes":50},{"day":1,"startMinutes":590,"durationMinutes":60}],
        [{"day":2,"startMinutes":570,"durationMinutes":60}]])");
    EXPECT_EQ(collection["intervals"], expectedIntervals);
    EXPECT_EQ(collection["slotTypes"], Json::parse("[[1,0],[1,0],[0]]"));

    // An unreadable slot count becomes 0 and keeps its place in the list. An unreadable start
    // falls back to 480 minutes, which is 8:00.
    const Json unreadable =
        parse(QStringLiteral("<timeCollection><days>1</days><matrix><slotsPerDay> 2 , x</slotsPerDay></matrix>"
                             "<day><start>nine</start><slot/></day></timeCollection>"))["timeCollections"][0];
    EXPECT_EQ(unreadable["slotsPerDay"], Json::parse("[2,0]"));
    EXPECT_EQ(unreadable["intervals"][0][0]["startMinutes"], 480);

    const Json empty =
        parse(QStringLiteral("<timeCollection><days>0</days><matrix/></timeCollection>"))["timeCollections"][0];
    // An empty matrix is read as a single unreadable entry, hence one 0 and not an empty list.
    // With no day elements, neither intervals nor slot types are written.
    EXPECT_EQ(empty["slotsPerDay"], Json::parse("[0]"));
    EXPECT_FALSE(empty.contains("intervals"));
    EXPECT_FALSE(empty.contains("slotTypes"));
}

TEST(BrevantSchoolMapperTest, CountsThatSizeGridsAreCapped)
{
    // Both ways of giving slots are limited: the numbers in the matrix and the slot elements of a
    // day, here 97. Negative values are refused as well and are not read as 0.
    const QString cases[] = {
        QStringLiteral("<days>1000000000</days>"),
        QStringLiteral("<days>32</days>"),
        QStringLiteral("<days>-1</days>"),
        QStringLiteral("<days>2</days><matrix><slotsPerDay>5,-3</slotsPerDay></matrix>"),
        QStringLiteral("<days>1</days><matrix><slotsPerDay>1000000</slotsPerDay></matrix>"),
        QStringLiteral("<days>1</days><day>") + QStringLiteral("<slot/>").repeated(97) + QStringLiteral("</day>"),
    };
    for (const QString& inner : cases) {
        const QString message = test::errorMessageOf<FormatException>(
            [&] { parse(QStringLiteral("<timeCollection>") + inner + QStringLiteral("</timeCollection>")); });
        EXPECT_TRUE(message.startsWith(QStringLiteral("A time collection's "))) << message.toStdString();
    }
    // The largest allowed values, 31 days and 96 slots, must still pass.
    EXPECT_NO_THROW(parse(QStringLiteral("<timeCollection><days>31</days><matrix><slotsPerDay>96</slotsPerDay>"
                                         "</matrix></timeCollection>")));
}

TEST(BrevantSchoolMapperTest, WishCellsAreCountedBeforeAnyGridIsBuilt)
{
    // A lecture and 1,700 groups of a course: within the cap on a week of one cell, beyond it on
    // the largest week (1,701 grids of 2,976 cells).
    const auto course = [](const QString& collectionId) {
        // The second collection has 31 days of 96 slots, or 31 * 96 = 2976 cells. Only the
        // collection the course names decides its grids, so the same file text passes or fails
        // with that one id.
        return QStringLiteral("<timeCollection id=\"1\"><days>1</days><matrix><slotsPerDay>1</slotsPerDay>"
                              "</matrix></timeCollection><timeCollection id=\"2\"><days>31</days><matrix>"
                              "<slotsPerDay>%1</slotsPerDay></matrix></timeCollection><course id=\"1\">"
                              "<timeCollection id=\"%2\"/><lecture id=\"1\"/>%3</course>")
            .arg(QStringLiteral("96,").repeated(30) + QStringLiteral("96"), collectionId,
                QStringLiteral("<group id=\"1\"/>").repeated(1'700));
    };
    const Json small = parse(course(QStringLiteral("1")));
    EXPECT_EQ(small["courses"][0]["studentGroups"].size(), 1'700u);
    EXPECT_EQ(small["courses"][0]["studentGroups"][1'699]["wisher"]["wishes"], Json::parse("[[0]]"));
    // 1701 grids of 2976 cells make 5,062,176, while 1680 grids would still fit under the limit of
    // 5,000,000.
    EXPECT_EQ(test::errorMessageOf<FormatException>([&] { parse(course(QStringLiteral("2"))); }),
        QStringLiteral("The file would make 5062176 cells of wish grids; at most 5000000 are imported."));
}

TEST(BrevantSchoolMapperTest, RoomsProfessorsAndMeetings)
{
    const Json school = parse(QStringLiteral(
        "<room id=\"5\"><name>A</name><capacity> 25 </capacity></room><room><capacity>x</capacity></room>"
        "<professor id=\"6\"><name>P</name></professor>"
        "<meeting><name>M</name><prof> 6</prof><room>5</room>"
        "<session id=\"1\"><room>7</room></session><room>8</room></meeting>"));
    // Numbers are read with surrounding blanks ignored, and an unreadable capacity or a missing id
    // becomes 0.
    EXPECT_EQ(school["rooms"][0]["numStudents"], 25);
    EXPECT_EQ(school["rooms"][1]["numStudents"], 0);
    EXPECT_EQ(school["rooms"][1]["id"], 0);
    EXPECT_EQ(school["rooms"][1]["name"], "");
    EXPECT_EQ(school["professors"][0]["id"], 6);
    const Json& meeting = school["meetings"][0];
    // References stay text exactly as written, so the blank before the 6 survives, although the
    // professor's own id is the number 6.
    EXPECT_EQ(meeting["professorIDs"], Json::array({" 6"}));
    // Rooms are gathered in document order at any depth, so the 7 inside the session lands between
    // the meeting's own 5 and 8.
    EXPECT_EQ(meeting["roomIDs"], Json::array({"5", "7", "8"}));
    EXPECT_EQ(meeting["roomRequirements"], meeting["roomIDs"]);
    EXPECT_EQ(meeting["sessionIDs"], Json::array({"1"}));
    // Without a meeting id its sessions are plain sessions that name no meeting.
    const Json& s = school["sessions"][0];
    EXPECT_EQ(s["type"], "SimpleLectureSession");
    EXPECT_FALSE(s.contains("meetingID"));
    EXPECT_FALSE(s.contains("lectureID"));
    EXPECT_EQ(s["roomID"], "7");
}

TEST(BrevantSchoolMapperTest, SessionIdsAreKeptOnceAndOtherwiseRenumberedAboveTheFile)
{
    // The ids are 7, 7, 0, "x", none and 12. The repeated 7, the 0 and the "x" each need a new
    // number.
    const Json school =
        parse(meetingWith(session(QStringLiteral("7")) + session(QStringLiteral("7")) + session(QStringLiteral("0"))
            + session(QStringLiteral("x")) + QStringLiteral("<session><day>1</day></session>")
            + session(QStringLiteral("12"), QStringLiteral("<day>2</day><hour>3</hour>"))));
    // The largest file id is 12, so the ids given instead start at 13; a session without an id is skipped.
    EXPECT_EQ(sessionSummary(school),
        QStringList({"7:MeetingSession:-1:-1:4", "13:MeetingSession:-1:-1:4", "14:MeetingSession:-1:-1:4",
            "15:MeetingSession:-1:-1:4", "12:MeetingSession:2:3:4"}));
    // The meeting lists the ids after renumbering, as text, so the links still lead to the written
    // sessions.
    EXPECT_EQ(school["meetings"][0]["sessionIDs"], Json::array({"7", "13", "14", "15", "12"}));
    EXPECT_EQ(school["sessions"][0]["meetingID"], "9");
}

TEST(BrevantSchoolMapperTest, StatusesOneToThreeAreFixedAndEverythingElseFree)
{
    // A fixed session is written with status 0 and a free one with 4. The input value 0 therefore
    // becomes 4, the opposite of what the equal number suggests. Missing and unreadable values
    // count as free.
    const struct {
        QString status;
        int expected;
    } cases[] = {{QStringLiteral("<status>1</status>"), 0}, {QStringLiteral("<status>2</status>"), 0},
        {QStringLiteral("<status> 3 </status>"), 0}, {QStringLiteral("<status>0</status>"), 4},
        {QStringLiteral("<status>4</status>"), 4}, {QStringLiteral("<status>5</status>"), 4},
        {QStringLiteral("<status>fixed</status>"), 4}, {QString(), 4}};
    for (const auto& c : cases) {
        const Json school = parse(meetingWith(session(QStringLiteral("1"), c.status)));
        EXPECT_EQ(school["sessions"][0]["status"], c.expected) << c.status.toStdString();
    }
}

// A course of one lecture (id 50) and groups whose sessions carry the given inner texts.
QString courseWithGroups(const QStringList& groupSessions)
{
    QString groups;
    // The groups get the ids 70, 71 and so on, and each refers to lecture 50, so its sessions
    // attach to the course's lecture. The session text goes in with the last arg() call, so later
    // substitutions cannot touch it.
    for (qsizetype i = 0; i < groupSessions.size(); ++i)
        groups += QStringLiteral("<group id=\"%1\"><name>G</name><lecture id=\"50\">%2</lecture></group>")
                      .arg(70 + i)
                      .arg(groupSessions[i]);
    return QStringLiteral("<course id=\"30\"><name>C</name><lecture id=\"50\"><name>L</name></lecture>") + groups
        + QStringLiteral("</course>");
}

QString synced(const QString& id, const QStringList& partners, const QString& inner = QString())
{
    // The given inner text comes first and one synchronise element per partner follows it.
    QString links = inner;
    for (const QString& partner : partners)
        links += QStringLiteral("<synchronise>") + partner + QStringLiteral("</synchronise>");
    return session(id, links);
}

TEST(BrevantSchoolMapperTest, SynchronisedSessionsBecomeOneMultiSession)
{
    const Json school = parse(courseWithGroups({synced(QStringLiteral("5"), {QStringLiteral(" 6 ")},
                                                    QStringLiteral("<day>1</day><hour>2</hour><status>1</status>")),
        synced(QStringLiteral("6"), {QStringLiteral("5")}, QStringLiteral("<day>3</day><status>1</status>"))}));
    // The new session takes the next free id, 7, with the day and hour of its first child and the
    // fixed status. The children keep their own times but become free, so only the parent carries
    // the fixing.
    EXPECT_EQ(sessionSummary(school),
        QStringList({"5:SimpleLectureSession:1:2:4", "6:SimpleLectureSession:3:-1:4", "7:MultiSession:1:2:0"}));
    EXPECT_EQ(school["sessions"][2]["childSessionIDs"], Json::array({"5", "6"}));
    const Json& groups = school["courses"][0]["studentGroups"];
    for (const Json& group : groups) {
        // Both group lectures now list the parent alone in place of sessions 5 and 6, and the
        // synchronisation is counted once for each.
        EXPECT_EQ(group["groupLectures"][0]["sessionIDs"], Json::array({"7"}));
        EXPECT_EQ(group["groupLectures"][0]["numSynchronisations"], 1);
    }
}

TEST(BrevantSchoolMapperTest, LinkedSetsSharingASessionAreMerged)
{
    // A-B, C-D, then B-C: one set of four, so C is the child of one multi-session only.
    const Json school = parse(courseWithGroups({synced(QStringLiteral("1"), {QStringLiteral("2")}),
        synced(QStringLiteral("3"), {QStringLiteral("4")}) + session(QStringLiteral("4")),
        session(QStringLiteral("2"), QStringLiteral("<synchronise>3</synchronise>"))}));
    const Json& sessions = school["sessions"];
    ASSERT_EQ(sessions.size(), 5u);
    EXPECT_EQ(sessions[4]["type"], "MultiSession");
    EXPECT_EQ(sessions[4]["id"], 5);
    // The children appear in the order their sessions stand in the file, 1, 3, 4, 2, and not in
    // numeric order or in the order the links were followed.
    EXPECT_EQ(sessions[4]["childSessionIDs"], Json::array({"1", "3", "4", "2"}));
    const Json& groups = school["courses"][0]["studentGroups"];
    // This group holds sessions 3 and 4, both children of the same parent, yet the parent is
    // listed and counted once.
    EXPECT_EQ(groups[1]["groupLectures"][0]["sessionIDs"], Json::array({"5"}));
    EXPECT_EQ(groups[1]["groupLectures"][0]["numSynchronisations"], 1);
}

TEST(BrevantSchoolMapperTest, PartnersAreTextsAndFollowOnlyTheirOwnRenumbering)
{
    // "06" names no session; the set of one session still makes a multi-session of one child.
    const Json single = parse(courseWithGroups({synced(QStringLiteral("6"), {QStringLiteral("06")})}));
    // The partner text is compared as text, so "06" does not match session 6, and the unknown
    // partner is not written as a child.
    EXPECT_EQ(single["sessions"].back()["childSessionIDs"], Json::array({"6"}));
    // The second session 8 becomes 9; its own partner list sees that, the first session's list does not.
    const Json school = parse(courseWithGroups({synced(QStringLiteral("8"), {QStringLiteral("20")}),
        session(QStringLiteral("8"), QStringLiteral("<synchronise>8</synchronise>"))}));
    // The largest session id is 8, so the repeated one becomes 9. The partner text 20 plays no
    // part in that numbering, or the new id would be 21.
    EXPECT_EQ(sessionSummary(school).mid(0, 2),
        QStringList({"8:SimpleLectureSession:-1:-1:4", "9:SimpleLectureSession:-1:-1:4"}));
    // The renumbered session names itself: a set {9} of one text makes nothing; {8, 20} makes one.
    ASSERT_EQ(school["sessions"].size(), 3u);
    EXPECT_EQ(school["sessions"][2]["childSessionIDs"], Json::array({"8"}));
}

TEST(BrevantSchoolMapperTest, WishGridsTakeTheShapeOfTheTimeCollection)
{
    const QString wishes =
        QStringLiteral("<wish day=\"0\" hour=\"3\">2</wish><wish day=\"1\" hour=\"9\">1</wish>"
                       "<wish day=\"9\" hour=\"0\">2</wish><wish day=\"4\">2</wish>"
                       "<x><wish day=\"2\" hour=\"0\">x</wish></x><wish day=\"3\" hour=\"1\">1</wish>"
                       "<wish day=\"3\" hour=\"1\">2</wish>");
    const Json noCollection =
        parse(QStringLiteral("<room>") + wishes + QStringLiteral("</room>"))["rooms"][0]["wisher"];
    // Without a time collection the grid is 7 days of 10 hours. The wish for day 9 and the one
    // without an hour are dropped, and of the two wishes for day 3, hour 1 the later one counts.
    ASSERT_EQ(noCollection["wishes"].size(), 7u);
    for (const Json& row : noCollection["wishes"])
        EXPECT_EQ(row.size(), 10u);
    EXPECT_EQ(noCollection["wishes"][0][3], 2);
    EXPECT_EQ(noCollection["wishes"][1][9], 1);
    EXPECT_EQ(noCollection["wishes"][3][1], 2);

    const Json shaped = parse(QStringLiteral("<timeCollection><days>5</days><matrix><slotsPerDay>4,4</slotsPerDay>"
                                             "</matrix></timeCollection><professor>")
        + wishes + QStringLiteral("</professor>"))["professors"][0]["wisher"]["wishes"];
    // The first two days take their 4 slots from the matrix, and the three days it does not cover
    // get 10. The wish for day 1, hour 9 no longer fits its row and disappears.
    EXPECT_EQ(shaped,
        Json::parse("[[0,0,0,2],[0,0,0,0],[0,0,0,0,0,0,0,0,0,0],"
                    "[0,2,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0,0]]"));

    // Without a matrix the rows follow the days' slots; a course asks for its own time collection.
    const Json byIntervals = parse(QStringLiteral("<timeCollection id=\"1\"><days>1</days></timeCollection>"
                                                  "<timeCollection id=\"2\"><days>2</days><day><slot/><slot/></day>"
                                                  "</timeCollection><course><timeCollection id=\"2\"/><lecture>"
                                                  "<wish day=\"1\" hour=\"1\">3</wish></lecture></course>"));
    // The course names collection 2, which has two days. Its only day element serves both, so each
    // row has two slots. The first collection has a single day and would have lost the wish on day
    // 1.
    EXPECT_EQ(byIntervals["courses"][0]["courseLectures"][0]["wisher"]["wishes"], Json::parse("[[0,0],[0,3]]"));
    EXPECT_EQ(byIntervals["courses"][0]["timeCollectionID"], "2");
}

TEST(BrevantSchoolMapperTest, ColoursBecomeHexText)
{
    // Exactly three numbers from 0 to 255 are needed, as in 255, 0, 128 giving FF, 00, 80. A value
    // outside that range is not clamped: the whole colour is replaced by the grey CCCCCC.
    const struct {
        QString text;
        QString hex;
    } cases[] = {{QStringLiteral("200,200,200"), QStringLiteral("#C8C8C8")},
        {QStringLiteral("255, 0, 128"), QStringLiteral("#FF0080")}, {QStringLiteral("1,2"), QStringLiteral("#CCCCCC")},
        {QStringLiteral("1,2,3,4"), QStringLiteral("#CCCCCC")}, {QStringLiteral("1,x,3"), QStringLiteral("#CCCCCC")},
        {QStringLiteral("300,0,0"), QStringLiteral("#CCCCCC")}, {QStringLiteral("-1,0,0"), QStringLiteral("#CCCCCC")},
        {QStringLiteral("10,11,12"), QStringLiteral("#0A0B0C")}, {QString(), QStringLiteral("#CCCCCC")}};
    for (const auto& c : cases) {
        const Json lecture = parse(QStringLiteral("<course><lecture><color>") + c.text
            + QStringLiteral("</color></lecture></course>"))["courses"][0]["courseLectures"][0];
        EXPECT_EQ(fromUtf8(lecture["color"].get<std::string>()), c.hex) << c.text.toStdString();
    }
    const Json lectures = parse(QStringLiteral(
        "<course><lecture/><lecture><color>1,2,3</color></lecture></course>"))["courses"][0]["courseLectures"];
    // A lecture with no colour element gets C8C8C8, which differs from the CCCCCC of an empty or
    // unreadable one.
    EXPECT_EQ(lectures[0]["color"], "#C8C8C8");
    EXPECT_EQ(lectures[1]["color"], "#010203");
}

TEST(BrevantSchoolMapperTest, CourseLecturesAndTheirDefaults)
{
    const Json lectures = parse(QStringLiteral(
        "<course id=\"1\"><lecture id=\"2\"><name>L</name><distribution> 2  1 </distribution><numSessions>x"
        "</numSessions><prof>4</prof></lecture><lecture id=\"3\"><distribution/><multiple/>"
        "<subLecture id=\"8\"><name>S</name><prof>5</prof><room>6</room></subLecture></lecture>"
        "<lecture id=\"-10\"/></course>"))["courses"][0]["courseLectures"];
    // The distribution is split at runs of blanks. An empty element gives an empty list, but a
    // missing element gives [1], as the third lecture shows.
    EXPECT_EQ(lectures[0]["distribution"], Json::parse("[2,1]"));
    EXPECT_EQ(lectures[0]["sessionsPerWeek"], 1);
    EXPECT_EQ(lectures[0]["type"], "simple");
    EXPECT_FALSE(lectures[0].contains("subLectures"));
    EXPECT_EQ(lectures[1]["distribution"], Json::array());
    EXPECT_EQ(lectures[1]["type"], "multi");
    // The sub-lecture's professor is left out on the course side, as for lectures, while its room
    // is kept.
    EXPECT_EQ(lectures[1]["subLectures"], Json::parse(R"([{"id":8,"name":"S","type":"sub","roomIDs":["6"]}])"));
    EXPECT_EQ(lectures[2]["distribution"], Json::parse("[1]"));
    for (const Json& lecture : lectures)
        EXPECT_FALSE(lecture.contains("professorIDs"));
    // The list is written even when it is empty, so a reader of the document finds the key on
    // every lecture shown here.
    EXPECT_EQ(lectures[2]["sessionIDs"], Json::array());
}

TEST(BrevantSchoolMapperTest, GroupLecturesTakeTheGroupsChoicesElseTheCourseLectures)
{
    // The texts p1 to p4 and r1 to r3 stand for the course's choices, q and s for those of group
    // 6, so the expected output shows where each value came from.
    const BrevantSchool result = prepareText(QStringLiteral(
        "<h><course id=\"1\"><lecture id=\"2\"><name>L</name><prof>p1</prof><room>r1</room></lecture>"
        "<lecture id=\"3\"><name>M</name><multiple/><prof>p2</prof><subLecture id=\"8\"><prof>p3</prof><room>r3</room>"
        "</subLecture><subLecture id=\"9\"><prof>p4</prof></subLecture></lecture><lecture id=\"-10\"/>"
        "<group id=\"6\"><name>G</name><lecture id=\"3\"><prof>q</prof><subLecture id=\"9\"><room>s</room>"
        "</subLecture></lecture></group><group id=\"7\"/></course></h>"));
    const Json& course = result.school["courses"][0];
    // Group 6: lecture 3's entry drew 0 (and sub-lecture id 0), lecture 2 draws 1; group 7 draws 2 and 3.
    EXPECT_EQ(result.groupLectureDraws, 4);
    EXPECT_EQ(result.subLectureDraws, 5);
    // The fallback works field by field. Sub-lecture 9 takes its room s from the group and its
    // professor p4 from the course. Lecture 3 takes professor q from the group, and its rooms are
    // empty because neither side names one. The list follows the order of the course's lectures,
    // so id 1 stands before id 0.
    const Json expected = Json::parse(R"([
        {"id":1,"name":"L","type":"simple","courseLectureID":"2","studentGroupID":"6","professorIDs":["p1"],
         "roomIDs":["r1"],"sessionIDs":[]},
        {"id":0,"name":"M","type":"multi","courseLectureID":"3","studentGroupID":"6","professorIDs":["q"],
         "roomIDs":[],"sessionIDs":[],"subLectures":[
            {"id":1,"name":"","type":"sub","courseSubLectureID":"8","professorIDs":["p3"],"roomIDs":["r3"]},
            {"id":0,"name":"","type":"sub","courseSubLectureID":"9","professorIDs":["p4"],"roomIDs":["s"]}]}])");
    EXPECT_EQ(course["studentGroups"][0]["groupLectures"], expected);
    EXPECT_EQ(course["studentGroups"][1]["groupLectures"].size(), 2u);
    // Each course lecture lists its group lectures as text, one per group in group order. The
    // lecture with id -10 gets none, which is why each group has two entries and not three.
    EXPECT_EQ(course["courseLectures"][0]["groupLectureIDs"], Json::array({"1", "2"}));
    EXPECT_EQ(course["courseLectures"][1]["groupLectureIDs"], Json::array({"0", "3"}));
    EXPECT_EQ(course["courseLectures"][2]["groupLectureIDs"], Json::array());
    for (const Json& sub : course["courseLectures"][1]["subLectures"])
        EXPECT_FALSE(sub.contains("professorIDs"));
}

TEST(BrevantSchoolMapperTest, NoDanglingSessionsAndNoSharedIds)
{
    const Json school = parse(
        QStringLiteral(
            "<room id=\"4\"/><room id=\"4\"/><room id=\"2\"/>"
            "<course id=\"1\"><lecture id=\"5\"><name>A</name></lecture><lecture id=\"5\"><name>B</name></lecture>"
            "<group id=\"6\"><lecture id=\"99\">")
        + session(QStringLiteral("1")) + QStringLiteral("</lecture><lecture id=\"5\">") + session(QStringLiteral("2"))
        + QStringLiteral("</lecture><lecture id=\"5\">") + session(QStringLiteral("3"))
        + QStringLiteral("</lecture></group></course>"));
    // The second room 4 takes the next id above the file's rooms.
    EXPECT_EQ(school["rooms"][1]["id"], 5);
    const Json& course = school["courses"][0];
    // The repeated lecture 5 is renumbered by the same rule as the rooms, to one above the largest
    // lecture id of the course.
    EXPECT_EQ(course["courseLectures"][1]["id"], 6);
    const Json& groupLectures = course["studentGroups"][0]["groupLectures"];
    // One group lecture is made for each course lecture, not for each entry of the group. The
    // unknown lecture 99 therefore adds none, and of the two entries for lecture 5 the later one,
    // holding session 3, takes effect.
    ASSERT_EQ(groupLectures.size(), 2u);
    EXPECT_EQ(groupLectures[0]["sessionIDs"], Json::array({"3"}));
    EXPECT_EQ(groupLectures[1]["courseLectureID"], "6");
    // The group's entries name lecture 5 only, so the renumbered lecture 6 gets a group lecture
    // without sessions.
    EXPECT_EQ(groupLectures[1]["sessionIDs"], Json::array());
    EXPECT_NE(groupLectures[0]["id"], groupLectures[1]["id"]);
    // Sessions of the unknown lecture 99 and of the replaced entry are not written.
    EXPECT_EQ(sessionSummary(school), QStringList({"3:SimpleLectureSession:-1:-1:4"}));
}

}  // namespace
}  // namespace kt
