// Paints the content of an individual timetable onto pages of a document: the header band, the
// grid of days by time rows, the multi-session details and the footer, stacked inside the page
// format's margins. Details that do not fit under the grid go on further pages under the same
// header, so they never squeeze the grid. The individual timetable generator works out the
// content; this only draws it.
#pragma once

#include "kt01/export/pdf/pdf_document.h"

namespace kt {

class PDFStyleManager;
struct TimetablePageContent;

// Appends the item's page in the format showing the content, and a page more for each part of
// the details the first page cannot hold. The pages keep copies of the content and the styles,
// so neither needs to outlive the call.
void addIndividualTimetablePage(PdfDocument& document, const PageFormat& format, const TimetablePageContent& content,
    const PDFStyleManager& styles);

}  // namespace kt
