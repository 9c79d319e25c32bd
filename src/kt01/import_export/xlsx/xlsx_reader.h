// Reads the cell texts of a spreadsheet workbook (".xlsx") into plain grids, one per sheet, for
// the template import. Styles, formulas, merges, dates and number formats are not read: a cell is
// the text stored in it. Only the parts it needs are inflated from the package, each capped, and
// every XML part goes through the shared safe XML reader. Stateless; the caller owns the result.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "kt01/utils/cancellation_token.h"

namespace kt {

// Row 0 is spreadsheet row 1. Every row has the same length, the highest used column of the
// sheet; cells without a value are empty texts; nothing follows the last non-empty cell.
using XlsxGrid = QList<QStringList>;

struct XlsxSheetGrid {
    QString name;
    XlsxGrid grid;

    bool operator==(const XlsxSheetGrid&) const = default;
};

// The sheets of a workbook by name, in the workbook's order; no two share a name.
struct XlsxGrids {
    QList<XlsxSheetGrid> sheets;

    // The grid of the sheet of that name, or none.
    const XlsxGrid* find(const QString& name) const;
};

class XlsxReader {
public:
    // Caps on cell references and on the cells of all grids together (empty cells count too).
    static constexpr int kMaxRows = 100'000;
    static constexpr int kMaxColumns = 1'024;
    static constexpr qint64 kMaxGridCells = 4'000'000;

    // Raises FormatException: "Not a valid .xlsx (ZIP) file", "Missing xl/workbook.xml — not a
    // workbook", an XML part's error, or the cap that was passed; CancelledException once the
    // token is cancelled (looked at before every XML token).
    static XlsxGrids read(const QByteArray& bytes, const CancellationToken& cancellation = {});
};

}  // namespace kt
