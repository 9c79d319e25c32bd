// The contents pages at the front of a combined timetable file: the school's name, a heading and
// one row per item with the page the item's timetable is on. The export driver adds them before
// the timetables and fills in the page numbers as the timetables are added; the pages read the
// entries only when the document is written, so every row shows the page the item really got.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "kt01/export/pdf/pdf_document.h"
#include "kt01/export/pdf/pdf_strings.h"

namespace kt {

class PDFStyleManager;

// One row of the contents: the item's label and its page, none while (or when) it has none.
struct ContentsEntry {
    QString label;
    std::optional<int> page;
};

class PDFContentsPages {
public:
    static constexpr double kPadding = 40;
    static constexpr double kRowHeight = 18;
    static constexpr int kMaxPages = 1048576;

    // The rows of one contents page: what the page holds below its heading, one row kept back,
    // at least 1.
    static int rowsPerPage(const PageFormat& format);
    // ceil(entries / rows), at least one page (also for no entries) and at most kMaxPages.
    static int pageCount(int entryCount, int rowsPerPage);

    // Appends the contents pages in the format and returns how many were added. The entries are
    // read when the document is written; the heading is the labels' contents heading.
    static int addPages(PdfDocument& document, const PageFormat& format, const QString& schoolName,
        std::shared_ptr<const std::vector<ContentsEntry>> entries, const PDFStyleManager& styles,
        const PdfStrings& labels);
};

}  // namespace kt
