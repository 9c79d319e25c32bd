/*
 * Runs the FET parser on small documents and compares the resulting FetData, or the
 * FormatException it throws, with values written out by hand. Input reaches it as decoded text, as
 * raw UTF-8 bytes or as a named fixture, and one group of tests checks that the text and byte
 * overloads agree. Inline documents are built by wrapping a fragment in a root element, and long
 * lists by numbering a template. Constraints that the parser does not carry over are expected in a
 * tally by element name, which several tests compare in order as well as in number. The last tests
 * cover input that must be refused: broken XML, document type declarations and lists beyond the
 * size caps.
 */
#include "kt01/import_export/fet/fet_xml_parser.h"

#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/fet/fet_fixture.h"
#include "kt01/import_export/text_decoding.h"
#include "support/error_message.h"

namespace kt {
namespace {

using test::parseFetFixture;

// Inserts the fragment unescaped, so callers pass finished markup, including deliberately broken
// markup such as an undeclared entity.
QString fetWith(const QString& inner)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<fet version=\"6\">\n") + inner + QStringLiteral("\n</fet>\n");
}

// Numbers the copies from 1 to count through the %1 in the element, so each copy gets its own name
// or id: a count of 3 with "D%1" yields D1, D2 and D3. A count of zero gives an empty string.
QString repeated(const QString& element, int count)
{
    QString text;
    for (int i = 1; i <= count; ++i)
        text += element.arg(i);
    return text;
}

// A match needs the lower-case fet root and one of the known markers, both within the window.
// Hours_List alone is no marker, and neither a different root nor an upper-case one will do.
TEST(FetXmlParserTest, DetectionLooksAtTheFirstFourThousandCharacters)
{
    struct Case {
        QString text;
        bool expected;
    };
    // Fills the window exactly, so the root begins just past it. The two shorter paddings test the
    // edge: the tail is 16 characters, so after 3980 spaces it ends at 3996 and is seen whole,
    // while after 3990 the window stops at "<Days".
    const QString padding(4000, u' ');
    const Case cases[] = {
        {QStringLiteral("<fet><Days_List>"), true},
        {QStringLiteral("<fet version=\"5\"><Institution_Name>x"), true},
        {QStringLiteral("<fet>...Activities_List"), true},
        {QStringLiteral("<fet><Hours_List>"), false},
        {QStringLiteral("<timetable><Days_List>"), false},
        {QStringLiteral("<FET><Days_List>"), false},
        {padding + QStringLiteral("<fet><Days_List>"), false},
        {QString(3990, u' ') + QStringLiteral("<fet><Days_List>"), false},
        {QString(3980, u' ') + QStringLiteral("<fet><Days_List>"), true},
    };
    // The text is trimmed for the failure message, otherwise a padded case would print thousands
    // of spaces.
    for (const Case& c : cases)
        EXPECT_EQ(FetXmlParser::looksLikeFet(c.text), c.expected) << c.text.trimmed().toStdString();
}

// Only agreement between the two overloads is checked here; the expected answers themselves are
// fixed by the preceding test.
TEST(FetXmlParserTest, DetectionOnBytesLooksAtTheSameCharacters)
{
    const QString tail = QStringLiteral("<fet><Days_List>");
    const QString emoji = QStringLiteral("\U0001F600");
    // The fillers take two, four and three bytes per character in UTF-8, so a limit counted in
    // bytes would give other answers: 3980 two-byte letters are already 7960 bytes. An emoji is
    // two UTF-16 units, so 1990 of them fill 3980 places and 1995 fill 3990. With the byte order
    // mark left out, the last two cases end at 3999 and exactly 4000.
    const QString texts[] = {
        tail,
        QString(3980, u'\u00E9') + tail,
        QString(3990, u'\u00E9') + tail,
        emoji.repeated(1990) + tail,
        emoji.repeated(1995) + tail,
        QChar(0xFEFF) + QString(3983, u'\u6771') + tail,
        QChar(0xFEFF) + QString(3984, u'\u6771') + tail,
    };
    for (const QString& text : texts) {
        // toUtf8 writes a leading U+FEFF out as three bytes, which the byte overload must not
        // count as part of the window. The text overload is therefore given the string without it.
        EXPECT_EQ(FetXmlParser::looksLikeFet(text.toUtf8()),
            FetXmlParser::looksLikeFet(text.mid(text.startsWith(QChar(0xFEFF)) ? 1 : 0)))
            << text.size();
    }
}

// The institution and teacher names the parser reads, or its error.
template <typename Text>
QString namesOrErrorOf(const Text& text)
{
    // The argument type selects the overload of parse. An error message is returned as an ordinary
    // value, so two readings also compare equal when both fail in the same way; any other
    // exception still fails the test.
    try {
        const FetData data = FetXmlParser::parse(text);
        return data.institutionName + u'|' + data.teachers.join(u',');
    } catch (const FormatException& error) {
        return error.message();
    }
}

TEST(FetXmlParserTest, BytesReadLikeTheirLenientlyDecodedText)
{
    // Names an encoding that the bytes do not use. The names must come out as UTF-8 all the same:
    // obeying the declaration would turn the two bytes of the u-umlaut into two separate letters.
    const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
    // Joins bytes rather than text, so malformed sequences reach the parser unchanged.
    const auto fet = [](const QByteArray& institution, const QByteArray& teacher) {
        return "<fet><Institution_Name>" + institution + "</Institution_Name><Teachers_List><Teacher><Name>" + teacher
            + "</Name></Teacher></Teachers_List></fet>";
    };
    const QByteArray bom = "\xEF\xBB\xBF";
    // In order: valid UTF-8, a stray byte with a cut-off sequence, an encoded surrogate with an
    // overlong form, one byte order mark, two of them, and a cut-off sequence after the root. A
    // hex escape runs on through every following hex digit, so a letter from a to f directly after
    // one would change the byte.
    const QByteArray cases[] = {
        declaration + fet("M\xC3\xBCnchen", "\xE6\x9D\xB1\xF0\x9F\x98\x80"),
        declaration + fet("M\xFCnchen", "\xE6\x9D"),
        fet("\xED\xA0\x80", "\xC0\xAF"),
        bom + declaration + fet("A", "B"),
        bom + bom + fet("A", "B"),
        fet("A", "B") + "\xE6\x9D",
    };
    for (const QByteArray& bytes : cases) {
        // The reference is the lenient decoder followed by the text overload; parsing the bytes
        // directly must give the same names or the same error.
        const QString reading = namesOrErrorOf(text_import::decodeUtf8Lenient(bytes));
        EXPECT_EQ(namesOrErrorOf(bytes), reading) << bytes.toHex().toStdString();
    }
    // The loop would also pass if both routes were wrong in the same way, so two readings are
    // pinned to literal values.
    EXPECT_EQ(namesOrErrorOf(cases[0]), QStringLiteral("M\u00FCnchen|\u6771\U0001F600"));
    // Each byte of a cut-off sequence is a character of its own.
    EXPECT_EQ(namesOrErrorOf(cases[1]), QStringLiteral("M\uFFFDnchen|\uFFFD\uFFFD"));
}

TEST(FetXmlParserTest, ReadsTheWeekPeopleRoomsAndActivities)
{
    const FetData data = parseFetFixture(QStringLiteral("minimal.fet"));
    EXPECT_EQ(data.institutionName, QStringLiteral("Riverside School"));
    EXPECT_EQ(data.days, (QStringList{QStringLiteral("Monday"), QStringLiteral("Tuesday")}));
    // List sizes are asserted before indexing: a failed ASSERT leaves the test, whereas EXPECT
    // would go on to read past the end.
    ASSERT_EQ(data.hours.size(), 3);
    EXPECT_EQ(data.hours[1].name, QStringLiteral("08:50"));
    // 08:50 is 8 * 60 + 50 = 530 minutes after midnight; the second time stays empty.
    EXPECT_EQ(data.hours[1].times, (FetHourTimes{530, std::nullopt}));
    EXPECT_EQ(data.teachers, (QStringList{QStringLiteral("Ada"), QStringLiteral("Brook")}));
    ASSERT_EQ(data.years.size(), 1);
    ASSERT_EQ(data.years[0].groups.size(), 1);
    EXPECT_EQ(data.years[0].groups[0].name, QStringLiteral("7A"));
    ASSERT_EQ(data.rooms.size(), 1);
    EXPECT_EQ(data.rooms[0].capacity, 28);
    ASSERT_EQ(data.activities.size(), 1);
    const FetActivity& activity = data.activities[0];
    EXPECT_EQ(activity.id, 1);
    EXPECT_EQ(activity.teachers, QStringList{QStringLiteral("Ada")});
    EXPECT_EQ(activity.subject, QStringLiteral("Maths"));
    EXPECT_EQ(activity.students, QStringList{QStringLiteral("7A")});
    EXPECT_EQ(activity.duration, 1);
    EXPECT_TRUE(activity.active);
    // The two basic constraints are neither mapped nor counted.
    EXPECT_TRUE(data.unmappedConstraints.isEmpty());
}

TEST(FetXmlParserTest, DropsNamelessRecordsAndDefaultsUnreadableNumbers)
{
    const FetData data = FetXmlParser::parse(fetWith(QStringLiteral(
        "<Teachers_List><Teacher><Name> </Name></Teacher><Teacher><Name>T</Name></Teacher>"
        "<Teacher><Name>T</Name></Teacher></Teachers_List>"
        "<Rooms_List><Room><Name>A</Name><Capacity>big</Capacity></Room><Room><Capacity>3</Capacity></Room></"
        "Rooms_List>"
        "<Activities_List>"
        "<Activity><Id>x</Id><Subject>S</Subject></Activity>"
        "<Activity><Id>7</Id><Teacher></Teacher><Teacher>T</Teacher><Subject> S </Subject><Duration>two</Duration>"
        "<Active>False</Active></Activity>"
        "<Activity><Id>8</Id><Duration>3</Duration></Activity>"
        "</Activities_List>")));
    // Duplicate teacher names are kept; the nameless one is dropped.
    EXPECT_EQ(data.teachers, (QStringList{QStringLiteral("T"), QStringLiteral("T")}));
    // The room without a name is dropped although its capacity is readable. The named one stays,
    // and its capacity "big" becomes no value rather than zero.
    ASSERT_EQ(data.rooms.size(), 1);
    EXPECT_EQ(data.rooms[0].capacity, std::nullopt);
    // The activity whose id is "x" is dropped, leaving 7 and 8. A missing subject or teacher does
    // not cost activity 8 its place.
    ASSERT_EQ(data.activities.size(), 2);
    // Inside an activity an empty teacher element is kept as an empty string, unlike a nameless
    // record in the teachers list.
    EXPECT_EQ(data.activities[0].teachers, (QStringList{QString(), QStringLiteral("T")}));
    EXPECT_EQ(data.activities[0].subject, QStringLiteral("S"));
    // A duration that is no whole number is none, for the importer to report.
    EXPECT_EQ(data.activities[0].duration, std::nullopt);
    // The capitalised "False" must be understood; activity 8 below has no such element and counts
    // as active.
    EXPECT_FALSE(data.activities[0].active);
    EXPECT_EQ(data.activities[1].duration, 3);
    EXPECT_TRUE(data.activities[1].active);
}

TEST(FetXmlParserTest, StudentsKeepTheirGroupsAndSubgroups)
{
    const FetData data = parseFetFixture(QStringLiteral("students.fet"));
    // The year without a name is dropped with its group.
    ASSERT_EQ(data.years.size(), 2);
    EXPECT_EQ(data.years[0].name, QStringLiteral("Y1"));
    ASSERT_EQ(data.years[0].groups.size(), 3);
    EXPECT_EQ(
        data.years[0].groups[0].subgroups, (QStringList{QStringLiteral("Y1 A boys"), QStringLiteral("Y1 A girls")}));
    // A year without groups is still a year, with an empty list.
    EXPECT_TRUE(data.years[1].groups.isEmpty());
}

TEST(FetXmlParserTest, UnavailabilityDropsUnknownDaysAndHoursButKeepsTheEntry)
{
    const FetData data = parseFetFixture(QStringLiteral("students.fet"));
    // find returns a pointer that is null for an unknown name, hence the assertion before it is
    // used. Keys are "day:hour", both counted from zero in the order of the file's lists.
    const FetSlotKeys* ada = data.teacherUnavailability.find(QStringLiteral("Ada"));
    ASSERT_NE(ada, nullptr);
    // Mon/2 and, from the second constraint, Tue/1; Sunday and hour 9 are not in the file.
    EXPECT_EQ(ada->keys(), (QStringList{QStringLiteral("0:1"), QStringLiteral("1:0")}));
    // Entries are counted by name, so Ada's two constraints are merged into one.
    EXPECT_EQ(data.teacherUnavailability.size(), 2u);
    EXPECT_EQ(data.studentSetUnavailability.size(), 3u);
    const FetSlotKeys* year = data.studentSetUnavailability.find(QStringLiteral("Y1"));
    ASSERT_NE(year, nullptr);
    EXPECT_EQ(year->keys(), QStringList{QStringLiteral("1:1")});
}

TEST(FetXmlParserTest, LaterPreferredTimeWinsAndRoomRulesKeepWhatTheyReach)
{
    const FetData data = parseFetFixture(QStringLiteral("placements.fet"));
    // Entries are keyed by activity id, so the second time given for activity 13 replaces the
    // first instead of adding a fifth entry.
    ASSERT_EQ(data.preferredStartingTimes.size(), 4u);
    const FetPreferredTime* replaced = data.preferredStartingTimes.find(13);
    ASSERT_NE(replaced, nullptr);
    // Day and hour are still the names from the file here, not positions as in the unavailability
    // keys.
    EXPECT_EQ(replaced->day, QStringLiteral("Wed"));
    EXPECT_EQ(replaced->hour, QStringLiteral("4"));
    EXPECT_TRUE(replaced->locked);
    // Not permanently locked, but required at full weight: held there all the same.
    EXPECT_TRUE(data.preferredStartingTimes.find(11)->locked);
    // The subject's room, and apart from it the room of the subject with one activity tag.
    const FetRoomRules& rules = data.roomRules;
    // Each subject leads to a list of rules. A rule with a tag is filed under a combined key in a
    // separate map, so it must not turn up as a second rule for the whole subject.
    ASSERT_EQ(rules.subjects.size(), 1u);
    EXPECT_EQ(rules.subjects.find(QStringLiteral("Chemistry"))->first().rooms, QStringList{QStringLiteral("Lab")});
    ASSERT_EQ(rules.subjectTags.size(), 1u);
    EXPECT_EQ(rules.subjectTags.find(FetRoomRules::subjectTagKey(QStringLiteral("Chemistry"), QStringLiteral("x")))
                  ->first()
                  .rooms,
        QStringList{QStringLiteral("Elsewhere")});
}

TEST(FetXmlParserTest, CountsUnmappedConstraintKinds)
{
    const FetData data = parseFetFixture(QStringLiteral("unmapped.fet"));
    // Copied into a vector of pairs so that the comparison covers the order of the kinds as well
    // as their counts.
    std::vector<std::pair<QString, qint64>> counts(data.unmappedConstraints.begin(), data.unmappedConstraints.end());
    const std::vector<std::pair<QString, qint64>> expected{
        {QStringLiteral("ConstraintTeacherMaxGapsPerWeek"), 5},
        {QStringLiteral("ConstraintMinDaysBetweenActivities"), 2},
        {QStringLiteral("ConstraintActivitiesPreferredStartingTimes"), 1},
        // Room rules that name no room hold nothing.
        {QStringLiteral("ConstraintActivityPreferredRoom"), 1},
        {QStringLiteral("ConstraintStudentsSetHomeRoom"), 2},
        {QStringLiteral("ConstraintTeacherHomeRoom"), 1},
    };
    EXPECT_EQ(counts, expected);
}

TEST(FetXmlParserTest, DayRulesAreKeptForTheImporter)
{
    const FetData data = FetXmlParser::parse(fetWith(
        QStringLiteral("<Time_Constraints_List>"
                       "<ConstraintMinDaysBetweenActivities><Weight_Percentage>100</Weight_Percentage>"
                       "<Activity_Id>3</Activity_Id><Activity_Id>1</Activity_Id><Activity_Id>3</Activity_Id>"
                       "<MinDays>2</MinDays></ConstraintMinDaysBetweenActivities>"
                       "<ConstraintMinDaysBetweenActivities><Weight_Percentage>95</Weight_Percentage>"
                       "<Activity_Id>4</Activity_Id><Activity_Id>5</Activity_Id><MinDays>1</MinDays>"
                       "</ConstraintMinDaysBetweenActivities>"
                       // Asks nothing: one activity, or no days.
                       "<ConstraintMinDaysBetweenActivities><Activity_Id>6</Activity_Id><MinDays>1</MinDays>"
                       "</ConstraintMinDaysBetweenActivities>"
                       "<ConstraintMinDaysBetweenActivities><Activity_Id>6</Activity_Id><Activity_Id>7</Activity_Id>"
                       "<MinDays>0</MinDays></ConstraintMinDaysBetweenActivities>"
                       // Not understood: counted.
                       "<ConstraintMinDaysBetweenActivities><Activity_Id>6</Activity_Id><Activity_Id>7</Activity_Id>"
                       "<MinDays>one</MinDays></ConstraintMinDaysBetweenActivities>"
                       "</Time_Constraints_List>")));
    // Of the five constraints two are kept, two ask nothing and vanish without being counted, and
    // the one with unreadable days is tallied.
    ASSERT_EQ(data.minDaysBetweenActivities.size(), 2);
    const FetMinDays& first = data.minDaysBetweenActivities[0];
    // The repeated 3 is dropped and the order of first appearance is kept; the ids are not sorted.
    EXPECT_EQ(first.activityIds, (QList<qint64>{3, 1}));
    EXPECT_EQ(first.minDays, 2);
    EXPECT_TRUE(first.hard);
    const FetMinDays& second = data.minDaysBetweenActivities[1];
    EXPECT_EQ(second.activityIds, (QList<qint64>{4, 5}));
    // A weight of 95 makes the rule soft but does not discard it, whereas a daily hour limit below
    // full weight is counted as unmapped.
    EXPECT_FALSE(second.hard);
    std::vector<std::pair<QString, qint64>> counts(data.unmappedConstraints.begin(), data.unmappedConstraints.end());
    const std::vector<std::pair<QString, qint64>> expected{{QStringLiteral("ConstraintMinDaysBetweenActivities"), 1}};
    EXPECT_EQ(counts, expected);
}

TEST(FetXmlParserTest, DailyHourLimitsOfFullWeightAreKeptAtTheirSmallest)
{
    // The placeholders are weight, teacher and hours, in that order.
    const QString limit = QStringLiteral(
        "<ConstraintTeacherMaxHoursDaily><Weight_Percentage>%1</Weight_Percentage><Teacher_Name>%2</Teacher_Name>"
        "<Maximum_Hours_Daily>%3</Maximum_Hours_Daily></ConstraintTeacherMaxHoursDaily>");
    const QString all =
        QStringLiteral("<ConstraintTeachersMaxHoursDaily><Weight_Percentage>%1</Weight_Percentage>"
                       "<Maximum_Hours_Daily>%2</Maximum_Hours_Daily></ConstraintTeachersMaxHoursDaily>");
    const FetData data = FetXmlParser::parse(fetWith(QStringLiteral("<Time_Constraints_List>")
        + limit.arg(QStringLiteral("100"), QStringLiteral("Ann"), QStringLiteral("5"))
        + limit.arg(QStringLiteral("100"), QStringLiteral("Ann"), QStringLiteral("4"))
        + limit.arg(QStringLiteral("100"), QStringLiteral("Ann"), QStringLiteral("6"))
        // A wish, a day without lessons and a teacher without a name are not held.
        + limit.arg(QStringLiteral("90"), QStringLiteral("Ben"), QStringLiteral("2"))
        + limit.arg(QStringLiteral("100"), QStringLiteral("Ben"), QStringLiteral("0"))
        + limit.arg(QStringLiteral("100"), QString(), QStringLiteral("3"))
        + all.arg(QStringLiteral("100"), QStringLiteral("7")) + all.arg(QStringLiteral("100"), QStringLiteral("6"))
        + all.arg(QStringLiteral("50"), QStringLiteral("1")) + QStringLiteral("</Time_Constraints_List>")));
    // Ben has no entry, since neither of his limits is held. Ann's limits come as 5, 4, 6, so a
    // smaller later value must replace the earlier one and a larger later value must not.
    ASSERT_EQ(data.teacherMaxHoursDaily.size(), 1u);
    EXPECT_EQ(*data.teacherMaxHoursDaily.find(QStringLiteral("Ann")), 4);
    // The limit of 1 at weight 50 would be the smallest, so the result 6 shows that weight is
    // checked before the minimum is taken.
    EXPECT_EQ(data.teachersMaxHoursDaily, 6);
    std::vector<std::pair<QString, qint64>> counts(data.unmappedConstraints.begin(), data.unmappedConstraints.end());
    // Three come from Ben's two limits and the nameless teacher's, one from the half-weight limit
    // for all teachers. Limits superseded by a smaller one are not counted.
    const std::vector<std::pair<QString, qint64>> expected{
        {QStringLiteral("ConstraintTeacherMaxHoursDaily"), 3}, {QStringLiteral("ConstraintTeachersMaxHoursDaily"), 1}};
    EXPECT_EQ(counts, expected);
}

TEST(FetXmlParserTest, ListsAreReadWhateverTheirOrderInTheFile)
{
    // Constraints before the week, and the space list before the time list.
    const FetData data = FetXmlParser::parse(fetWith(QStringLiteral(
        "<Space_Constraints_List><ConstraintRoomNotAvailableTimes/><ConstraintTeacherHomeRoom/>"
        "</Space_Constraints_List>"
        "<Time_Constraints_List><ConstraintTeacherNotAvailableTimes><Teacher>T</Teacher>"
        "<Not_Available_Time><Day>Tue</Day><Hour>2</Hour></Not_Available_Time></ConstraintTeacherNotAvailableTimes>"
        "<ConstraintTeacherHomeRoom/><ConstraintMinDaysBetweenActivities/></Time_Constraints_List>"
        "<Days_List><Day><Name>Mon</Name></Day><Day><Name>Tue</Name></Day></Days_List>"
        "<Hours_List><Hour><Name>1</Name></Hour><Hour><Name>2</Name></Hour></Hours_List>")));
    // Tue and hour 2 can be turned into positions only once the week is known, yet the week stands
    // last in this document.
    EXPECT_EQ(data.teacherUnavailability.find(QStringLiteral("T"))->keys(), QStringList{QStringLiteral("1:1")});
    std::vector<std::pair<QString, qint64>> counts(data.unmappedConstraints.begin(), data.unmappedConstraints.end());
    // Kinds from the time list come first although the space list precedes it in the file.
    // ConstraintTeacherHomeRoom occurs once in each list, so its counts add up to 2 and it keeps
    // its place from the time list.
    const std::vector<std::pair<QString, qint64>> expected{
        {QStringLiteral("ConstraintTeacherHomeRoom"), 2},
        {QStringLiteral("ConstraintMinDaysBetweenActivities"), 1},
        {QStringLiteral("ConstraintRoomNotAvailableTimes"), 1},
    };
    EXPECT_EQ(counts, expected);
}

TEST(FetXmlParserTest, OnlyTheFirstListOfEachNameCounts)
{
    const FetData data = FetXmlParser::parse(fetWith(QStringLiteral(
        "<Days_List><Day><Name>A</Name></Day></Days_List><Days_List><Day><Name>B</Name></Day></Days_List>"
        "<Institution_Name> First </Institution_Name><Institution_Name>Second</Institution_Name>")));
    // The second list is ignored as a whole, not appended to the first.
    EXPECT_EQ(data.days, QStringList{QStringLiteral("A")});
    EXPECT_EQ(data.institutionName, QStringLiteral("First"));
}

TEST(FetXmlParserTest, BrokenXmlRaisesTheReadersError)
{
    // In order: a wrongly nested end tag, a root that is never closed, a declaration with no root,
    // a second root, and an entity that was never declared.
    const QString cases[] = {
        QStringLiteral("<fet><Days_List></fet>"),
        QStringLiteral("<fet><Days_List><Day><Name>A</Name></Day></Days_List>"),
        QStringLiteral("<?xml version=\"1.0\"?>"),
        QStringLiteral("<fet></fet><second/>"),
        fetWith(QStringLiteral("<Institution_Name>&undeclared;</Institution_Name>")),
    };
    for (const QString& text : cases)
        EXPECT_THROW(FetXmlParser::parse(text), FormatException) << text.toStdString();
}

TEST(FetXmlParserTest, RefusesDocumentTypeDeclarationsBeforeAnyEntityIsExpanded)
{
    for (const char* name : {"entity_bomb.fet", "external_entity.fet"}) {
        const QString message =
            test::errorMessageOf<FormatException>([&] { parseFetFixture(QString::fromLatin1(name)); });
        // The message must name the declaration, which shows that the refusal is due to it and not
        // to some later failure over an entity.
        EXPECT_TRUE(message.contains(QStringLiteral("document type declaration"))) << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("root:"))) << "nothing of the referenced file may show";
    }
    // A parameter-entity bomb inside the declaration is refused the same way.
    QString bomb = QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE fet [<!ENTITY % a \"xxxxxxxxxx\">");
    // Ten more entities, b to k, each repeat the one before ten times. Starting from the ten
    // characters of a, b would expand to 100 and k to 10^11, so the refusal has to come before
    // expansion.
    for (char c = 'b'; c <= 'k'; ++c) {
        bomb += QStringLiteral("<!ENTITY % %1 \"%2\">")
                    .arg(QChar::fromLatin1(c))
                    .arg(QString(QStringLiteral("%") + QChar::fromLatin1(c - 1) + u';').repeated(10));
    }
    bomb += QStringLiteral("%k;]><fet><Days_List/></fet>");
    EXPECT_THROW(FetXmlParser::parse(bomb), FormatException);
}

TEST(FetXmlParserTest, CountsThatSizeTheSchoolAreCapped)
{
    // Each text is well formed and goes past a single limit; the message fragment tells which
    // limit refused it, since every refusal has the same exception type.
    struct Case {
        QString text;
        QString expectedInMessage;
    };
    // The lists are one element over their caps. The last case closes all twenty nested elements
    // properly, so its error can only be about depth.
    const Case cases[] = {
        {fetWith(QStringLiteral("<Days_List>") + repeated(QStringLiteral("<Day><Name>D%1</Name></Day>"), 65)
             + QStringLiteral("</Days_List>")),
            QStringLiteral("more than 64 days")},
        {fetWith(QStringLiteral("<Hours_List>") + repeated(QStringLiteral("<Hour><Name>H%1</Name></Hour>"), 289)
             + QStringLiteral("</Hours_List>")),
            QStringLiteral("more than 288 hours")},
        {fetWith(QStringLiteral("<Activities_List>")
             + repeated(QStringLiteral("<Activity><Id>%1</Id></Activity>"), 100'001)
             + QStringLiteral("</Activities_List>")),
            QStringLiteral("more than 100000 activities")},
        {fetWith(QStringLiteral("<Teachers_List>")
             + repeated(QStringLiteral("<Teacher><Name>T%1</Name></Teacher>"), 50'001)
             + QStringLiteral("</Teachers_List>")),
            QStringLiteral("more than 50000 teachers")},
        {fetWith(QStringLiteral("<Activities_List><Activity>") + QStringLiteral("<x>").repeated(20)
             + QStringLiteral("</x>").repeated(20) + QStringLiteral("</Activity></Activities_List>")),
            QStringLiteral("nests elements")},
    };
    for (const Case& c : cases) {
        const QString message = test::errorMessageOf<FormatException>([&] { FetXmlParser::parse(c.text); });
        EXPECT_TRUE(message.contains(c.expectedInMessage)) << message.toStdString();
    }
    // At the caps themselves the file is read.
    const FetData atCaps = FetXmlParser::parse(fetWith(QStringLiteral("<Days_List>")
        + repeated(QStringLiteral("<Day><Name>D%1</Name></Day>"), 64) + QStringLiteral("</Days_List><Hours_List>")
        + repeated(QStringLiteral("<Hour><Name>H%1</Name></Hour>"), 288) + QStringLiteral("</Hours_List>")));
    // The caps are inclusive: 64 days and 288 hours are still read, one more of either is refused.
    EXPECT_EQ(atCaps.days.size(), 64);
    EXPECT_EQ(atCaps.hours.size(), 288);
}

}  // namespace
}  // namespace kt
