/*
 * Turns an item's sessions into the plain content of a timetable page and passes it to
 * addIndividualTimetablePage. buildContent picks the sessions, RowFinder matches them to grid
 * rows, and dayColumn walks each day from top to bottom, with sessionCell making a cell wherever
 * something starts. One layout object travels through these steps: its days and time slots shape
 * the grid, and it gathers the extensive multi-sessions found on the way for the details. The
 * lookup in m_sessions serves both the layout calculation and the content, so they draw on the
 * same lists.
 */
#include "kt01/export/pdf/individual_timetable_generator.h"

#include <QDate>

#include "kt01/export/pdf/individual_timetable_page.h"
#include "kt01/export/pdf/pdf_branding.h"
#include "kt01/export/pdf/pdf_generation_exception.h"
#include "kt01/export/pdf/pdf_style_manager.h"
#include "kt01/export/pdf/timetable_session_texts.h"
#include "kt01/export/session_time_span.h"
#include "kt01/export/timetable_item.h"
#include "kt01/interfaces/panel_schedulable.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/school.h"
#include "kt01/objects/school_display_name.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/time/time_collection.h"

namespace kt {

namespace {

// Only student groups and rooms have lectures here; any other item gives an empty list. The
// group's pointers are copied one by one because a vector of GroupLecture pointers does not
// convert to a vector of KTObject pointers.
std::vector<KTObject*> lecturesOf(const KTObject& item)
{
    if (const auto* group = dynamic_cast<const StudentGroup*>(&item)) {
        const std::vector<GroupLecture*> lectures = group->getLectures();
        return {lectures.begin(), lectures.end()};
    }
    if (const auto* room = dynamic_cast<const Room*>(&item))
        return room->getLectures();
    return {};
}

// Joins the session lists lecture by lecture, without sorting them or dropping repeats. A lecture
// that is not a PanelSchedulable adds nothing.
std::vector<Session*> lectureSessionsOf(const KTObject& item)
{
    std::vector<Session*> found;
    for (const KTObject* lecture : lecturesOf(item)) {
        if (const auto* schedulable = dynamic_cast<const PanelSchedulable*>(lecture)) {
            for (Session* session : schedulable->getSessions())
                found.push_back(session);
        }
    }
    return found;
}

// Finds the sessions that start in a grid row of a day.
class RowFinder {
public:
    // Keeps references to both vectors, so they must outlive the finder. The item's collection is
    // looked up once and may be null.
    RowFinder(const KTObject& item, const std::vector<Session*>& sessions, const std::vector<TimeSlotInfo>& rows)
        : m_itemCollection(itemTimeCollection(item))
        , m_sessions(sessions)
        , m_rows(rows)
    {
    }

    // The sessions placed on the day in a slot of their collection that starts and lasts
    // exactly as the row, in the item's order. A session that fails to answer is passed over.
    std::vector<const Session*> startingIn(int day, int row) const
    {
        std::vector<const Session*> found;
        for (const Session* session : m_sessions) {
            if (session && startsIn(*session, day, row))
                found.push_back(session);
        }
        return found;
    }

private:
    // The row must be a valid index into the rows; it is not checked here. An hour has meaning
    // only within a time collection, so the session's own is asked first and the item's stands in
    // when it has none. With neither, the session matches no row.
    bool startsIn(const Session& session, int day, int row) const
    {
        const TimeCollection* collection = session.getTimeCollection();
        if (!collection)
            collection = m_itemCollection;
        return session.getDay() == day && collection
            && m_rows[static_cast<std::size_t>(row)].matchesSlot(day, session.getHour(), *collection);
    }

    const TimeCollection* m_itemCollection;
    const std::vector<Session*>& m_sessions;
    const std::vector<TimeSlotInfo>& m_rows;
};

// The cell of the sessions starting at `row`: the first one sets the colour and the span; every
// session that starts inside the span is listed, so a collision is seen, not hidden.
TimetableCell sessionCell(const KTObject& item, const RowFinder& finder, const std::vector<AxisCell>& axis, int day,
    int row, IndividualTimetableLayout& layout, const ItemSessions& sessions)
{
    // Must hold at least one session, because front() is read below; dayColumn calls this function
    // only for a row where something starts.
    const std::vector<const Session*> first = finder.startingIn(day, row);
    const int rows = static_cast<int>(axis.size());
    // The cell may not run past the last row: on an axis of 8 rows, a session in row 6 with an
    // axis span of 4 gets min(4, 8 - 6) = 2 rows.
    const int span = std::min(axisSpan(axis, row, sessionTimeRange(*first.front())), rows - row);
    QStringList texts;
    // Sessions that start in the covered rows have to be collected now, because dayColumn jumps
    // over those rows. With row 2 and a span of 2, a session starting in row 3 is listed in this
    // cell too, whatever its own length.
    for (int covered = row; covered < row + span; ++covered) {
        for (const Session* session : finder.startingIn(day, covered)) {
            const LessonTexts& lessonTexts = sessions.textsOf(*session);
            if (TimetableSessionTexts::isExtensiveMultiSession(*session, lessonTexts))
                layout.addExtensiveMultiSession(*session);
            const QString text = TimetableSessionTexts::cellText(*session, lessonTexts, &item);
            // Sessions that read the same for this item are printed once.
            if (!texts.contains(text))
                texts.append(text);
        }
    }
    const QColor fill = PDFStyleManager::sessionColor(*first.front());
    return {row, span, fill, TimetableSessionTexts::joinCellTexts(texts), PDFStyleManager::textColorOn(fill)};
}

// Produces cells that follow one another without gap or overlap. In a day of 5 rows whose only
// session starts in row 1 and lasts two, the cells are row 0, rows 1 to 2, row 3 and row 4.
TimetableDayColumn dayColumn(const KTObject& item, const RowFinder& finder, const std::vector<AxisCell>& axis, int day,
    IndividualTimetableLayout& layout, const ItemSessions& sessions, const QString& dayName)
{
    TimetableDayColumn column{dayName, {}};
    const int rows = static_cast<int>(axis.size());
    for (int row = 0; row < rows;) {
        if (finder.startingIn(day, row).empty()) {
            column.cells.push_back({row, 1, std::nullopt, {}, Qt::black});
            ++row;
            continue;
        }
        column.cells.push_back(sessionCell(item, finder, axis, day, row, layout, sessions));
        // Moves on by the clipped span of the cell just added, which must be at least 1 for the
        // loop to advance.
        row += column.cells.back().rowSpan;
    }
    return column;
}

// The rows as one day's axis: every row of the grid is a cell of day 0.
std::vector<AxisCell> rowAxis(const std::vector<TimeSlotInfo>& rows)
{
    // Entries keep the order of the grid rows, so one row number indexes both lists. A row that
    // starts at minute 480 and lasts 45 becomes the stretch from 480 to 525.
    std::vector<AxisCell> axis;
    for (const TimeSlotInfo& row : rows)
        axis.push_back({0, row.startMinute, row.startMinute + row.durationMinutes});
    return axis;
}

}  // namespace

IndividualTimetableGenerator::IndividualTimetableGenerator(const School& school, PDFStyleManager& styles)
    : m_school(school)
    , m_styles(styles)
    , m_sessions(std::make_unique<ItemSessions>(&school))
{
}

// Defined here because the header only declares ItemSessions, and the unique_ptr needs the
// complete type to delete it.
IndividualTimetableGenerator::~IndividualTimetableGenerator() = default;

QCoro::Task<> IndividualTimetableGenerator::prepare(CancellationToken token)
{
    // The task works on m_sessions, which this generator owns, so the generator has to stay alive
    // until the await has finished.
    QCoro::Task<> preparing = m_sessions->prepare(std::move(token));
    co_await std::move(preparing);
}

std::vector<Session*> IndividualTimetableGenerator::sessionsForItem(const KTObject& item, const ItemSessions& sessions)
{
    // The page's sessions the first way that gives any.
    if (const std::vector<Session*>& own = sessions.of(item); !own.empty())
        return own;
    if (const std::vector<Session*>& users = sessions.usersOf(item); !users.empty())
        return users;
    // The last source may be empty as well; the page then shows its grid without sessions.
    return lectureSessionsOf(item);
}

// Leaves the school name, logo and export date unset; addTimetablePage fills them in afterwards.
TimetablePageContent IndividualTimetableGenerator::buildContent(
    const KTObject& item, IndividualTimetableLayout& layout, const ItemSessions& itemSessions, const PdfStrings& labels)
{
    const std::vector<Session*> sessions = sessionsForItem(item, itemSessions);
    // Only sessions on the grid are spelled out below it: the list explains the marked cells.
    for (const Session* session : sessions) {
        if (session && session->isScheduled()
            && TimetableSessionTexts::isExtensiveMultiSession(*session, itemSessions.textsOf(*session)))
            layout.addExtensiveMultiSession(*session);
    }
    TimetablePageContent content;
    content.title = TimetableSessionTexts::itemTitle(&item);
    content.subtitle = TimetableSessionTexts::itemSubtitle(item, labels);
    content.labels = labels;
    content.layoutRowHeight = layout.rowHeight;
    content.hasTimeCollection = itemTimeCollection(item) != nullptr;
    for (const TimeSlotInfo& row : layout.timeSlots)
        content.rowLabels.append(row.label);
    // The finder, the axis and the row labels all come from the same time slots, so a row index
    // means the same row in each of them. The finder refers to the local session list and must not
    // leave this function.
    const RowFinder finder(item, sessions, layout.timeSlots);
    const std::vector<AxisCell> axis = rowAxis(layout.timeSlots);
    for (const int day : layout.days)
        content.days.push_back(dayColumn(item, finder, axis, day, layout, itemSessions, labels.dayName(day)));
    // Read only after the day columns are built, since sessionCell may still add sessions to the
    // layout.
    for (const Session* session : layout.extensiveMultiSessions())
        content.details.append(
            TimetableSessionTexts::fullSessionDescription(*session, itemSessions.textsOf(*session), &item, labels));
    return content;
}

void IndividualTimetableGenerator::addTimetablePage(
    PdfDocument& document, const KTObject& item, const PDFExportConfig& config)
{
    // Repeated here although generateTimetable has already done it, because the export driver can
    // call this method directly for a combined document.
    m_styles.initFonts();
    // Set before the layout is worked out, so currentLogo() already reflects this item if the
    // layout calculation raises an error.
    m_logo = config.includeSchoolLogo ? m_styles.loadSchoolLogo(m_school) : std::nullopt;
    IndividualTimetableLayout layout = PDFLayoutCalculator::calculateIndividualTimetableLayout(
        item, config.pageSize, config.orientation, m_sessions.get());
    TimetablePageContent content = buildContent(item, layout, *m_sessions, config.labels);
    content.schoolName = schoolDisplayName(m_school, config.labels.untitledSchool);
    content.logo = m_logo;
    content.exportDate = formatExportDate(QDate::currentDate());
    addIndividualTimetablePage(document, layout.pageFormat, content, m_styles);
}

PdfDocument IndividualTimetableGenerator::generateTimetable(const KTObject& item, const PDFExportConfig& config)
{
    try {
        m_styles.initFonts();
        PdfDocument document(m_styles.themeData(), TimetableSessionTexts::itemTitle(&item));
        addTimetablePage(document, item, config);
        return document;
    } catch (const PDFGenerationException&) {
        // Rethrown as it is, so an error that already has this type keeps its own message and is
        // not wrapped a second time.
        throw;
    } catch (...) {
        // Taken inside the handler, where the current exception is still available; it supplies
        // the message text and is passed on as the cause.
        const std::exception_ptr error = std::current_exception();
        throw PDFGenerationException::generation(QStringLiteral("Failed to generate individual timetable for ")
                + TimetableSessionTexts::itemTitle(&item) + QStringLiteral(": ") + errorText(error),
            error);
    }
}

}  // namespace kt
