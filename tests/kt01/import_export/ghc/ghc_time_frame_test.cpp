// The time frame, slot keys and wish grids of the GHC parser.
#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/ghc/ghc_fixture.h"
#include "support/error_message.h"

namespace kt {
namespace {

using test::ghcSchool;

// `extra` is raw XML placed before the closing tag. The day is filled in by a call of its own; the
// four texts then share one arg call, so a % inside one of them is not taken for a place marker.
QString tramo(int day, const QString& label, const QString& start, const QString& end, const QString& extra = {})
{
    return QStringLiteral("<tramo><dia>%1</dia><indice>%2</indice><horaEntrada>%3</horaEntrada>"
                          "<horaSalida>%4</horaSalida>%5</tramo>")
        .arg(day)
        .arg(label, start, end, extra);
}

// `id` is what the `marco` attribute of other elements refers to, and `name` becomes the name of
// the time collection.
QString frame(const QString& id, const QString& name, const QString& tramos)
{
    return QStringLiteral("<marcoHorario id=\"%1\" nombre=\"%2\">%3</marcoHorario>").arg(id, name, tramos);
}

QString frames(const QString& content)
{
    return QStringLiteral("<marcosDeHorario>") + content + QStringLiteral("</marcosDeHorario>");
}

// `count` one-hour tramos on each of the days, labelled 1, 2, ... from 08:00.
QString week(int days, int count)
{
    QString tramos;
    for (int day = 0; day < days; ++day) {
        for (int slot = 0; slot < count; ++slot) {
            // Slot 0 is labelled 1 and runs from 8:00 to 9:00, so labels are one ahead of
            // positions; they start again at 1 on the next day.
            tramos += tramo(day, QString::number(slot + 1), QStringLiteral("%1:00").arg(8 + slot),
                QStringLiteral("%1:00").arg(9 + slot));
        }
    }
    return tramos;
}

// Returned by value, because callers pass the temporary result of ghcSchool and a reference into
// it would dangle.
Json collectionOf(const Json& school)
{
    return school["timeCollections"][0];
}

// The wish grid of the first teacher, whose plantilla holds the tramos.
Json teacherWishes(const QString& frameXml, const QString& plantilla)
{
    const Json school = ghcSchool(frameXml + QStringLiteral("<profesores><profesor><nombre>T</nombre><plantilla>")
        + plantilla + QStringLiteral("</plantilla></profesor></profesores>"));
    return school["professors"][0]["wisher"]["wishes"];
}

// Only a strictly larger number of tramos replaces the frame held so far, so 5 against 5 keeps
// First. The slot count also shows that frames are not merged: 3 and 5 give 5, not 8.
TEST(GhcTimeFrameTest, TheFrameWithMostTramosIsChosenTheFirstAmongEquals)
{
    struct Case {
        int first;
        int second;
        const char* chosen;
    };
    for (const Case& c : {Case{3, 5, "Second"}, Case{5, 5, "First"}, Case{5, 3, "First"}}) {
        const Json collection =
            collectionOf(ghcSchool(frames(frame(QStringLiteral("A"), QStringLiteral("First"), week(1, c.first))
                + frame(QStringLiteral("B"), QStringLiteral("Second"), week(1, c.second)))));
        EXPECT_EQ(collection["name"], c.chosen);
        EXPECT_EQ(collection["slotsPerDay"], Json({std::max(c.first, c.second)}));
    }
}

// A frame without tramos still lends its name, as Empty does; without a frame or a name it is
// Imported. Either way there are five days of zero slots, so a row exists for each day even when
// nothing can be placed.
TEST(GhcTimeFrameTest, WithoutTramosTheWeekIsFiveEmptyDays)
{
    struct Case {
        const char* body;
        const char* name;
    };
    const Case cases[] = {
        {"", "Imported"},
        {"<marcosDeHorario/>", "Imported"},
        {"<marcosDeHorario><marcoHorario id=\"X\" nombre=\"Empty\"/></marcosDeHorario>", "Empty"},
        {"<marcosDeHorario><marcoHorario/></marcosDeHorario>", "Imported"},
    };
    for (const Case& c : cases) {
        const Json collection = collectionOf(ghcSchool(QString::fromUtf8(c.body)));
        EXPECT_EQ(collection["id"], 0);
        EXPECT_EQ(collection["name"], c.name);
        EXPECT_EQ(collection["days"], 5);
        EXPECT_EQ(collection["slotsPerDay"], Json({0, 0, 0, 0, 0}));
        EXPECT_EQ(
            collection["intervals"], Json({Json::array(), Json::array(), Json::array(), Json::array(), Json::array()}));
    }
}

TEST(GhcTimeFrameTest, TramosAreSortedByStartWithinTheirDay)
{
    // Eight a day on days 0 to 4, each day listed from its last tramo to its first.
    QString tramos;
    for (int day = 0; day < 5; ++day) {
        for (int slot = 7; slot >= 0; --slot) {
            tramos += tramo(day, QString::number(slot), QStringLiteral("%1:00:00").arg(8 + slot),
                QStringLiteral("%1:55:00").arg(8 + slot));
        }
    }
    // The session is placed by the label 6. In file order that tramo comes second in its day, at
    // position 1; sorted by start it is at position 6, so the hour checked below tells whether
    // labels are resolved after sorting.
    const Json school = ghcSchool(frames(frame(QStringLiteral("A"), QStringLiteral("W"), tramos))
        + QStringLiteral("<horario><tramo marco=\"A\" dia=\"4\" indice=\"6\"><aula><sesion>S</sesion></aula></tramo>"
                         "</horario><sesionesLectivas><sesion id=\"S\"><materia>M</materia><grupo>G</grupo>"
                         "</sesion></sesionesLectivas>"));
    const Json collection = collectionOf(school);
    EXPECT_EQ(collection["days"], 5);
    EXPECT_EQ(collection["slotsPerDay"], Json({8, 8, 8, 8, 8}));
    for (int slot = 0; slot < 8; ++slot) {
        EXPECT_EQ(collection["intervals"][3][slot],
            Json({{"day", 3}, {"startMinutes", (8 + slot) * 60}, {"durationMinutes", 55}}));
    }
    // The label 6 names the seventh slot after sorting.
    EXPECT_EQ(school["sessions"][0]["day"], 4);
    // The hour is a position in the day, counted from 0, not a clock time: this slot starts at
    // 14:00.
    EXPECT_EQ(school["sessions"][0]["hour"], 6);
}

// The duration is end minus start, so 08:30 to 09:25 is 55. When the end is missing, as for label
// 2, or lies before the start, as for label 3, it is 50 minutes.
TEST(GhcTimeFrameTest, TimesDurationsAndLabels)
{
    const QString tramos = tramo(0, QStringLiteral("1"), QStringLiteral("08:30:00"), QStringLiteral("09:25:00"))
        + QStringLiteral("<tramo><dia>0</dia><indice>2</indice><horaEntrada>09:30:00</horaEntrada></tramo>")
        + tramo(0, QStringLiteral("3"), QStringLiteral("11:00"), QStringLiteral("10:00"))
        // Without a start it sorts first but starts at 08:00; without a label it is named by its place.
        + QStringLiteral("<tramo><dia>0</dia><horaSalida>08:20</horaSalida></tramo>");
    // The template marks labels 0 and 3. Label 0 is the position of the unlabelled tramo, and 3
    // belongs to the tramo at 11:00, which sorts to position 3, so the first and last slots are
    // marked.
    const Json school = ghcSchool(frames(frame(QStringLiteral("A"), QStringLiteral("W"), tramos))
        + QStringLiteral("<profesores><profesor><nombre>T</nombre><plantilla>"
                         "<tramo dia=\"0\" indice=\"0\">prohibido</tramo>"
                         "<tramo dia=\"0\" indice=\"3\">prohibido</tramo>"
                         "</plantilla></profesor></profesores>"));
    const Json intervals = collectionOf(school)["intervals"][0];
    EXPECT_EQ(intervals,
        Json({{{"day", 0}, {"startMinutes", 480}, {"durationMinutes", 20}},
            {{"day", 0}, {"startMinutes", 510}, {"durationMinutes", 55}},
            {{"day", 0}, {"startMinutes", 570}, {"durationMinutes", 50}},
            {{"day", 0}, {"startMinutes", 660}, {"durationMinutes", 50}}}));
    EXPECT_EQ(school["professors"][0]["wisher"]["wishes"], Json({{2, 0, 0, 2}}));
}

TEST(GhcTimeFrameTest, DayNumbersMakeTheDays)
{
    // Days 1 to 5 leave day 0 without slots; a negative or unreadable day is dropped or day 0.
    const QString tramos = tramo(1, QStringLiteral("1"), QStringLiteral("8:00"), QStringLiteral("9:00"))
        + tramo(5, QStringLiteral("1"), QStringLiteral("8:00"), QStringLiteral("9:00"))
        + tramo(-2, QStringLiteral("1"), QStringLiteral("8:00"), QStringLiteral("9:00"))
        + QStringLiteral("<tramo><dia>lunes</dia><indice>1</indice></tramo>");
    const Json collection = collectionOf(ghcSchool(frames(frame(QStringLiteral("A"), QStringLiteral("W"), tramos))));
    // The highest day plus one gives the number of days, here 5 + 1; days 2 to 4 in between exist
    // with no slots.
    EXPECT_EQ(collection["days"], 6);
    EXPECT_EQ(collection["slotsPerDay"], Json({1, 1, 0, 0, 0, 1}));
}

TEST(GhcTimeFrameTest, TooManyDaysOrSlotsAreRefused)
{
    struct Case {
        QString tramos;
        QString message;
    };
    QString fullDay;
    // One slot over the limit, all on day 2. The limit comes from the parser, but the message
    // below spells out 97 and 96, so changing the constant means changing the text too.
    for (int slot = 0; slot < GhcParser::kMaxSlotsPerDay + 1; ++slot)
        fullDay +=
            tramo(2, QString::number(slot), QStringLiteral("0:%1").arg(slot), QStringLiteral("0:%1").arg(slot + 1));
    const Case cases[] = {
        {tramo(5000, QStringLiteral("1"), QStringLiteral("8:00"), QStringLiteral("9:00")),
            QStringLiteral("The time frame uses day 5000; at most 31 days (0 to 30) are imported.")},
        {tramo(31, QStringLiteral("1"), QStringLiteral("8:00"), QStringLiteral("9:00")),
            QStringLiteral("The time frame uses day 31; at most 31 days (0 to 30) are imported.")},
        {fullDay, QStringLiteral("Day 2 of the time frame has 97 slots; at most 96 are imported.")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(test::errorMessageOf<FormatException>(
                      [&] { ghcSchool(frames(frame(QStringLiteral("A"), QStringLiteral("W"), c.tramos))); }),
            c.message);
    }
    // The last day and the largest day accepted.
    const Json collection = collectionOf(ghcSchool(frames(frame(QStringLiteral("A"), QStringLiteral("W"),
        tramo(30, QStringLiteral("1"), QStringLiteral("8:00"), QStringLiteral("9:00"))))));
    // Days count from 0, so day 30 makes 31 days, exactly the limit, while day 31 above is the
    // first refused.
    EXPECT_EQ(collection["days"], 31);
}

// Hours times 60 plus minutes, so 8:05 is 485; seconds are ignored and hours are not held below
// 24, which makes 25:00 into 1500. A part that is no number, or an hour too large to be read,
// counts as 0: x:30 is 30 and 8:xx is 480. A text starting with the colon is 0 as a whole.
TEST(GhcTimeFrameTest, MinutesOfTimeTexts)
{
    struct Case {
        const char* text;
        int minutes;
    };
    const Case cases[] = {{"08:30:00", 510}, {"8:05", 485}, {"8", 480}, {"", 0}, {":30", 0}, {"25:00", 1500},
        {"x:30", 30}, {"8:xx", 480}, {"99999999999:00", 0}};
    for (const Case& c : cases) {
        // The start of a tramo without end: the text read as the entry time.
        const Json collection = collectionOf(ghcSchool(frames(frame(QStringLiteral("A"), QStringLiteral("W"),
            QStringLiteral("<tramo><dia>0</dia><indice>1</indice><horaEntrada>") + QString::fromUtf8(c.text)
                + QStringLiteral("</horaEntrada></tramo>")))));
        // The entry time element is present even when its text is empty, which reads as 0; a tramo
        // without the element starts at 08:00 instead.
        EXPECT_EQ(collection["intervals"][0][0]["startMinutes"], c.minutes) << c.text;
    }
}

// XML names are case-sensitive, so `Tipo` and `tipo` are two elements; the second counts only when
// the first has no text. The text itself is compared without regard to case: recreo at its start
// gives 1, mediodía with or without the accent gives 2, and the other texts here give 0, "Guardia
// de recreo" among them.
TEST(GhcTimeFrameTest, SlotTypesFromTipoThenTipo)
{
    struct Case {
        const char* children;
        int type;
    };
    const Case cases[] = {
        {"<Tipo>Recreo largo</Tipo>", 1},
        {"<tipo>Mediod\u00eda</tipo>", 2},
        {"<tipo>mediodia</tipo>", 2},
        {"<Tipo>MEDIOD\u00cdA</Tipo>", 2},
        {"<Tipo></Tipo><tipo>lectivo</tipo>", 0},
        {"<Tipo></Tipo><tipo>recreo</tipo>", 1},
        {"<Tipo>Lectivo</Tipo><tipo>recreo</tipo>", 0},
        {"", 0},
        {"<Tipo>Guardia de recreo</Tipo>", 0},
    };
    for (const Case& c : cases) {
        const Json collection = collectionOf(ghcSchool(frames(frame(QStringLiteral("A"), QStringLiteral("W"),
            tramo(0, QStringLiteral("1"), QStringLiteral("8:00"), QStringLiteral("9:00"),
                QString::fromUtf8(c.children))))));
        EXPECT_EQ(collection["slotTypes"][0][0], c.type) << c.children;
    }
}

TEST(GhcTimeFrameTest, TemplateValuesMarkTheirSlots)
{
    // Frame A has 3 * 5 = 15 tramos against the 2 of B, so A is imported and a mark for B has no
    // slot to land on.
    const QString grid = frames(frame(QStringLiteral("A"), QStringLiteral("W"), week(3, 5))
        + frame(QStringLiteral("B"), QStringLiteral("Other"), week(1, 2)));
    struct Case {
        const char* tramo;
        Json day2;
    };
    // prohibido is 2 and preferentementeNoMañana is 1, with case counting but surrounding spaces
    // ignored. Label 4 is position 3. A mark without `marco` applies to the chosen frame, and a
    // later mark replaces an earlier one, so libre sets the slot back to 0.
    const Case cases[] = {
        {"<tramo marco=\"A\" dia=\"2\" indice=\"4\">prohibido</tramo>", Json({0, 0, 0, 2, 0})},
        {"<tramo marco=\"A\" dia=\"2\" indice=\"4\">preferentementeNoMa\u00f1ana</tramo>", Json({0, 0, 0, 1, 0})},
        {"<tramo marco=\"A\" dia=\"2\" indice=\"4\">Prohibido</tramo>", Json({0, 0, 0, 0, 0})},
        {"<tramo marco=\"A\" dia=\"2\" indice=\"4\"> prohibido </tramo>", Json({0, 0, 0, 2, 0})},
        {"<tramo dia=\"2\" indice=\"1\">prohibido</tramo>", Json({2, 0, 0, 0, 0})},
        {"<tramo marco=\"A\" dia=\"2\" indice=\"4\">prohibido</tramo>"
         "<tramo marco=\"A\" dia=\"2\" indice=\"4\">libre</tramo>",
            Json({0, 0, 0, 0, 0})},
        // Another frame, a day beyond the week, a label no tramo carries, no day: nothing.
        {"<tramo marco=\"B\" dia=\"2\" indice=\"1\">prohibido</tramo>", Json({0, 0, 0, 0, 0})},
        {"<tramo marco=\"A\" dia=\"7\" indice=\"1\">prohibido</tramo>", Json({0, 0, 0, 0, 0})},
        {"<tramo marco=\"A\" dia=\"2\" indice=\"9\">prohibido</tramo>", Json({0, 0, 0, 0, 0})},
        {"<tramo marco=\"A\" indice=\"1\">prohibido</tramo>", Json({0, 0, 0, 0, 0})},
    };
    for (const Case& c : cases) {
        const Json wishes = teacherWishes(grid, QString::fromUtf8(c.tramo));
        // Still three days: a mark for day 7 must not lengthen the week.
        ASSERT_EQ(wishes.size(), 3u) << c.tramo;
        EXPECT_EQ(wishes[2], c.day2) << c.tramo;
        // A mark without a day must not fall on day 0, although a tramo of the frame with an
        // unreadable day does.
        EXPECT_EQ(wishes[0], Json({0, 0, 0, 0, 0})) << c.tramo;
    }
}

TEST(GhcTimeFrameTest, WishGridsAreCapped)
{
    // 1,700 rooms on 31 days of 96 slots: 5,059,200 cells.
    QString full;
    // 31 days of 96 slots are the most a frame may have, so the import gets past those two checks
    // and fails on the cells.
    for (int day = 0; day < 31; ++day) {
        for (int slot = 0; slot < 96; ++slot)
            full += QStringLiteral("<tramo><dia>%1</dia></tramo>").arg(day);
    }
    QString rooms;
    // The names must differ, because a repeated room name is dropped. One grid has 31 * 96 = 2976
    // cells; 1680 rooms would make 4,999,680 and stay within the limit.
    for (int room = 0; room < 1700; ++room)
        rooms += QStringLiteral("<aula><nombre>R%1</nombre></aula>").arg(room);
    EXPECT_EQ(test::errorMessageOf<FormatException>([&] {
        ghcSchool(frames(frame(QStringLiteral("A"), QStringLiteral("W"), full)) + QStringLiteral("<aulas>") + rooms
            + QStringLiteral("</aulas>"));
    }),
        QStringLiteral("The school is too large to import: its wish grids would hold more than 5000000 cells."));
}

}  // namespace
}  // namespace kt
