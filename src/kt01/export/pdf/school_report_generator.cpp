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
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/time/time_collection.h"
#include "kt01/utils/logging_system.h"

namespace kt {

namespace {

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

// The column chunks of the layout's pages; one chunk without columns when it has none.
std::vector<Chunk> chunksOf(const SchoolReportLayout& layout)
{
    if (layout.timeColumns.empty())
        return {Chunk{0, 0}};
    return columnChunks(layout.timeColumns, SchoolReportGenerator::columnsPerPage(layout.pageFormat));
}

// A painter on a one-pixel image at 72 dpi: text measured with it comes out in points, as on a
// PDF page.
struct PointMeasure {
    PointMeasure()
        : image(1, 1, QImage::Format_RGB32)
    {
        constexpr int kDotsPerMeterAt72Dpi = 2835;
        image.setDotsPerMeterX(kDotsPerMeterAt72Dpi);
        image.setDotsPerMeterY(kDotsPerMeterAt72Dpi);
        painter.begin(&image);
    }
    ~PointMeasure() { painter.end(); }
    PointMeasure(const PointMeasure&) = delete;
    PointMeasure& operator=(const PointMeasure&) = delete;

    QImage image;
    QPainter painter;
};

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
        content.exportDate = formatExportDate(QDate::currentDate());

        // Every item's row on every chunk of columns, and the height the tallest of them needs.
        PointMeasure measure;
        const PdfTextStyle cellStyle = m_styles.getCellStyle();
        const double gridWidth = layout.pageFormat.contentRect().width();
        const std::vector<Chunk> chunks = chunksOf(layout);
        std::vector<std::vector<ReportRow>> rows(chunks.size());
        std::vector<double> needed(items.size(), kRowUnit);
        for (std::size_t chunk = 0; chunk < chunks.size(); ++chunk) {
            const ReportPage columns{chunks[chunk].first, chunks[chunk].second, 0, 0};
            const double width = columnWidth(gridWidth, columns.columnEnd - columns.columnStart);
            for (std::size_t item = 0; item < items.size(); ++item) {
                rows[chunk].push_back(buildRow(*items[item], layout, columns, sessions));
                needed[item] =
                    std::max(needed[item], neededRowHeight(measure.painter, rows[chunk].back(), width, cellStyle));
            }
        }
        const double rowSpace = schoolReportRowSpace(measure.painter, layout.pageFormat, content, m_styles);

        PdfDocument document(m_styles.themeData(), m_school.getName());
        for (const ReportPage& page : paginate(layout, needed, rowSpace)) {
            const auto chunk = static_cast<std::size_t>(
                std::find(chunks.begin(), chunks.end(), Chunk{page.columnStart, page.columnEnd}) - chunks.begin());
            content.columnLabels.clear();
            for (int column = page.columnStart; column < page.columnEnd; ++column)
                content.columnLabels.append(layout.timeColumns[static_cast<std::size_t>(column)].label);
            content.rows.clear();
            content.rowHeights.clear();
            for (int item = page.itemStart; item < page.itemEnd; ++item) {
                content.rows.push_back(rows[chunk][static_cast<std::size_t>(item)]);
                content.rowHeights.push_back(needed[static_cast<std::size_t>(item)]);
            }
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

int SchoolReportGenerator::columnsPerPage(const PageFormat& format)
{
    const double usable = format.width - format.marginLeft - format.marginRight - kLabelWidth;
    return std::max(1, static_cast<int>(std::floor(usable / kColumnUnit)));
}

std::vector<ReportPage> SchoolReportGenerator::paginate(
    const SchoolReportLayout& layout, const std::vector<double>& rowHeights, double rowSpace)
{
    const int itemCount = static_cast<int>(rowHeights.size());
    if (itemCount == 0)
        return {{0, 0, 0, 0}};
    const std::vector<Chunk> chunks = chunksOf(layout);
    std::vector<ReportPage> pages;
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
    if (!isUsable(maxWidth))
        return kColumnUnit;
    const double width = (maxWidth - kLabelWidth - 1) / columnCount;
    return width > 0 ? width : kColumnUnit;
}

double SchoolReportGenerator::minimumScale(const PdfTextStyle& style)
{
    const double size = style.font.pointSizeF();
    return size > kMinimumTextSize ? kMinimumTextSize / size : 1.0;
}

double SchoolReportGenerator::neededRowHeight(
    QPainter& measure, const ReportRow& row, double columnWidth, const PdfTextStyle& cellStyle)
{
    PdfTextStyle smallest = cellStyle;
    smallest.font.setPointSizeF(kMinimumTextSize);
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
