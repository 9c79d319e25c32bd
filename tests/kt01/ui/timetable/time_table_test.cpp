/*
 * Checks how the week grid places, stacks, builds and scrolls its boxes, how a wish grid fills it,
 * and how a full week looks in both themes. Boxes are created with new and handed to a table,
 * which puts them on its area widget, sizes them from day, slot and length, and builds them. The
 * small EmptyBox and ScriptedWisher classes make the results predictable. The screenshot test
 * combines all kinds of boxes with a time column, saves one image per theme and checks one border
 * pixel in it.
 */
#include "kt01/ui/timetable/time_table.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>

#include "kt01/objects/sessions/multi_session.h"
#include "kt01/time/wisher.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/timetable/box.h"
#include "kt01/ui/timetable/multi_lecture_session_renderer.h"
#include "kt01/ui/timetable/preferences_box.h"
#include "kt01/ui/timetable/session_boxes.h"
#include "kt01/ui/timetable/session_presentation_manager.h"
#include "kt01/ui/timetable/time_table_grid_painter.h"
#include "kt01/ui/timetable/timetable_fixture.h"
#include "kt01/ui/timetable/wisher_time_table.h"

namespace kt::test {
namespace {

// A wish grid of fixed values whose wish for one cell cannot be computed.
class ScriptedWisher : public Wisher {
public:
    // The sum modulo 5 runs through all wish values from 0 to 4, so a grid of these wishes shows
    // every wish colour. The throwing cell would otherwise have had the value 3, which differs
    // from the fallback of 0.
    int getWish(int day, int slot) const override
    {
        if (day == 1 && slot == 2)
            throw std::runtime_error("no grid");
        return (day + slot) % 5;
    }
};

// A plain box that shows nothing, to see where the grid puts it.
class EmptyBox : public TimeTableBox {
public:
    using TimeTableBox::TimeTableBox;
    QWidget* buildBox() override
    {
        ++builds;
        return new QWidget;
    }
    // Counts the calls of buildBox(), so that a test can tell one build from several.
    int builds = 0;
};

using TimeTableTest = TimetableSchoolTest;

TEST_F(TimeTableTest, PlacesEachBoxOnItsDayAndSlotsAndBuildsIt)
{
    // No test deletes these boxes: the table's area becomes their parent, and Qt deletes children
    // with their parent.
    auto* inside = new EmptyBox(2, 3, 2, false);
    auto* beyond = new EmptyBox(1, 9, 1, false);
    // Here the hour height comes before the day width; WisherTimeTable below takes them the other
    // way round.
    TimeTable table(*school->getTimeCollection(), {inside, beyond}, 60, 150);
    EXPECT_EQ(table.area()->size(), QSize(750, 480));
    // Day 2 starts at 2 * 150 = 300 and slot 3 at 3 * 60 = 180, and two slots are 120 px high. The
    // box on slot 9 of a day with 8 slots lands at the bottom edge, just outside the area.
    EXPECT_EQ(inside->geometry(), QRect(300, 180, 150, 120));
    EXPECT_EQ(beyond->geometry(), QRect(150, 480, 150, 60));
    EXPECT_EQ(inside->builds, 1);
    EXPECT_EQ(inside->parentWidget(), table.area());
    EXPECT_EQ(inside->visual()->parentWidget(), inside);
}

TEST_F(TimeTableTest, LaterBoxesLieAboveEarlierOnes)
{
    auto* below = new EmptyBox(0, 0, 1, false);
    auto* above = new EmptyBox(0, 0, 1, false);
    TimeTable table(*school->getTimeCollection(), {below, above}, 60, 150);
    table.resize(800, 520);
    // childAt() passes over hidden widgets, so the table has to be shown before the lookup.
    table.show();
    EXPECT_EQ(table.area()->childAt(QPoint(75, 30)), above->visual());
}

TEST_F(TimeTableTest, ScrollsSidewaysWhenNarrowerThanTheWeek)
{
    TimeTable table(*school->getTimeCollection(), {}, 60, 150);
    // The week needs 5 * 150 = 750 px.
    table.resize(400, 520);
    table.show();
    EXPECT_GT(table.horizontalScrollBar()->maximum(), 0);
}

TEST_F(TimeTableTest, AWeekThatFitsHasNothingToScroll)
{
    // At its own size hint, alone and beside a time column in a layout.
    TimeTable table(*school->getTimeCollection(), {}, 60, 150);
    table.resize(table.sizeHint());
    table.show();
    // Layout and scroll bar changes arrive as queued events, so the range is only final after they
    // have been handled.
    QApplication::processEvents();
    EXPECT_EQ(table.horizontalScrollBar()->maximum(), 0) << table.viewport()->width();
    EXPECT_FALSE(table.horizontalScrollBar()->isVisible());

    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(0);
    auto* column = new QWidget;
    column->setFixedWidth(72);
    layout->addWidget(column);
    auto* placed = new TimeTable(*school->getTimeCollection(), {}, 60, 150);
    layout->addWidget(placed);
    // The row's own hint adds margins and column to the table's hint, so the table should get just
    // the width it asks for.
    row.resize(row.sizeHint());
    row.show();
    QApplication::processEvents();
    EXPECT_EQ(placed->horizontalScrollBar()->maximum(), 0) << placed->viewport()->width();
    EXPECT_FALSE(placed->horizontalScrollBar()->isVisible());
}

TEST_F(TimeTableTest, WishGridShowsOneBoxPerSlotAndAFailedWishAsGood)
{
    ScriptedWisher wisher;
    WisherTimeTable table(wisher, *school->getTimeCollection(), 150, 60);
    // The table asks for its wishes while it is constructed; the exception is caught and logged
    // there, and the other boxes are still made.
    EXPECT_TRUE(console.contains(QStringLiteral("Error getting wish: no grid")));
    const auto& boxes = table.timeTable()->boxes();
    // Five days of eight slots, stored day after day, so a box is found at day * 8 + slot.
    ASSERT_EQ(boxes.size(), 40u);
    const auto* failed = dynamic_cast<const PreferencesBox*>(boxes[1 * 8 + 2]);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->value(), 0);
    const auto* other = dynamic_cast<const PreferencesBox*>(boxes[3 * 8 + 4]);
    EXPECT_EQ(other->value(), (3 + 4) % 5);
    EXPECT_EQ(other->geometry(), QRect(450, 240, 150, 60));
}

// A time column beside a week: what the fix-sessions panel shows.
class TimeColumn : public QWidget {
public:
    // Only a reference is kept, so the collection must outlive the column.
    explicit TimeColumn(const TimeCollection& collection)
        : m_collection(collection)
    {
        setFixedWidth(72);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The colours are looked up at each paint from the widget itself, which lets the column
        // follow the theme attached to the root.
        const AppColors colors = AppColors::of(this);
        QPainter painter(this);
        TimeColumnPainter(m_collection, 1, colors.border, colors.textSecondary, 8 * 60)
            .paint(painter, QSizeF(width() - 1, height()));
    }

private:
    const TimeCollection& m_collection;
};

TEST_F(TimeTableTest, ScreenshotOfAWeekWithEveryKindOfBox)
{
    mathsSession->setLocation(0, 1);
    mathsSession->setStatus(SessionStatus::fixed);
    Session* meeting = addMeetingSession(QStringLiteral("Staff meeting"));
    meeting->setLocation(2, 4);
    meeting->setStatus(SessionStatus::locked);
    GroupMultiLecture* languages = addLanguages();
    languages->subLectures()[0]->addProfessor(*ada);
    Session* languagesSession = languages->getSessions().front();
    languagesSession->setLocation(3, 0);
    languagesSession->setStatus(SessionStatus::autolocated);
    MultiSession* multi = addMultiSession();
    // The one session of each new lecture moves into the multi session, which is then placed as a
    // single block of two slots.
    for (const QString& name : {QStringLiteral("Art"), QStringLiteral("Music")}) {
        CourseLecture* lecture = addLecture(*course, name);
        ASSERT_TRUE(school->moveToMultiSession(*multi, *groupLectureOf(*group, lecture->id)->sessions().front()));
    }
    multi->setLocation(1, 5);
    multi->setLength(2);

    // A lecture box that is both selected and in conflict, and one of length 2.
    CourseLecture* physics = addLecture(*course, QStringLiteral("Physics"));
    Session* physicsSession = groupLectureOf(*group, physics->id)->sessions().front();
    physicsSession->setLocation(4, 2);
    physicsSession->setLength(2);

    // The multi-lecture session's box: the renderer's card in a plain box.
    class RenderedBox : public TimeTableBox {
    public:
        // Day 3 and slot 0 repeat the location given to the languages session above; the two have
        // to be changed together.
        RenderedBox(Session& session, int length)
            : TimeTableBox(3, 0, length, false)
            , m_session(session)
        {
        }
        QWidget* buildBox() override
        {
            return MultiLectureSessionRenderer::renderSession(
                m_session, nullptr, session_visuals::lectureBaseColor(m_session), false, false, false, {});
        }

    private:
        Session& m_session;
    };

    // Widgets are built afresh for each theme, while the school's sessions are shared by both
    // rounds.
    for (const bool dark : {false, true}) {
        QWidget root;
        AppColors::attach(&root, dark ? AppColors::dark() : AppColors::light());
        QPalette palette = root.palette();
        palette.setColor(QPalette::Window, AppColors::of(&root).surface);
        root.setPalette(palette);
        root.setAutoFillBackground(true);
        auto* layout = new QHBoxLayout(&root);
        layout->setContentsMargins(8, 8, 8, 8);
        layout->setSpacing(0);
        const TimeCollection& week = *school->getTimeCollection();
        std::vector<TimeTableBox*> boxes;
        // The temporary wisher lives only for this call; the boxes below receive plain numbers.
        const auto wishes = WisherTimeTable::wishValues(ScriptedWisher(), week);
        for (int day = 0; day < static_cast<int>(wishes.size()); ++day) {
            for (int slot = 0; slot < static_cast<int>(wishes[day].size()); ++slot)
                boxes.push_back(new PreferencesBox(day, slot, wishes[day][slot]));
        }
        // Session boxes are added after the wishes because later boxes lie on top.
        boxes.push_back(new LectureSessionBox(group, std::nullopt, *mathsSession));
        boxes.push_back(
            new LectureSessionBox(group, std::nullopt, *physicsSession, {.conflict = true, .isSelected = true}));
        boxes.push_back(new MeetingSessionBox(ada, *meeting));
        boxes.push_back(new MultiSessionBox(false, false, false, *multi));
        boxes.push_back(new RenderedBox(*languagesSession, 1));
        auto* table = new TimeTable(week, std::move(boxes), 60, 150);
        layout->addWidget(new TimeColumn(week));
        layout->addWidget(table);
        root.resize(root.sizeHint());
        root.show();
        // The scroll bar hides once the area's final width is known, after the queued events.
        QApplication::processEvents();
        EXPECT_FALSE(table->horizontalScrollBar()->isVisible());
        const QImage shot = root.grab().toImage();
        const QString name =
            dark ? QStringLiteral("timetable_week_dark.png") : QStringLiteral("timetable_week_light.png");
        ASSERT_TRUE(shot.save(screenshotPath(name)));
        // The conflicting card's border is drawn in the theme's danger colour.
        const QRect card = Box::cardRect(QRect(600, 120, 150, 120)).translated(8 + 72, 8);
        // The shift turns area coordinates into window ones: the 8 px margin and the 72 px column
        // to the left, and the margin above. This box is selected as well, so the pixel also shows
        // that conflict wins.
        EXPECT_EQ(shot.pixelColor(card.center().x(), card.top()), AppColors::of(&root).danger) << dark;
    }
}

}  // namespace
}  // namespace kt::test
