/*
 * Checks the arithmetic that turns a week's slots into pixels, and the painters that draw lines
 * and times from it. week() builds collections with chosen slot lengths and start times, and
 * labels() and ys() reduce the computed rows to lists that compare in one step. The painter tests
 * either ask for the label rectangles or paint into an image and look at single pixels, so lines
 * and text are drawn in colours that differ from the white ground.
 */
#include "kt01/ui/timetable/timetable_geometry.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "kt01/time/time_collection.h"
#include "kt01/ui/timetable/time_table_grid_painter.h"

namespace kt::test {
namespace {

// `days` days of `slots` back-to-back slots of `minutes` from the start time.
std::unique_ptr<TimeCollection> week(int days, int slotCount, int minutes, int startHour = 8, int startMinute = 0)
{
    auto collection = std::make_unique<TimeCollection>(QStringLiteral("Week"));
    collection->initialize(days);
    collection->setStartHour(startHour);
    collection->setStartMinute(startMinute);
    for (int day = 0; day < days; ++day) {
        // initialize() already gives each day slots of its own; they are dropped so that the day
        // holds only those added below.
        collection->setNumSlots(day, 0);
        // Each slot starts where the one before it ends: from 8:00 with 45 minutes the starts are
        // 480, 525 and 570.
        for (int slot = 0; slot < slotCount; ++slot)
            collection->addSlot(
                day, startHour * 60 + startMinute + slot * minutes, minutes, TimeCollection::kClassSlot);
    }
    return collection;
}

QStringList labels(const std::vector<TimeTableGeometry::Row>& rows)
{
    QStringList result;
    for (const auto& row : rows)
        result.append(row.label);
    return result;
}

std::vector<double> ys(const std::vector<TimeTableGeometry::Row>& rows)
{
    std::vector<double> result;
    for (const auto& row : rows)
        result.push_back(row.y);
    return result;
}

TEST(TimeTableGeometry, AWeekOfHourSlotsIs750By480WithARowPerHour)
{
    const auto collection = week(5, 8, 60);
    // Width is 5 days * 150 and height 8 slots * 60.
    EXPECT_EQ(TimeTableGeometry::areaSize(*collection, 150, 60), QSizeF(750, 480));
    const auto rows = TimeTableGeometry::gridRows(*collection, 60);
    // A grid row marks the end of a slot, so the first one is at 60 with 9:00, and the line at the
    // top has no row.
    EXPECT_EQ(ys(rows), (std::vector<double>{60, 120, 180, 240, 300, 360, 420, 480}));
    EXPECT_EQ(labels(rows), QStringList({"9:00", "10:00", "11:00", "12:00", "13:00", "14:00", "15:00", "16:00"}));
}

TEST(TimeTableGeometry, BoxRectangles)
{
    const auto collection = week(5, 8, 60);
    struct Case {
        int day, hour, length;
        QRectF expected;
    };
    const Case cases[] = {
        {2, 3, 2, QRectF(300, 180, 150, 120)}, {0, 0, 1, QRectF(0, 0, 150, 60)},
        {4, 7, 3, QRectF(600, 420, 150, 60)},  // slots past the end do not count
        {1, 9, 1, QRectF(150, 480, 150, 60)},  // past the last slot: bottom of the day, one hour high
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeTableGeometry::boxRect(*collection, c.day, c.hour, c.length, 150, 60), c.expected)
            << c.day << "," << c.hour << "," << c.length;
}

TEST(TimeTableGeometry, ShortSlotsMakeShortRowsWhileTheAreaCountsSlots)
{
    const auto collection = week(5, 8, 45);
    // The height is slots times hour height, 8 * 60, although 45-minute slots fill only 8 * 45 =
    // 360 px of it.
    EXPECT_EQ(TimeTableGeometry::areaSize(*collection, 150, 60), QSizeF(750, 480));
    // At 60 px per hour one minute is one pixel.
    EXPECT_EQ(ys(TimeTableGeometry::gridRows(*collection, 60)).front(), 45);
    EXPECT_EQ(labels(TimeTableGeometry::gridRows(*collection, 60)).front(), QStringLiteral("8:45"));
}

TEST(TimeTableGeometry, DaysOfDifferentLengthsPlaceBoxesOnTheirOwnSlots)
{
    auto collection = week(2, 4, 60);
    // Day 1 gets slots of 30 and 90 minutes in place of its four hours. Its second slot therefore
    // starts at 30 px and is 90 px high, which an even grid would put at 60.
    collection->setNumSlots(1, 0);
    collection->addSlot(1, 8 * 60, 30, TimeCollection::kClassSlot);
    collection->addSlot(1, 8 * 60 + 30, 90, TimeCollection::kClassSlot);
    EXPECT_EQ(TimeTableGeometry::boxRect(*collection, 1, 1, 1, 100, 60), QRectF(100, 30, 100, 90));
    EXPECT_EQ(TimeTableGeometry::gridRows(*collection, 60).size(), 4u);  // rows follow day 0
}

TEST(TimeTableGeometry, LabelsWrapPastMidnight)
{
    const auto collection = week(1, 2, 60, 23, 30);
    // The slots end at 24:30 and 25:30 counted from the first midnight, and the labels start again
    // from zero.
    EXPECT_EQ(labels(TimeTableGeometry::gridRows(*collection, 60)), QStringList({"0:30", "1:30"}));
    // The column also labels its first line, so two slots give three times here and only two in
    // the grid.
    EXPECT_EQ(labels(TimeTableGeometry::timeColumnRows(*collection, 1, 23 * 60 + 30)),
        QStringList({"23:30", "0:30", "1:30"}));
    // Minutes are padded to two digits, hours are not, as in 9:00.
    EXPECT_EQ(TimeTableGeometry::formatMinuteOfDay(13 * 60 + 5), QStringLiteral("13:05"));
}

TEST(TimeTableGeometry, TimeColumnRowsStartAtTheGivenMinute)
{
    const auto collection = week(1, 3, 45);
    // The second argument is the number of pixels per minute: 45 minutes at 2 px make rows 90 px
    // apart.
    const auto rows = TimeTableGeometry::timeColumnRows(*collection, 2, 8 * 60);
    // The first line carries the day's start: no row goes without a time.
    EXPECT_EQ(ys(rows), (std::vector<double>{0, 90, 180, 270}));
    EXPECT_EQ(labels(rows), QStringList({"8:00", "8:45", "9:30", "10:15"}));
}

// Columns of the image's row y whose pixel has the colour.
std::vector<int> columnsOf(const QImage& image, int y, QRgb color)
{
    std::vector<int> xs;
    // Only exact matches count, so a line blended with its surroundings would be missed.
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixel(x, y) == color)
            xs.push_back(x);
    }
    return xs;
}

TEST(TimeTableGridPainter, DrawsSixDayLinesAndARowLinePerSlotOverTheWholeArea)
{
    const auto collection = week(5, 8, 45);
    // One pixel more than the painted size each way, because the last day line is drawn at x =
    // 750.
    QImage image(751, 481, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TimeTableGridPainter(*collection, 150, 60, Qt::red, Qt::blue).paint(painter, QSizeF(750, 480));
    painter.end();
    // Row 470 lies below the last slot line at 360, so only the day lines cross it: five days have
    // six of them.
    EXPECT_EQ(columnsOf(image, 470, qRgb(255, 0, 0)), (std::vector<int>{0, 150, 300, 450, 600, 750}));
    // x = 75 is the middle of the first day, away from the day lines. The top line is drawn
    // although gridRows() has no row for it.
    for (int y : {0, 45, 90, 360})
        EXPECT_EQ(image.pixel(75, y), qRgb(255, 0, 0)) << y;
    EXPECT_EQ(image.pixel(75, 400), qRgb(255, 255, 255));  // below the last 45-minute row
}

TEST(TimeColumnPainter, RepaintsOnlyWhenAnInputChanges)
{
    const auto collection = week(1, 3, 60);
    // Equal in content to the first collection but a separate object, which is enough to ask for a
    // repaint below.
    const auto other = week(1, 3, 60);
    const TimeColumnPainter base(*collection, 1, Qt::gray, Qt::black, 480);
    EXPECT_FALSE(TimeColumnPainter(*collection, 1, Qt::gray, Qt::black, 480).shouldRepaint(base));
    EXPECT_TRUE(TimeColumnPainter(*collection, 2, Qt::gray, Qt::black, 480).shouldRepaint(base));
    EXPECT_TRUE(TimeColumnPainter(*collection, 1, Qt::red, Qt::black, 480).shouldRepaint(base));
    EXPECT_TRUE(TimeColumnPainter(*collection, 1, Qt::gray, Qt::red, 480).shouldRepaint(base));
    EXPECT_TRUE(TimeColumnPainter(*collection, 1, Qt::gray, Qt::black, 500).shouldRepaint(base));
    EXPECT_TRUE(TimeColumnPainter(*other, 1, Qt::gray, Qt::black, 480).shouldRepaint(base));
    // The extra argument is the room above and below the column; leaving it out does not mean 8.
    EXPECT_TRUE(TimeColumnPainter(*collection, 1, Qt::gray, Qt::black, 480, 8).shouldRepaint(base));
    EXPECT_EQ(base.width(), 72);
}

// With room above and below, the first and the last time stand centred on their lines; without,
// they are pushed inside.
TEST(TimeColumnPainter, TheFirstAndLastTimesUseTheRoomBesideTheLines)
{
    const auto collection = week(1, 3, 60);
    const QSizeF size(72, 180);
    // Three hours at 1 px per minute fill the 180 px exactly, so the first and last times belong
    // to the very edges. With room, half of each of these labels reaches past the column.
    const std::vector<GridLabel> roomy = TimeColumnPainter(*collection, 1, Qt::gray, Qt::black, 480, 8).labels(size);
    ASSERT_EQ(roomy.size(), 4u);
    EXPECT_EQ(roomy.front().text, QStringLiteral("8:00"));
    EXPECT_DOUBLE_EQ(roomy.front().rect.center().y(), 0);
    EXPECT_DOUBLE_EQ(roomy.back().rect.center().y(), 180);
    // Without room the same two labels are moved until their outer edges touch 0 and 180, and so
    // no longer sit centred on their lines.
    const std::vector<GridLabel> tight = TimeColumnPainter(*collection, 1, Qt::gray, Qt::black, 480).labels(size);
    EXPECT_DOUBLE_EQ(tight.front().rect.top(), 0);
    EXPECT_DOUBLE_EQ(tight.back().rect.bottom(), 180);
}

TEST(TimeColumnPainter, LabelsEndAt64AndLinesCrossTheColumn)
{
    const auto collection = week(1, 2, 60);
    // One pixel wider than the column, since its right edge line is drawn at x = 72.
    QImage image(73, 130, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TimeColumnPainter(*collection, 1, Qt::red, Qt::blue, 480).paint(painter, QSizeF(72, 130));
    painter.end();
    EXPECT_EQ(image.pixel(72, 20), qRgb(255, 0, 0));  // right edge
    EXPECT_EQ(image.pixel(10, 60), qRgb(255, 0, 0));  // 9:00 row
    bool labelInk = false;
    bool inkPastEnd = false;
    // These rows hold the upper part of the 9:00 label, which is centred on y = 60, and stop short
    // of the line itself.
    for (int y = 45; y < 58; ++y) {
        for (int x = 0; x < 72; ++x) {
            // Smoothed text blends with the ground, so ink is whatever is neither white nor the
            // red of the lines, not just pure blue.
            const bool ink = image.pixel(x, y) != qRgb(255, 255, 255) && image.pixel(x, y) != qRgb(255, 0, 0);
            labelInk = labelInk || ink;
            // Labels end at 64, and one more pixel is allowed for smoothing.
            inkPastEnd = inkPastEnd || (ink && x > 65);
        }
    }
    EXPECT_TRUE(labelInk);
    EXPECT_FALSE(inkPastEnd);
}

// A column whose top line is 9:00 and whose bottom line is 11:00: both times are written whole,
// inside the column, and the time between them stays centred on its line.
TEST(TimeColumnPainter, TimesAtTheTopAndBottomLinesStayInsideTheColumn)
{
    const auto collection = week(1, 3, 60);
    // The collection starts at 8:00, an hour above this column's top line, so that time is left
    // out and three labels remain.
    const TimeColumnPainter column(*collection, 1, Qt::red, Qt::blue, 9 * 60);
    const auto labels = column.labels(QSizeF(72, 120));
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].text, QStringLiteral("9:00"));
    EXPECT_EQ(labels[0].rect.top(), 0);
    EXPECT_EQ(labels[1].rect.center().y(), 60);
    EXPECT_EQ(labels[2].text, QStringLiteral("11:00"));
    EXPECT_EQ(labels[2].rect.bottom(), 120);
    for (const GridLabel& label : labels)
        EXPECT_EQ(label.rect.right(), TimeColumnPainter::kLabelRight) << label.text.toStdString();

    // Painted 20 px down an image taller than the column: no ink above or below it, and ink
    // next to both ends.
    QImage image(73, 160, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(0, 20);
    column.paint(painter, QSizeF(72, 120));
    painter.end();
    // Counts the rows from from up to, but not including, to that have at least one text pixel.
    // The scan stops at x = 66, beyond the end of the labels, and leaves out the red lines.
    const auto inkRows = [&](int from, int to) {
        int rows = 0;
        for (int y = from; y < to; ++y) {
            for (int x = 0; x < 66; ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (pixel != qRgb(255, 255, 255) && pixel != qRgb(255, 0, 0)) {
                    // One hit settles the row, so a row counts once however much text it holds.
                    ++rows;
                    break;
                }
            }
        }
        return rows;
    };
    EXPECT_EQ(inkRows(0, 20), 0);
    EXPECT_EQ(inkRows(140, 160), 0);
    // The first and last 14 rows of the column must each show text on more than three rows, so
    // stray pixels are not enough.
    EXPECT_GT(inkRows(20, 34), 3);
    EXPECT_GT(inkRows(126, 140), 3);
}

TEST(TimeTableGridPainter, TheLastTimeOfTheWeekStaysAboveTheBottom)
{
    const auto collection = week(5, 8, 60);
    // Eight slots give the times 9:00 to 16:00. The last belongs to the bottom line at 480 and is
    // moved up until it ends there, while the first stays centred on its line at 60.
    const auto labels = TimeTableGridPainter(*collection, 150, 60, Qt::red, Qt::blue).labels(QSizeF(750, 480));
    ASSERT_EQ(labels.size(), 8u);
    EXPECT_EQ(labels.back().text, QStringLiteral("16:00"));
    EXPECT_EQ(labels.back().rect.bottom(), 480);
    EXPECT_EQ(labels.front().rect.center().y(), 60);
    // The negative edge puts the labels to the left of the grid, outside the area whose size is
    // passed in.
    EXPECT_EQ(labels.front().rect.right(), -TimeTableGridPainter::kLabelGap);
}

}  // namespace
}  // namespace kt::test
