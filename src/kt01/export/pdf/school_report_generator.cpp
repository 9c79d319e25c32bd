#include "kt01/export/pdf/school_report_generator.h"

#include <algorithm>
#include <cmath>

#include <QDate>

#include "kt01/export/pdf/pdf_branding.h"
#include "kt01/export/pdf/pdf_generation_exception.h"
#include "kt01/export/pdf/pdf_style_manager.h"
#include "kt01/export/pdf/school_report_page.h"
#include "kt01/export/pdf/timetable_session_texts.h"
#include "kt01/export/session_time_span.h"
#include "kt01/export/timetable_item.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/time/time_collection.h"
#include "kt01/utils/logging_system.h"

namespace kt {

namespace {

constexpr double kFallbackRowHeight = 20;
constexpr double kHeaderRowFactor = 2.5;
// Below this, a cell's inside (its size less the padding) holds no readable text.
constexpr double kMinimumInside = 1;

using Chunk = std::pair<int, int>;

// Chunks of the columns [start, end), `perPage` each, the last one shorter.
void cutEvenly(std::vector<Chunk>& chunks, int start, int end, int perPage)
{
    for (int first = start; first < end; first += perPage)
        chunks.emplace_back(first, std::min(end, first + perPage));
}

// The column chunks of a page: whole days where they fit, a day wider than a page cut evenly.
std::vector<Chunk> columnChunks(const std::vector<TimeColumn>& columns, int perPage)
{
    std::vector<Chunk> chunks;
    const int count = static_cast<int>(columns.size());
    int chunkStart = 0;
    int dayStart = 0;
    for (int index = 1; index <= count; ++index) {
        if (index < count
            && columns[static_cast<std::size_t>(index)].day == columns[static_cast<std::size_t>(index - 1)].day)
            continue;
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
    if (day < 0 || slot < 0)
        return std::nullopt;
    std::optional<QString> collectionId = layout.masterTimeCollectionId;
    if (const TimeCollection* own = session.getTimeCollection())
        collectionId = QString::number(own->id);
    if (!collectionId)
        return std::nullopt;
    const auto found = layout.slotToColumn.constFind(*collectionId + QStringLiteral("|%1|%2").arg(day).arg(slot));
    if (found == layout.slotToColumn.constEnd())
        return std::nullopt;
    return *found;
}

// The page's columns as one axis, so a session's span stops at the page's last column.
std::vector<AxisCell> pageAxis(const SchoolReportLayout& layout, const ReportPage& page)
{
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
    const QString kind = teachers ? QStringLiteral("professor") : QStringLiteral("student group");
    try {
        m_styles.initFonts();
        m_logo = config.includeSchoolLogo ? m_styles.loadSchoolLogo(m_school) : std::nullopt;
        const ItemSessions sessions(&m_school);
        const SchoolReportLayout layout = PDFLayoutCalculator::calculateSchoolReportLayout(
            m_school, config.pageSize, config.orientation, teachers, &sessions);
        const std::vector<const KTObject*> items =
            teachers ? objects(m_school.professors()) : objects(m_school.studentGroups());
        ReportPageContent content;
        content.schoolName = m_school.getName();
        content.title =
            teachers ? QStringLiteral("Professor Schedule Report") : QStringLiteral("Student Group Schedule Report");
        content.logo = m_logo;
        content.layoutRowHeight = layout.rowHeight;
        content.exportDate = formatExportDate(QDate::currentDate());
        PdfDocument document(m_styles.themeData(), m_school.getName());
        for (const ReportPage& page : paginate(layout, static_cast<int>(items.size()))) {
            content.columnLabels.clear();
            for (int column = page.columnStart; column < page.columnEnd; ++column)
                content.columnLabels.append(layout.timeColumns[static_cast<std::size_t>(column)].label);
            content.rows.clear();
            for (int item = page.itemStart; item < page.itemEnd; ++item)
                content.rows.push_back(buildRow(*items[static_cast<std::size_t>(item)], layout, page, sessions));
            addSchoolReportPage(document, layout.pageFormat, content, m_styles);
        }
        return document;
    } catch (const PDFGenerationException&) {
        throw;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        const QString message = QStringLiteral("Failed to generate ") + kind + QStringLiteral(" report");
        LoggingSystem::logError(message + QStringLiteral(": ") + errorText(error));
        throw PDFGenerationException::generation(message + QStringLiteral(": ") + errorText(error), error);
    }
}

int SchoolReportGenerator::rowsPerPage(const PageFormat& format)
{
    const double usable =
        PDFLayoutCalculator::calculateAvailableHeight(format) - format.marginTop - format.marginBottom;
    return std::max(1, static_cast<int>(std::floor(usable / kRowUnit)) - 1);
}

int SchoolReportGenerator::columnsPerPage(const PageFormat& format)
{
    const double usable = format.width - format.marginLeft - format.marginRight - kLabelWidth;
    return std::max(1, static_cast<int>(std::floor(usable / kColumnUnit)));
}

std::vector<ReportPage> SchoolReportGenerator::paginate(const SchoolReportLayout& layout, int itemCount)
{
    if (itemCount <= 0 || layout.timeColumns.empty())
        return {{0, 0, 0, std::max(0, itemCount)}};
    const int rows = rowsPerPage(layout.pageFormat);
    const std::vector<Chunk> chunks = columnChunks(layout.timeColumns, columnsPerPage(layout.pageFormat));
    std::vector<ReportPage> pages;
    for (int first = 0; first < itemCount; first += rows) {
        for (const Chunk& chunk : chunks)
            pages.push_back({chunk.first, chunk.second, first, std::min(itemCount, first + rows)});
    }
    return pages;
}

double SchoolReportGenerator::rowHeight(double maxHeight, double estimate, int itemCount)
{
    const int items = std::max(0, itemCount);
    const double available = isUsable(maxHeight) ? maxHeight : estimate * (items + 1);
    if (!isUsable(available))
        return kFallbackRowHeight;
    const double rows = items + kHeaderRowFactor;
    const double kept = (available - 1) / rows;
    return kept > 0 ? kept : available / rows;
}

double SchoolReportGenerator::columnWidth(double maxWidth, int columnCount)
{
    if (columnCount <= 0)
        return 0;
    if (!isUsable(maxWidth))
        return kColumnUnit;
    const double width = (maxWidth - kLabelWidth - 1) / columnCount;
    return width > 0 ? width : kColumnUnit;
}

std::optional<QString> SchoolReportGenerator::fittedText(
    const QString& text, double width, double height, std::optional<int> maxLines)
{
    const double padding = 2 * kCellPadding;
    if (text.trimmed().isEmpty() || !(width - padding > kMinimumInside) || !(height - padding > kMinimumInside))
        return std::nullopt;
    if (!maxLines)
        return text;
    return text.section(QLatin1Char('\n'), 0, std::max(1, *maxLines) - 1);
}

QString SchoolReportGenerator::itemLabel(const KTObject& item)
{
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
    for (int index = 0; index < count;) {
        const auto found = columns.find(page.columnStart + index);
        if (found == columns.end()) {
            row.cells.push_back({});
            ++index;
            continue;
        }
        const Session& first = *found->second.front();
        const int span = std::min(axisSpan(axis, index, sessionTimeRange(first)), count - index);
        // Every session that starts under the cell is listed, so a collision is seen, not hidden.
        QStringList texts;
        for (int covered = index; covered < index + span; ++covered) {
            const auto starting = columns.find(page.columnStart + covered);
            for (const Session* session : starting == columns.end() ? std::vector<const Session*>() : starting->second)
                texts.append(TimetableSessionTexts::reportCellText(*session, &item, row.label));
        }
        const QColor fill = PDFStyleManager::sessionColor(first);
        row.cells.push_back(
            {span, fill, TimetableSessionTexts::joinCellTexts(texts), PDFStyleManager::textColorOn(fill)});
        index += span;
    }
    return row;
}

}  // namespace kt
