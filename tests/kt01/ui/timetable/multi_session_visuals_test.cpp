/*
 * Checks how synchronised sessions look in the timetable, for two kinds of card. A multi-session
 * gathers sessions of separate lectures and is drawn by its own box; a session of a multi-lecture
 * is drawn by a static renderer. Both end in a Box that holds a lines view, so the tests unwrap
 * the card down to that view and read its lines and style. Tooltips, stripes and names are
 * compared with values derived from the members.
 */
#include <gtest/gtest.h>

#include "kt01/objects/sessions/lecture_session.h"
#include "kt01/objects/sessions/multi_lecture_session.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/timetable/box.h"
#include "kt01/ui/timetable/multi_lecture_session_renderer.h"
#include "kt01/ui/timetable/session_boxes.h"
#include "kt01/ui/timetable/session_lines_view.h"
#include "kt01/ui/timetable/session_presentation_manager.h"
#include "kt01/ui/timetable/timetable_fixture.h"

namespace kt::test {
namespace {

// Adds helpers to the shared timetable school for building a multi-session from lecture names and
// for reaching the text view inside its box.
class MultiSessionBoxTest : public TimetableSchoolTest {
protected:
    // A multi-session holding the first session of each named lecture of group A.
    MultiSession* synchronise(const QStringList& lectureNames)
    {
        // Members are added in the order of the names, which tests rely on when they take the
        // first member or expect names in sequence.
        MultiSession* multi = addMultiSession();
        for (const QString& name : lectureNames) {
            CourseLecture* lecture = addLecture(*course, name);
            GroupLecture* groupLecture = groupLectureOf(*group, lecture->id);
            EXPECT_TRUE(school->moveToMultiSession(*multi, *groupLecture->sessions().front()));
        }
        return multi;
    }

    SessionLinesView* content(MultiSessionBox& box, int height)
    {
        // The size is set before build() and show(), since the lines that fit depend on the
        // height. The returned view belongs to the box and must not outlive it.
        box.resize(150, height);
        box.build();
        box.show();
        return qobject_cast<SessionLinesView*>(qobject_cast<Box*>(box.visual())->child());
    }
};

TEST_F(MultiSessionBoxTest, ShowsAtMostThreeStripesInTheMembersColours)
{
    MultiSession* multi = synchronise({"L1", "L2", "L3", "L4", "L5"});
    const QList<QColor> stripes = session_visuals::multiSessionStripes(*multi);
    ASSERT_EQ(stripes.size(), 3);
    const auto members = multi->getChildSessions(MultiSession::kEveryWeek);
    const auto* first = dynamic_cast<GroupLecture*>(members[0]->getLecture());
    const QColor base = QColor::fromRgba(first->color().displayColor().toArgb());
    // A stripe uses the accent tone derived from the member's colour, not the colour itself.
    EXPECT_EQ(stripes[0], SessionTones::fromBase(base).accent);
    // Without members there is still one stripe, in the neutral colour.
    EXPECT_EQ(session_visuals::multiSessionStripes(*addMultiSession()),
        QList<QColor>({QColor::fromRgba(session_visuals::kNeutralStripe)}));
}

TEST_F(MultiSessionBoxTest, NamesAreDistinctAliasesAtMostTwo)
{
    MultiSession* multi = synchronise({"Art", "Music", "Drama"});
    EXPECT_EQ(session_visuals::multiSessionDisplayNames(*multi), QStringList({"Art", "Music"}));
    // The same alias on all three, with blanks around it, must be trimmed and then shown once.
    for (Session* member : multi->getChildSessions(MultiSession::kEveryWeek))
        member->getLecture()->setAlias(QStringLiteral(" Arts "));
    EXPECT_EQ(session_visuals::multiSessionDisplayNames(*multi), QStringList({"Arts"}));
}

TEST_F(MultiSessionBoxTest, RowsOf13PxAndTheMultiWordWhenNothingIsNamed)
{
    MultiSession* named = synchronise({"Art", "Music"});
    MultiSession* empty = addMultiSession();
    struct Case {
        int available;
        QStringList namedLines;
        QStringList emptyLines;
    };
    // A row takes 13 px: 12 fits none, 15 fits one and 26 fits two. The word for an unnamed box
    // needs 16, so it is still missing at 15.
    const Case cases[] = {{12, {}, {}}, {15, {"Art"}, {}}, {16, {"Art"}, {"MULTI"}}, {26, {"Art", "Music"}, {"MULTI"}}};
    for (const Case& c : cases) {
        MultiSessionBox namedBox(false, false, false, *named);
        // The inset is added so that `available` is the height left for the text.
        EXPECT_EQ(content(namedBox, c.available + Box::kBottomInset)->visibleLines(), c.namedLines) << c.available;
        MultiSessionBox emptyBox(false, false, false, *empty);
        EXPECT_EQ(content(emptyBox, c.available + Box::kBottomInset)->visibleLines(), c.emptyLines) << c.available;
    }
}

TEST_F(MultiSessionBoxTest, TooltipListsEveryMemberWithGroupTeachersAndRooms)
{
    MultiSession* multi = synchronise({"Art", "Music"});
    auto* art = dynamic_cast<GroupLecture*>(multi->getChildSessions(MultiSession::kEveryWeek)[0]->getLecture());
    art->addProfessor(*ada);
    art->assignRoom(*room);
    // Music has neither teacher nor room, so those lines are left out and not printed empty.
    EXPECT_EQ(session_visuals::multiSessionTooltip(*multi),
        QStringLiteral("Synchronized Sessions (2):\n\nArt\n  Group: A\n  Prof: Ada\n  Room: R1\n\nMusic\n  Group: A"));
    MultiSessionBox box(false, false, false, *multi);
    box.build();
    EXPECT_EQ(box.visual()->toolTip(), session_visuals::multiSessionTooltip(*multi));
}

TEST_F(MultiSessionBoxTest, MarkAlwaysStatusIconOnlyWhenPlaced)
{
    MultiSession* multi = synchronise({"Art"});
    multi->setStatus(SessionStatus::fixed);
    MultiSessionBox placed(false, false, false, *multi);
    // The two boxes differ in the last flag alone, so the missing status icon is due to being
    // unplaced and not to the session.
    MultiSessionBox unplaced(false, false, true, *multi);
    EXPECT_EQ(content(placed, 40)->style().statusIcon, session_visuals::kFixedIcon);
    EXPECT_EQ(content(unplaced, 40)->style().statusIcon, std::nullopt);
    EXPECT_EQ(content(unplaced, 40)->style().cornerMark, session_visuals::kMultiSessionMark);
    EXPECT_EQ(placed.colorOverride(), QColor::fromRgba(MultiSessionBox::kGrey));
}

class MultiLectureRendererTest : public TimetableSchoolTest { };

TEST_F(MultiLectureRendererTest, RecognisesSessionsOfMultiLecturesOnly)
{
    GroupMultiLecture* languages = addLanguages();
    ASSERT_FALSE(languages->getSessions().empty());
    Session* multiSession = languages->getSessions().front();
    auto loose = std::make_unique<SimpleLectureSession>();
    EXPECT_TRUE(MultiLectureSessionRenderer::isMultiLectureSession(*multiSession));
    EXPECT_FALSE(MultiLectureSessionRenderer::isMultiLectureSession(*mathsSession));
    // A lecture passed in takes the place of the session's own, so even the maths session is
    // recognised. A session without any lecture is refused all the same.
    EXPECT_TRUE(MultiLectureSessionRenderer::isMultiLectureSession(*mathsSession, languages));
    EXPECT_FALSE(MultiLectureSessionRenderer::isMultiLectureSession(*loose, languages));
}

TEST_F(MultiLectureRendererTest, TooltipHasAHeadingAndOneBlockPerSubLecture)
{
    GroupMultiLecture* languages = addLanguages();
    // The teacher goes to one sub-lecture and the room to the other, which shows that a block
    // lists its own data and not that of the whole lecture.
    languages->subLectures()[0]->addProfessor(*ada);
    languages->subLectures()[1]->assignRoom(*room);
    Session* session = languages->getSessions().front();
    std::unique_ptr<QWidget> card(
        MultiLectureSessionRenderer::renderSession(*session, nullptr, Qt::blue, false, false, false, {}));
    EXPECT_EQ(card->toolTip(),
        QStringLiteral(
            "Synchronized SubLectures (2):\n\nFrench\n  Group: A\n  Prof: Ada\n\nGerman\n  Group: A\n  Room: R1"));
    std::unique_ptr<QWidget> plain(
        MultiLectureSessionRenderer::renderSession(*mathsSession, nullptr, Qt::blue, false, false, false, {}));
    EXPECT_TRUE(plain->toolTip().isEmpty());
}

TEST_F(MultiLectureRendererTest, LinesAndStyles)
{
    GroupMultiLecture* languages = addLanguages();
    Session* session = languages->getSessions().front();
    auto loose = std::make_unique<SimpleLectureSession>();
    // A session without a lecture has no name to show and falls back to a fixed one.
    EXPECT_EQ(MultiLectureSessionRenderer::lines(*loose, {}), QStringList({"MultiLecture", "MULTI"}));
    EXPECT_EQ(MultiLectureSessionRenderer::lines(*session, {}), QStringList({languages->getName(), "MULTI"}));

    // The given text replaces the default lines and is split at the line break; equal lines are
    // both kept.
    std::unique_ptr<QWidget> card(MultiLectureSessionRenderer::renderSession(
        *session, nullptr, Qt::blue, true, false, false, QStringLiteral("Same\nSame")));
    auto* box = qobject_cast<Box*>(card.get());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->conflict());
    EXPECT_EQ(box->color(), SessionTones::fromBase(Qt::blue).fill);
    auto* content = qobject_cast<SessionLinesView*>(box->child());
    EXPECT_EQ(content->lines(), QStringList({"Same", "Same"}));
    EXPECT_TRUE(content->style().firstStyleByText);
    // Two rows of 13 px would need 26, more than this card has; unlike the multi-session box, it
    // keeps both lines.
    card->resize(150, 20);  // no line is dropped for lack of height
    card->show();
    EXPECT_EQ(content->visibleLines().size(), 2);
}

TEST_F(MultiLectureRendererTest, StatusIconNeverForUnplacedSessions)
{
    // The icon the card draws.
    const auto iconOf = [&](bool isUnplaced) -> std::optional<char16_t> {
        // A new card is rendered per call, so it reflects the status set just before. The icon is
        // returned by value because the card is destroyed on return.
        std::unique_ptr<QWidget> card(
            MultiLectureSessionRenderer::renderSession(*mathsSession, nullptr, Qt::blue, false, false, isUnplaced, {}));
        auto* box = qobject_cast<Box*>(card.get());
        const auto* content = box ? qobject_cast<SessionLinesView*>(box->child()) : nullptr;
        // Tells a card without a lines view from one without an icon, as both return an empty
        // value.
        EXPECT_NE(content, nullptr);
        return content ? content->style().statusIcon : std::nullopt;
    };
    mathsSession->setStatus(SessionStatus::fixed);
    EXPECT_EQ(iconOf(false), session_visuals::kFixedIcon);
    // The session is still fixed here; being unplaced is enough to hide the icon.
    EXPECT_EQ(iconOf(true), std::nullopt);
    mathsSession->setStatus(SessionStatus::free);
    EXPECT_EQ(iconOf(false), std::nullopt);
}

}  // namespace
}  // namespace kt::test
