// The blocks that carry the school's and the product's identity on every PDF page: the footer
// with the export date, the product line and the page number, and the school identity (logo and
// name) of the page headers. Used by the individual timetable, the school report and the contents
// pages; the blocks keep copies of what they show.
#pragma once

#include <optional>

#include <QDate>
#include <QImage>
#include <QMarginsF>
#include <QString>

#include "kt01/export/pdf/pdf_blocks.h"
#include "kt01/export/pdf/pdf_strings.h"

namespace kt {

class PDFStyleManager;

// A 1-point #BDBDBD line along its top, then three parts of equal width: the left text, the
// product line ("by Kestrune Timetable") centred, and "Page n of m" of the whole document at the
// right, in the words of the labels.
PdfBlock buildPageFooter(const PDFStyleManager& styles, const QString& leftText, const PdfStrings& labels,
    const QMarginsF& padding = QMarginsF(10, 5, 10, 5));

// "2025-03-07".
QString formatExportDate(const QDate& date);

// A row as wide as its content: the logo 28 points high (its shape kept) and an 8-point gap
// when there is a logo, then the name in the header style when it is not blank. Empty when
// there is neither.
PdfBlock buildSchoolIdentity(
    const PDFStyleManager& styles, const QString& schoolName, const std::optional<QImage>& logo);

}  // namespace kt
