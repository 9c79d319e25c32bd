// Builds the PDF page that shows the week of one teacher, student group, room, stand-by duty or
// meeting: a header band with the item's title and the school's identity, a grid of days by time
// rows in which each session covers the rows it lasts, a block spelling out multi-sessions too
// long for their cells, and the footer. The export driver creates one generator per export with
// the export's style manager, and asks it for a one-page document per item or for one more page
// of a combined document. It only reads the school; pages keep copies of what they show, so a
// document may be written after the model has changed.
//
//     IndividualTimetableGenerator generator(school, styles);
//     generator.generateTimetable(*teacher, config).save(path);
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "kt01/export/pdf/pdf_document.h"
#include "kt01/export/pdf/pdf_export_config.h"
#include "kt01/export/pdf/pdf_layout_calculator.h"
#include "kt01/utils/cancellation_token.h"

namespace kt {

class ItemSessions;
class KTObject;
class PDFStyleManager;
class School;
class Session;

// One cell of a day column: an empty cell one row high, or the sessions starting in its rows.
struct TimetableCell {
    int firstRow = 0;
    int rowSpan = 1;
    // The first session's colour, print safe; none for an empty cell.
    std::optional<QColor> fill;
    // The text of the session; when several start in the cell's rows (a collision), each one's
    // text once, on a line of its own.
    QString text;
    // Black or white, as the contrast rule picks for the fill.
    QColor textColor = Qt::black;
};

struct TimetableDayColumn {
    QString dayName;
    std::vector<TimetableCell> cells;  // top to bottom, covering every row once
};

// What an individual timetable page shows, worked out from the model before any painting.
struct TimetablePageContent {
    QString title;
    QString subtitle;
    QString schoolName;
    std::optional<QImage> logo;
    bool hasTimeCollection = true;
    QStringList rowLabels;
    std::vector<TimetableDayColumn> days;
    // The full descriptions of the extensive multi-sessions, in the layout's order.
    QStringList details;
    QString exportDate;
    // The layout's row height, used when the page leaves the grid no height of its own.
    double layoutRowHeight = 0;
    // The words of the grid's corner, the details heading and the footer.
    PdfStrings labels;
};

class IndividualTimetableGenerator {
public:
    // The width of the grid's time column, in points.
    static constexpr double kTimeColumnWidth = 80;

    // Both are kept by reference and must outlive the generator, and the school must not change
    // while the generator is used.
    IndividualTimetableGenerator(const School& school, PDFStyleManager& styles);
    ~IndividualTimetableGenerator();

    // A new document holding the item's page. Raises PDFGenerationException: a layout error or
    // any other failure becomes "Failed to generate individual timetable for <title>: <error>".
    PdfDocument generateTimetable(const KTObject& item, const PDFExportConfig& config);
    // Appends the item's page to the document. Errors (for example a layout error of an item
    // without a time grid) pass unchanged, so the driver can skip the item.
    void addTimetablePage(PdfDocument& document, const KTObject& item, const PDFExportConfig& config);

    // Looks up the sessions of every item now, yielding to the event loop between steps (see
    // ItemSessions::prepare); pages built later find them at once.
    QCoro::Task<> prepare(CancellationToken token);

    // The logo of the page last built; none when the config asked for none or it did not load.
    const std::optional<QImage>& currentLogo() const { return m_logo; }

    // The sessions the page shows: the item's own list (as the index gives it); else the
    // school's sessions whose resources name the item; else the sessions of the item's lectures.
    static std::vector<Session*> sessionsForItem(const KTObject& item, const ItemSessions& sessions);
    // The page's content for the item on the layout, in the words of the labels; adds the
    // extensive multi-sessions to the layout.
    static TimetablePageContent buildContent(const KTObject& item, IndividualTimetableLayout& layout,
        const ItemSessions& sessions, const PdfStrings& labels = PdfStrings());

private:
    const School& m_school;
    PDFStyleManager& m_styles;
    // The sessions of the export's items, looked up once for the whole export.
    std::unique_ptr<ItemSessions> m_sessions;
    std::optional<QImage> m_logo;
};

}  // namespace kt
