// Paints the content of an individual timetable onto a page of a document: the header band, the
// grid of days by time rows, the multi-session details and the footer, stacked inside the page
// format's margins. The individual timetable generator works out the content; this only draws it.
#pragma once

#include "kt01/export/pdf/pdf_document.h"

namespace kt {

class PDFStyleManager;
struct TimetablePageContent;

// Appends one page in the format showing the content. The page keeps copies of the content and
// the styles, so neither needs to outlive the call.
void addIndividualTimetablePage(PdfDocument& document, const PageFormat& format, const TimetablePageContent& content,
    const PDFStyleManager& styles);

}  // namespace kt
