/*
 * Checks what a session's box displays for a given viewer, size, colour and status, and then the
 * card widget and the wish box on their own. The session tests take their group, professor, room
 * and maths session from the school fixture. Tests that look at real widgets go through build(),
 * which sizes, builds and shows a box and hands back its card and lines view. Line texts, base
 * colours and border rules are asked directly, with no widget on screen.
 */
#include "kt01/ui/timetable/session_boxes.h"

#include <gtest/gtest.h>

#include "kt01/objects/sessions/lecture_session.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/timetable/box.h"
#include "kt01/ui/timetable/preferences_box.h"
#include "kt01/ui/timetable/session_lines_view.h"
#include "kt01/ui/timetable/session_presentation_manager.h"
#include "kt01/ui/timetable/timetable_fixture.h"

namespace kt::test {
namespace {

// The card and its lines of a built box of the given height (150 px wide).
struct Built {
    // Both pointers stay null when the box's visual is not a card holding a lines view. They
    // describe the moment of the build, so after a change that rebuilds the box, visual() has to
    // be asked again.
    Box* card = nullptr;
    SessionLinesView* content = nullptr;
};

Built build(TimeTableBox& box, int height = 80)
{
    box.resize(150, height);
    box.build();
    box.show();  // a hidden widget gets its resize events only when shown
    Built built;
    built.card = qobject_cast<Box*>(box.visual());
    built.content = built.card ? qobject_cast<SessionLinesView*>(built.card->child()) : nullptr;
    return built;
}

// A box whose lines have exactly `available` px: 4 px bottom inset and 2 px padding above and below.
int boxHeightForLines(int available)
{
    // For 14 px of lines this gives 14 + 4 + 4 = 22.
    return available + Box::kBottomInset + 4;
}

using SessionBoxTest = TimetableSchoolTest;

TEST_F(SessionBoxTest, LinesDependOnWhoseTimetableShowsTheBox)
{
    struct Case {
        const KTObject* view;
        QStringList lines;
    };
    // A group and a professor do not see their own name in the lines, but a room still lists
    // itself. Without a viewer all four lines appear.
    const Case cases[] = {
        {group, {"Mathematics", "Ada", "R1"}},
        {ada, {"Mathematics", "A", "R1"}},
        {room, {"Mathematics", "A", "Ada", "R1"}},
        {nullptr, {"Mathematics", "A", "Ada", "R1"}},
    };
    for (const Case& c : cases) {
        LectureSessionBox box(c.view, std::nullopt, *mathsSession);
        EXPECT_EQ(box.lines(), c.lines) << (c.view ? c.view->className().toStdString() : "none");
    }
}

TEST_F(SessionBoxTest, OnlyTheLinesThatFitAreShown)
{
    struct Case {
        int available;
        int lecture;  // rows 14 then 11
        int meeting;  // rows 14 then 12
    };
    // A lecture's second line needs 14 + 11 = 25 px and its third 36, while a meeting's second
    // needs 14 + 12 = 26, so at 25 px the two differ. At 200 px the text runs out before the
    // space: four lines for a lecture seen by a room, two for a meeting.
    const Case cases[] = {{13, 0, 0}, {14, 1, 1}, {20, 1, 1}, {25, 2, 1}, {26, 2, 2}, {36, 3, 2}, {200, 4, 2}};
    Session* meetingSession = addMeetingSession(QStringLiteral("Staff"));
    for (const Case& c : cases) {
        LectureSessionBox lecture(room, std::nullopt, *mathsSession);
        EXPECT_EQ(build(lecture, boxHeightForLines(c.available)).content->visibleLines().size(), c.lecture)
            << c.available;
        MeetingSessionBox meeting(room, *meetingSession);
        EXPECT_EQ(build(meeting, boxHeightForLines(c.available)).content->visibleLines().size(), c.meeting)
            << c.available;
    }
    // Either no height or no lines gives zero.
    EXPECT_EQ(session_visuals::linesThatFit(3, 0, 14, 11), 0);
    EXPECT_EQ(session_visuals::linesThatFit(0, 100, 14, 11), 0);
}

TEST_F(SessionBoxTest, ALabelOverrideReplacesTheLines)
{
    // The line break in the override splits it into separate lines, and nothing of the lecture's
    // own text is added.
    LectureSessionBox box(group, QStringLiteral("Line one\nLine two"), *mathsSession);
    EXPECT_EQ(build(box).content->lines(), QStringList({"Line one", "Line two"}));
}

TEST_F(SessionBoxTest, AMeetingShowsItsNameAndRoomsInEveryView)
{
    Session* session = addMeetingSession(QStringLiteral("Staff"));
    // The element type is spelled out because the three pointers have different classes, from
    // which a braced list cannot deduce a common one.
    for (const KTObject* view : std::initializer_list<const KTObject*>{group, ada, room})
        EXPECT_EQ(SessionPresentationManager::get(*session, view), QStringList({"Staff", "R1"}));
}

TEST_F(SessionBoxTest, ASessionWithoutOwnerShowsItsId)
{
    // With no lecture set there is no name to show, so the text falls back to the id.
    auto loose = std::make_unique<SimpleLectureSession>();
    loose->id = 42;
    EXPECT_EQ(SessionPresentationManager::get(*loose, group), QStringList({"Session 42"}));
}

TEST_F(SessionBoxTest, BaseColourComesFromTheLectureText)
{
    struct Case {
        std::optional<QString> text;
        QRgb expected;
        bool logged;
    };
    // A text without the leading # falls back to light blue silently. One that starts with # but
    // cannot be read as a colour falls back too, and also logs.
    const Case cases[] = {
        {QStringLiteral("#00FF00"), 0xFF00FF00, false},
        {QStringLiteral("00FF00"), session_visuals::kLightBlue, false},
        {QStringLiteral("#zz0000"), session_visuals::kLightBlue, true},
    };
    for (const Case& c : cases) {
        // Without this a message logged by an earlier case would count for the next one.
        console.clear();
        mathsA->setColorOverride(c.text);
        EXPECT_EQ(session_visuals::lectureBaseColor(*mathsSession).rgba(), c.expected) << c.text->toStdString();
        EXPECT_EQ(console.contains(QStringLiteral("Error getting color: ")), c.logged) << c.text->toStdString();
    }
    // A session with no lecture gets the same fallback colour.
    auto loose = std::make_unique<SimpleLectureSession>();
    EXPECT_EQ(session_visuals::lectureBaseColor(*loose).rgba(), session_visuals::kLightBlue);

    // The box's own override wins over the lecture, which still carries "#zz0000" from the last
    // case. The card is painted in the fill tone derived from the base colour, not in the base
    // colour itself.
    LectureSessionBox overridden(group, std::nullopt, *mathsSession, {.colorOverride = QColor(Qt::red)});
    EXPECT_EQ(overridden.baseColor(), QColor(Qt::red));
    EXPECT_EQ(build(overridden).card->color(), SessionTones::fromBase(Qt::red).fill);
}

TEST_F(SessionBoxTest, StatusIconFollowsTheSessionAndIsNeverShownUnplaced)
{
    struct Case {
        SessionStatus status;
        std::optional<char16_t> icon;
    };
    const Case cases[] = {
        {SessionStatus::fixed, session_visuals::kFixedIcon},
        {SessionStatus::locked, session_visuals::kLockedIcon},
        {SessionStatus::autolocated, session_visuals::kAutolocatedIcon},
        {SessionStatus::free, std::nullopt},
    };
    // Both boxes show the same session, so one status change reaches them together and only the
    // unplaced flag can explain a difference.
    LectureSessionBox placed(group, std::nullopt, *mathsSession);
    LectureSessionBox unplaced(group, std::nullopt, *mathsSession, {.isUnplaced = true});
    build(placed);
    build(unplaced);
    for (const Case& c : cases) {
        mathsSession->setStatus(c.status);  // the boxes rebuild themselves
        // The content is fetched again for each status because the rebuild may have replaced the
        // widget seen before.
        const auto* content = qobject_cast<Box*>(placed.visual())->child();
        EXPECT_EQ(qobject_cast<const SessionLinesView*>(content)->style().statusIcon, c.icon);
        const auto* unplacedContent = qobject_cast<Box*>(unplaced.visual())->child();
        EXPECT_EQ(qobject_cast<const SessionLinesView*>(unplacedContent)->style().statusIcon, std::nullopt);
    }
}

TEST(Box, BorderShowsConflictBeforeSelection)
{
    const AppColors colors = AppColors::light();
    struct Case {
        bool selected, conflict;
        QColor color;
        int width;
    };
    // Either flag makes the border 2 px wide; with both set the colour is the conflict's.
    const Case cases[] = {{false, false, colors.border, 1}, {true, false, colors.accent, 2},
        {false, true, colors.danger, 2}, {true, true, colors.danger, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(Box::borderColor(colors, c.selected, c.conflict), c.color) << c.selected << c.conflict;
        EXPECT_EQ(Box::borderWidth(c.selected, c.conflict), c.width) << c.selected << c.conflict;
    }
}

TEST(Box, CardIsInsetAndContentSitsRightOfTheStripes)
{
    // The card leaves 5 px free at the left and right and 4 at the bottom: 150 - 10 = 140 and 60 -
    // 4 = 56.
    const QRect card = Box::cardRect(QRect(0, 0, 150, 60));
    EXPECT_EQ(card, QRect(5, 0, 140, 56));
    // Each stripe takes 4 px from the left while the right edge stays at 145: three stripes start
    // the content at 5 + 12 = 17, and the two of the shown card below at 13.
    EXPECT_EQ(Box::contentRect(card, 3), QRect(17, 0, 128, 56));
    Box single(Qt::white, new QWidget, false, false, Qt::red);
    // A list of stripes replaces the single stripe colour, so red is gone here.
    Box many(Qt::white, new QWidget, false, false, Qt::red, {Qt::green, Qt::blue});
    EXPECT_EQ(single.stripes(), QList<QColor>({Qt::red}));
    EXPECT_EQ(many.stripes(), QList<QColor>({Qt::green, Qt::blue}));
    many.resize(150, 60);
    many.show();
    EXPECT_EQ(many.child()->geometry(), QRect(13, 0, 132, 56));
}

TEST(PreferencesBox, WishColours)
{
    struct Case {
        int value;
        QRgb rgb;
        double opacity;
    };
    // Wishes run from 0 to 4; a value on either side of that range gives a fully transparent
    // colour, whose rgb part is then not compared.
    const Case cases[] = {{0, 0xFF4CAF50, 0.3}, {1, 0xFFFF9800, 0.5}, {2, 0xFFF44336, 0.6}, {3, 0xFFFFEB3B, 0.5},
        {4, 0xFF616161, 1.0}, {5, 0, 0}, {-1, 0, 0}};
    for (const Case& c : cases) {
        const QColor color = PreferencesBox::colorFor(c.value);
        EXPECT_NEAR(color.alphaF(), c.opacity, 0.01) << c.value;
        if (c.opacity > 0) {
            // rgb() reports every colour as opaque, which is why the opacity is checked separately
            // above.
            EXPECT_EQ(color.rgb(), c.rgb | 0xFF000000u) << c.value;
        }
        EXPECT_EQ(PreferencesBox::showsCross(c.value), c.value == 2) << c.value;
    }
    PreferencesBox box(1, 2, 2);
    EXPECT_EQ(box.length(), 1);
    EXPECT_FALSE(box.isSelected());
}

}  // namespace
}  // namespace kt::test
