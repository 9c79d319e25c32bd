/*
 * Checks how one placed session becomes the data that the web viewer shows: its colours, its cell
 * text and its timing. The tests take ready sessions from a prepared school, change one where
 * needed and compare what the extractor returns. The cell text also decides whether a session gets
 * a reference to a separate full text, so the text tests and the reference tests rest on the same
 * two lessons, one on each side of the limit.
 */
#include "kt01/export/extractors/session_extractor.h"

#include <gtest/gtest.h>

#include "kt01/export/web_bundle_school.h"
#include "kt01/objects/sessions/meeting_session.h"

namespace kt::test {
namespace {

// The colour as set on the lecture, then the background and font colours expected from it.
struct ColorCase {
    const char* name;
    const char* lectureColor;
    const char* background;
    const char* font;
};

class SessionColors : public testing::TestWithParam<ColorCase> { };

TEST_P(SessionColors, KeepOnlyColoursTheViewerTakesAndContrastWithThem)
{
    WebBundleSchool s;
    // The colour override is set through GroupLecture, so the parent lecture has to be cast; the
    // check after it stops the test before a null pointer is used.
    auto* lecture = dynamic_cast<GroupLecture*>(s.maths->getParentLecture());
    ASSERT_NE(lecture, nullptr);
    lecture->setColorOverride(QString::fromLatin1(GetParam().lectureColor));
    const ColorData colors = SessionExtractor().extractColors(*s.maths);
    EXPECT_EQ(colors.backgroundColor, QString::fromLatin1(GetParam().background));
    EXPECT_EQ(colors.fontColor, QString::fromLatin1(GetParam().font));
}

// Hex colours are trimmed and put in capitals, but not lengthened: " #1976d2 " gives "#1976D2" and
// "#abc" gives "#ABC". Eight digits are kept with their alpha. A colour name, five digits or an
// empty text fall back to "#E3F2FD" with a black font. The name of a case becomes part of the
// test's name, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SessionColors,
    testing::Values(ColorCase{"ShortHex", "#abc", "#ABC", "#000000"},
        ColorCase{"Black", "#000000", "#000000", "#FFFFFF"}, ColorCase{"Yellow", "#FFFF00", "#FFFF00", "#000000"},
        ColorCase{"NamedColour", "salmon", "#E3F2FD", "#000000"},
        ColorCase{"TrimmedLowerCase", " #1976d2 ", "#1976D2", "#FFFFFF"},
        ColorCase{"WithAlpha", "#112233ff", "#112233FF", "#FFFFFF"},
        ColorCase{"FiveDigits", "#12345", "#E3F2FD", "#000000"},
        ColorCase{"Rgb", "rgb(0, 0, 0)", "rgb(0, 0, 0)", "#000000"},
        ColorCase{"Rgba", "rgba(10,20,30,0.5)", "rgba(10,20,30,0.5)", "#000000"},
        ColorCase{"Empty", "", "#E3F2FD", "#000000"}),
    [](const auto& info) { return std::string(info.param.name); });

// A stand-by session has no lecture to take a colour from; it must get the default pair, not fail.
TEST(SessionExtractor, SessionWithoutLectureGetsTheDefaultColours)
{
    StandBySession session;
    EXPECT_EQ(
        SessionExtractor().extractColors(session), (ColorData{QStringLiteral("#E3F2FD"), QStringLiteral("#000000")}));
}

// The second argument is the item whose page is being written, and a line that would only repeat
// that item is dropped.
TEST(SessionExtractor, TextIsTheCellsLinesOnePerLine)
{
    WebBundleSchool s;
    const SessionExtractor extractor;
    // On the group's own page its label is left out.
    EXPECT_EQ(extractor.extractSessionText(*s.fifty, s.group1A),
        QStringLiteral("Natural Sciences and Technology Workshop\nZoë Núñez"));
    // The title has 40 characters, the line break counts as 1 and the teacher's name has 9, which
    // makes 50. The limit tests below need exactly 50 and 51, so a changed name in the prepared
    // school breaks them.
    EXPECT_EQ(extractor.extractSessionText(*s.fifty, s.group1A).size(), 50);
    EXPECT_EQ(extractor.extractSessionText(*s.fiftyOne, s.group1A).size(), 51);
    // Elsewhere the groups come second, as in every export.
    EXPECT_EQ(extractor.extractSessionText(*s.fifty),
        QStringLiteral("Natural Sciences and Technology Workshop\nESO1: 1A\nZoë Núñez"));
}

// The limit is inclusive: 50 characters still fit and 51 need a reference. Without an item the
// group's line is added, and the lesson of 50 becomes 40 + 1 + 8 + 1 + 9 = 59, which is over the
// limit.
TEST(SessionExtractor, OnlyTextsLongerThanFiftyCharactersGetAReference)
{
    WebBundleSchool s;
    const SessionExtractor extractor;
    EXPECT_FALSE(extractor.needsMultiSessionDetail(*s.fifty, s.group1A));
    EXPECT_FALSE(extractor.extractSession(*s.fifty, s.group1A).multiSessionRef.has_value());
    EXPECT_TRUE(extractor.needsMultiSessionDetail(*s.fiftyOne, s.group1A));
    // The reference is built from the session's id, so it can be worked out again from the session
    // alone.
    EXPECT_EQ(extractor.extractSession(*s.fiftyOne, s.group1A).multiSessionRef,
        QStringLiteral("ms_") + QString::number(s.fiftyOne->id));
    // Seen from no item, all its lines make the same lesson too long for its cell.
    EXPECT_TRUE(extractor.needsMultiSessionDetail(*s.fifty));
}

// Days and slots count from 0. A session without a room has no room name, and the course name
// stays empty as well, since the group's label already holds the course.
TEST(SessionExtractor, PlacedSessionCarriesItsTextsAndTiming)
{
    WebBundleSchool s;
    const SessionData data = SessionExtractor().extractSession(*s.maths);
    EXPECT_EQ(data.lectureName, QStringLiteral("Maths"));
    EXPECT_EQ(data.professorName, QStringLiteral("Zoë Núñez"));
    EXPECT_EQ(data.studentGroupName, QStringLiteral("ESO1: 1A"));
    EXPECT_FALSE(data.roomName.has_value());
    EXPECT_FALSE(data.courseName.has_value());
    EXPECT_EQ(data.dayOfWeek, 0);
    EXPECT_EQ(data.timeSlot, 0);
    EXPECT_EQ(data.duration, 1);
    EXPECT_EQ(data.timeCollectionId, QString::number(s.hourly->id));
    EXPECT_EQ(data.startMinutes, 480);
    EXPECT_EQ(data.slotDurationMinutes, 60);
    EXPECT_EQ(data.durationMinutes, 120);
}

// A place that the collection does not cover is no error: the day is passed on as it is, while the
// collection's id and the three minute values stay empty together.
TEST(SessionExtractor, PlaceOutsideTheCollectionLeavesTheTimingEmpty)
{
    WebBundleSchool s;
    // Days count from 0, so this is the seventh day.
    s.maths->setLocation(6, 0);
    const SessionData data = SessionExtractor().extractSession(*s.maths);
    EXPECT_EQ(data.dayOfWeek, 6);
    EXPECT_FALSE(data.timeCollectionId.has_value());
    EXPECT_FALSE(data.startMinutes.has_value());
    EXPECT_FALSE(data.slotDurationMinutes.has_value());
    EXPECT_FALSE(data.durationMinutes.has_value());
}

}  // namespace
}  // namespace kt::test
