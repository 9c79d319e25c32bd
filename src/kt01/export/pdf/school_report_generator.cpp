/*
 * Builds the report in which each professor or student group is a row and the time columns run
 * across, split over pages in both directions. Build does the work: its constructor lays out the
 * columns and cuts them into chunks, addRow prepares one item for each chunk and notes the height
 * it needs, and finish divides the rows into pages by those heights and paints them.
 * generateReport runs these steps in one go, while buildReport runs them as a coroutine that
 * prepares the sessions first and may yield between rows. Both run the Build steps inside
 * reportOrError, which turns failures into PDFGenerationException and lets a cancellation through.
 */
#include "kt01/export/pdf/school_report_generator.h"

#include <algorithm>
#include <cmath>

#include <QDate>
#include <QImage>
#include <QPainter>

#include "kt01/export/pdf/pdf_blocks.h"
#include "kt01/export/pdf/pdf_branding.h"
#include "kt01/export/pdf/pdf_generation_exception.h"
#include "kt01/export/pdf/pdf_style_manager.h"
#include "kt01/export/pdf/school_report_page.h"
#include "kt01/export/pdf/timetable_session_texts.h"
#include "kt01/export/session_time_span.h"
#include "kt01/export/timetable_item.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/school.h"
#include "kt01/objects/school_display_name.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/time/time_collection.h"
#include "kt01/utils/event_loop_yield.h"
#include "kt01/utils/logging_system.h"

namespace kt {

namespace {

// Below this, a cell's inside (its size less the padding) holds no readable text.
constexpr double kMinimumInside = 1;

using Chunk = std::pair<int, int>;

// Chunks of the columns [start, end), `perPage` each, the last one shorter.
void cutEvenly(std::vector<Chunk>& chunks, int start, int end, int perPage)
{
    // Columns 0 to 10 at 4 a page give (0, 4), (4, 8) and (8, 10). `perPage` must be at least 1 or
    // the loop would not advance; columnsPerPage sees to that.
    for (int first = start; first < end; first += perPage)
        chunks.emplace_back(first, std::min(end, first + perPage));
}

// The column chunks of a page: whole days where they fit, a day wider than a page cut evenly.
std::vector<Chunk> columnChunks(const std::vector<TimeColumn>& columns, int perPage)
{
    // Walks the days and closes a chunk when the next day no longer fits. Three days of 5 columns
    // at 10 a page: the day ending at 10 still fits, the one ending at 15 does not, so (0, 10) is
    // closed, and the last line adds (10, 15).
    std::vector<Chunk> chunks;
    const int count = static_cast<int>(columns.size());
    int chunkStart = 0;
    int dayStart = 0;
    // The loop runs to `count` itself so that the last day is closed as well; testing `index <
    // count` first keeps the column read inside the list.
    for (int index = 1; index <= count; ++index) {
        if (index < count
            && columns[static_cast<std::size_t>(index)].day == columns[static_cast<std::size_t>(index - 1)].day)
            continue;
        // Whole days waiting before an overlong day go out first. With 4 a page and days of 2 and
        // 6 columns the chunks are (0, 2), (2, 6) and (6, 8). The next chunk starts after that
        // day, so its short last piece is not shared with the following day.
        if (index - dayStart > perPage) {
            if (dayStart > chunkStart)
                chunks.emplace_back(chunkStart, dayStart);
            cutEvenly(chunks, dayStart, index, perPage);
            chunkStart = index;
        } else if (index - chunkStart > perPage) {
            chunks.emplace_back(chunkStart, dayStart);
            chunkStart = dayStart;
        }
        dayStart = index;
    }
    if (count > chunkStart)
        chunks.emplace_back(chunkStart, count);
    return chunks;
}

// The column chunks of the layout's pages; one chunk without columns when it has none.
std::vector<Chunk> chunksOf(const SchoolReportLayout& layout)
{
    // The empty chunk keeps the page and row loops running, so the items still get rows with their
    // labels.
    if (layout.timeColumns.empty())
        return {Chunk{0, 0}};
    return columnChunks(layout.timeColumns, SchoolReportGenerator::columnsPerPage(layout.pageFormat));
}

template <typename Item>
std::vector<const KTObject*> objects(const std::vector<Item*>& list)
{
    return {list.begin(), list.end()};
}

// The session's column: its slot in its own time collection (the school's master one without).
std::optional<int> columnOf(const Session& session, const SchoolReportLayout& layout)
{
    const int day = session.getDay();
    const int slot = session.getHour();
    // A negative day or slot names no place in the grid, so the session is left out of the
    // report's columns.
    if (day < 0 || slot < 0)
        return std::nullopt;
    std::optional<QString> collectionId = layout.masterTimeCollectionId;
    if (const TimeCollection* own = session.getTimeCollection())
        collectionId = QString::number(own->id);
    if (!collectionId)
        return std::nullopt;
    // The key is collection, day and slot, so slot 3 of day 0 in collection 12 is looked up as
    // "12|0|3". It has to match the spelling used where the layout's table is filled. The arg
    // calls act on the pattern alone, so the id is not searched for place markers.
    const auto found = layout.slotToColumn.constFind(*collectionId + QStringLiteral("|%1|%2").arg(day).arg(slot));
    if (found == layout.slotToColumn.constEnd())
        return std::nullopt;
    return *found;
}

// The page's columns as one axis, so a session's span stops at the page's last column.
std::vector<AxisCell> pageAxis(const SchoolReportLayout& layout, const ReportPage& page)
{
    // Cell 0 is the page's first column, so the axis is indexed from the page's start and not by
    // the layout's column numbers. A column starting at minute 480 and lasting 50 ends at 530.
    std::vector<AxisCell> axis;
    for (int index = page.columnStart; index < page.columnEnd; ++index) {
        const TimeColumn& column = layout.timeColumns[static_cast<std::size_t>(index)];
        axis.push_back({column.day, column.startMinute, column.startMinute + column.durationMinutes});
    }
    return axis;
}

bool isUsable(double length)
{
    return std::isfinite(length) && length > 0;
}

}  // namespace

SchoolReportGenerator::SchoolReportGenerator(const School& school, PDFStyleManager& styles)
    : m_school(school)
    , m_styles(styles)
{
}

// The steps of one report: the layout first, then each item's row on every chunk of columns with
// the height the tallest of them needs, then the pages. Rows are added one at a time, so that an
// asynchronous build may yield between them.
class SchoolReportGenerator::Build {
public:
    // The layout is calculated from m_sessions because the `sessions` parameter is already empty
    // after the move. The fonts must be loaded before this runs, as the cell style and the
    // document's theme are taken from the style manager here.
    Build(const School& school, PDFStyleManager& styles, const PDFExportConfig& config, bool teachers,
        std::optional<QImage> logo, std::unique_ptr<ItemSessions> sessions)
        : m_styles(styles)
        , m_sessions(std::move(sessions))
        , m_layout(PDFLayoutCalculator::calculateSchoolReportLayout(
              school, config.pageSize, config.orientation, teachers, m_sessions.get(), config.labels))
        , m_items(teachers ? objects(school.professors()) : objects(school.studentGroups()))
        , m_chunks(chunksOf(m_layout))
        , m_rows(m_chunks.size())
        , m_cellStyle(styles.getCellStyle())
    {
        m_content.schoolName = schoolDisplayName(school, config.labels.untitledSchool);
        m_content.title = teachers ? config.labels.professorReportTitle : config.labels.studentGroupReportTitle;
        m_content.labels = config.labels;
        m_content.logo = std::move(logo);
        m_content.exportDate = formatExportDate(QDate::currentDate());
        m_document = PdfDocument(styles.themeData(), m_content.schoolName);
    }

    // Adds the next item's rows; false when every item has its rows.
    bool addRow()
    {
        // The number of heights noted so far is also the index of the next item. m_needed and each
        // chunk's row list grow together, so one index means the same item in all of them, which
        // finish relies on.
        if (m_needed.size() == m_items.size())
            return false;
        const KTObject& item = *m_items[m_needed.size()];
        const double gridWidth = m_layout.pageFormat.contentRect().width();
        double needed = kRowUnit;
        for (std::size_t chunk = 0; chunk < m_chunks.size(); ++chunk) {
            // The item range stays 0, as buildRow reads only the column range.
            const ReportPage columns{m_chunks[chunk].first, m_chunks[chunk].second, 0, 0};
            m_rows[chunk].push_back(buildRow(item, m_layout, columns, *m_sessions));
            const double width = columnWidth(gridWidth, columns.columnEnd - columns.columnStart);
            // The tallest need over all chunks counts, so an item's row has the same height on
            // every page that carries a part of it.
            needed = std::max(needed, neededRowHeight(m_measure.painter(), m_rows[chunk].back(), width, m_cellStyle));
        }
        m_needed.push_back(needed);
        return true;
    }

    // To be called once, after addRow has returned false: the pages index the rows and heights of
    // all items, and the document is moved out at the end.
    PdfDocument finish()
    {
        const double rowSpace = schoolReportRowSpace(m_measure.painter(), m_layout.pageFormat, m_content, m_styles);
        for (const ReportPage& page : paginate(m_layout, m_needed, rowSpace)) {
            // A page carries its column range, not its chunk's number. paginate cuts the same
            // layout the same way, so the range is found again. The single page of a report
            // without items may match no chunk, but its item range is empty, so m_rows is not
            // indexed then.
            const auto chunk = static_cast<std::size_t>(
                std::find(m_chunks.begin(), m_chunks.end(), Chunk{page.columnStart, page.columnEnd})
                - m_chunks.begin());
            // One content object serves all pages: the name, title, logo and date stay, while the
            // labels, rows and heights must be emptied or they would pile up from page to page.
            m_content.columnLabels.clear();
            for (int column = page.columnStart; column < page.columnEnd; ++column)
                m_content.columnLabels.append(m_layout.timeColumns[static_cast<std::size_t>(column)].label);
            m_content.rows.clear();
            m_content.rowHeights.clear();
            for (int item = page.itemStart; item < page.itemEnd; ++item) {
                m_content.rows.push_back(m_rows[chunk][static_cast<std::size_t>(item)]);
                m_content.rowHeights.push_back(m_needed[static_cast<std::size_t>(item)]);
            }
            addSchoolReportPage(m_document, m_layout.pageFormat, m_content, m_styles);
        }
        // A plain return would copy a member, so the move is written out.
        return std::move(m_document);
    }

private:
    PDFStyleManager& m_styles;
    // Members are built in the order they are declared, not in that of the initialiser list. The
    // layout reads the sessions, the chunks read the layout and the rows are sized by the chunks,
    // so these lines must keep their order.
    const std::unique_ptr<ItemSessions> m_sessions;
    const SchoolReportLayout m_layout;
    const std::vector<const KTObject*> m_items;
    const std::vector<Chunk> m_chunks;
    // Per chunk of columns, the row of each item added so far.
    std::vector<std::vector<ReportRow>> m_rows;
    std::vector<double> m_needed;
    const PdfTextStyle m_cellStyle;
    PointMeasure m_measure;
    ReportPageContent m_content;
    PdfDocument m_document;
};

SchoolReportGenerator::~SchoolReportGenerator() = default;

PdfDocument SchoolReportGenerator::generateProfessorReport(const PDFExportConfig& config)
{
    return generateReport(config, true);
}

PdfDocument SchoolReportGenerator::generateStudentGroupReport(const PDFExportConfig& config)
{
    return generateReport(config, false);
}

PdfDocument SchoolReportGenerator::generateReport(const PDFExportConfig& config, bool teachers)
{
    return reportOrError(teachers, [&] {
        std::unique_ptr<Build> build = start(config, teachers, std::make_unique<ItemSessions>(&m_school));
        while (build->addRow()) { }
        return build->finish();
    });
}

// The settings and the token are taken by value, since what a reference parameter points to may be
// gone once the coroutine resumes. The generator itself is used after each suspension and must
// outlive the task.
QCoro::Task<PdfDocument> SchoolReportGenerator::buildReport(
    PDFExportConfig config, bool teachers, CancellationToken token)
{
    auto sessions = std::make_unique<ItemSessions>(&m_school);
    // Prepared outside reportOrError, so an exception from here reaches the caller as it was
    // thrown.
    QCoro::Task<> preparing = sessions->prepare(token);
    co_await std::move(preparing);
    std::unique_ptr<Build> build =
        reportOrError(teachers, [&] { return start(config, teachers, std::move(sessions)); });
    PeriodicYield yield;
    for (;;) {
        // Cancellation is looked at before each row. After the last row, finish follows without a
        // further check in this function.
        token.throwIfCancelled();
        if (!reportOrError(teachers, [&] { return build->addRow(); }))
            break;
        if (yield.due()) {
            QCoro::Task<> turn = yield();
            co_await std::move(turn);
        }
    }
    co_return reportOrError(teachers, [&] { return build->finish(); });
}

std::unique_ptr<SchoolReportGenerator::Build> SchoolReportGenerator::start(
    const PDFExportConfig& config, bool teachers, std::unique_ptr<ItemSessions> sessions)
{
    // The fonts come first because Build's constructor already asks for styles and the theme. The
    // logo is set anew on each run, so a run without it does not keep the one of an earlier run.
    m_styles.initFonts();
    m_logo = config.includeSchoolLogo ? m_styles.loadSchoolLogo(m_school) : std::nullopt;
    return std::make_unique<Build>(m_school, m_styles, config, teachers, m_logo, std::move(sessions));
}

// Runs one step and hands back whatever it returns: a Build, a bool or the document. The two named
// exceptions must be caught before the general handler. Otherwise a finished message would be
// wrapped in a second one, and a cancellation would be logged and reported as a failed report.
template <typename Step>
auto SchoolReportGenerator::reportOrError(bool teachers, Step&& step) -> decltype(step())
{
    try {
        return step();
    } catch (const PDFGenerationException&) {
        throw;
    } catch (const CancelledException&) {
        throw;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        const QString message = QStringLiteral("Failed to generate ")
            + (teachers ? QStringLiteral("professor") : QStringLiteral("student group")) + QStringLiteral(" report");
        LoggingSystem::logError(message + QStringLiteral(": ") + errorText(error));
        throw PDFGenerationException::generation(message + QStringLiteral(": ") + errorText(error), error);
    }
}

int SchoolReportGenerator::columnsPerPage(const PageFormat& format)
{
    const double usable = format.width - format.marginLeft - format.marginRight - kLabelWidth;
    // With 500 points left beside the labels, a column unit of 60 would give 8 columns. At least
    // one is returned even where the labels take the whole width.
    return std::max(1, static_cast<int>(std::floor(usable / kColumnUnit)));
}

std::vector<ReportPage> SchoolReportGenerator::paginate(
    const SchoolReportLayout& layout, const std::vector<double>& rowHeights, double rowSpace)
{
    const int itemCount = static_cast<int>(rowHeights.size());
    // Without items there is still one page, with neither columns nor rows.
    if (itemCount == 0)
        return {{0, 0, 0, 0}};
    const std::vector<Chunk> chunks = chunksOf(layout);
    std::vector<ReportPage> pages;
    // With row heights 40, 40 and 50 and a space of 100, the first two rows share a page and the
    // third starts the next. Each group of rows is repeated for every chunk before the next group
    // begins, so pages that belong side by side follow each other. A row taller than the space
    // gets a page to itself.
    for (int first = 0; first < itemCount;) {
        // As many rows as fit, and at least one.
        int end = first + 1;
        double used = rowHeights[static_cast<std::size_t>(first)];
        while (end < itemCount && used + rowHeights[static_cast<std::size_t>(end)] <= rowSpace) {
            used += rowHeights[static_cast<std::size_t>(end)];
            ++end;
        }
        for (const Chunk& chunk : chunks)
            pages.push_back({chunk.first, chunk.second, first, end});
        first = end;
    }
    return pages;
}

double SchoolReportGenerator::columnWidth(double maxWidth, int columnCount)
{
    if (columnCount <= 0)
        return 0;
    // A width that is infinite, not a number or not positive cannot be shared out, so the unit
    // width is used, as it is when the labels leave nothing over.
    if (!isUsable(maxWidth))
        return kColumnUnit;
    const double width = (maxWidth - kLabelWidth - 1) / columnCount;
    return width > 0 ? width : kColumnUnit;
}

double SchoolReportGenerator::minimumScale(const PdfTextStyle& style)
{
    const double size = style.font.pointSizeF();
    // A 10-point style with a minimum of 6 would give 0.6. A font already at or below the minimum
    // is not shrunk, nor is one sized in pixels, for which Qt reports a point size of -1.
    return size > kMinimumTextSize ? kMinimumTextSize / size : 1.0;
}

double SchoolReportGenerator::neededRowHeight(
    QPainter& measure, const ReportRow& row, double columnWidth, const PdfTextStyle& cellStyle)
{
    // Measured at the smallest size allowed, so a row grows only when shrinking the text would not
    // be enough.
    PdfTextStyle smallest = cellStyle;
    smallest.font.setPointSizeF(kMinimumTextSize);
    // The height of a single line, which turns the limit of lines per cell into a limit of height.
    const double line = measureText(measure, QStringLiteral("Xg"), smallest).height();
    const auto textHeight = [&](const QString& text, double width) {
        const QString shown = text.section(QLatin1Char('\n'), 0, kMaxCellLines - 1);
        const double inner = width - 2 * kCellPadding;
        if (shown.trimmed().isEmpty() || inner <= 0)
            return 0.0;
        // A word too long for its cell makes no more than its cell's lines.
        return std::min(measureText(measure, shown, smallest, inner).height(), kMaxCellLines * line);
    };
    double text = textHeight(row.label, kLabelWidth);
    for (const ReportCell& cell : row.cells)
        text = std::max(text, textHeight(cell.text, cell.span * columnWidth));
    // A little room for the page's own measurement of the same text.
    return std::max(kRowUnit, std::ceil(text * 1.05 + 2 * kCellPadding));
}

std::optional<QString> SchoolReportGenerator::fittedText(
    const QString& text, double width, double height, std::optional<int> maxLines)
{
    const double padding = 2 * kCellPadding;
    // The comparisons are negated so that a size that is not a number counts as too small as well.
    if (text.trimmed().isEmpty() || !(width - padding > kMinimumInside) || !(height - padding > kMinimumInside))
        return std::nullopt;
    if (!maxLines)
        return text;
    const int kept = std::max(1, *maxLines);
    // Fewer line breaks than lines allowed means that nothing has to go. With a limit of 2, a text
    // of three lines has two breaks, so its first two lines are kept and marked.
    if (text.count(QLatin1Char('\n')) < kept)
        return text;
    // The lines left out are marked, as a cell's text cut at its bottom is.
    return text.section(QLatin1Char('\n'), 0, kept - 1) + QChar(0x2026);
}

QString SchoolReportGenerator::itemLabel(const KTObject& item)
{
    // Tries the name, then the description, and takes the first that is not empty. The plus signs
    // turn the lambdas into plain function pointers, giving the list a single element type.
    for (const auto& read : {+[](const KTObject& object) { return object.getName(); },
             +[](const KTObject& object) { return object.getDescription(); }}) {
        if (const QString text = read(item); !text.isEmpty())
            return text;
    }
    return item.toString();
}

std::map<int, std::vector<const Session*>> SchoolReportGenerator::mapSessionsToColumns(
    const std::vector<Session*>& sessions, const SchoolReportLayout& layout)
{
    // Keys are column numbers of the whole layout, not of a page. Sessions in one column keep the
    // order of the list, and buildRow takes the first of them as the cell's leading one.
    std::map<int, std::vector<const Session*>> columns;
    for (const Session* session : sessions) {
        if (!session)
            continue;
        LoggingSystem::guarded(
            QStringLiteral("Error mapping session to column: "),
            [&] {
                if (const std::optional<int> column = columnOf(*session, layout))
                    columns[*column].push_back(session);
            },
            true);
    }
    return columns;
}

ReportRow SchoolReportGenerator::buildRow(
    const KTObject& item, const SchoolReportLayout& layout, const ReportPage& page, const ItemSessions& sessions)
{
    ReportRow row{itemLabel(item), {}};
    const std::map<int, std::vector<const Session*>> columns = mapSessionsToColumns(sessions.of(item), layout);
    const std::vector<AxisCell> axis = pageAxis(layout, page);
    const int count = page.columnEnd - page.columnStart;
    // Goes through the page's columns from left to right. On a page of columns 10 to 15 with a
    // session in column 11 that covers three, the row gets an empty cell, a cell of span 3 and
    // another empty cell.
    for (int index = 0; index < count;) {
        const auto found = columns.find(page.columnStart + index);
        if (found == columns.end()) {
            row.cells.push_back({});
            ++index;
            continue;
        }
        // The first session in the cell's first column sets its span and colour; the others add
        // only their text.
        const Session& first = *found->second.front();
        // The span is held to the columns left on the page, so a row's cells do not reach past its
        // last column.
        const int span = std::min(axisSpan(axis, index, sessionTimeRange(first)), count - index);
        // Every session that starts under the cell is listed, so a collision is seen, not hidden.
        QStringList texts;
        for (int covered = index; covered < index + span; ++covered) {
            const auto starting = columns.find(page.columnStart + covered);
            for (const Session* session : starting == columns.end() ? std::vector<const Session*>() : starting->second)
                texts.append(
                    TimetableSessionTexts::reportCellText(*session, sessions.textsOf(*session), &item, row.label));
        }
        // The text colour is picked from the final print colour, after any lifting, so it suits
        // the fill that is painted.
        const QColor fill = PDFStyleManager::sessionColor(first);
        row.cells.push_back(
            {span, fill, TimetableSessionTexts::joinCellTexts(texts), PDFStyleManager::textColorOn(fill)});
        index += span;
    }
    return row;
}

}  // namespace kt
