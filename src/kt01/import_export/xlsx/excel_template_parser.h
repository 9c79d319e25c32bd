// Finds the tabs and columns of the import template in a read workbook by forgiving,
// multilingual name matching, and turns their rows into plain records; the validator then checks
// that every teacher, room and course a lesson names is defined on its own tab. Both stateless.
#pragma once

#include "kt01/import_export/xlsx/excel_template_data.h"
#include "kt01/import_export/xlsx/xlsx_reader.h"

namespace kt {

class ExcelTemplateParser {
public:
    static inline const QString kNothingFoundNote =
        QStringLiteral("No Teachers, Rooms or Lectures rows were found — check the tab names and that you filled the "
                       "template (not just the example rows).");

    // True when a teachers, lectures, courses or rooms tab can be found.
    static bool looksLikeTemplate(const XlsxGrids& workbook);
    // Never fails: missing tabs and columns give empty lists.
    static ExcelTemplateData parse(const XlsxGrids& workbook);
};

class ExcelTemplateValidator {
public:
    static ExcelTemplateValidation validate(const ExcelTemplateData& data);
};

}  // namespace kt
