// The cell styles of the spreadsheet export's sheets, shared by the item sheets, the posters and
// the credit line so equal looks register as one style of the workbook, and how a sheet prints.
#pragma once

#include "kt01/import_export/xlsx/xlsx_writer.h"

namespace kt::sheet_styles {

inline XlsxStyle bordered(std::optional<QString> fill, bool bold, double size, XlsxHAlign horizontal)
{
    XlsxStyle style;
    style.fillColor = std::move(fill);
    style.bold = bold;
    style.fontSize = size;
    style.horizontal = horizontal;
    style.vertical = XlsxVAlign::center;
    style.border = true;
    return style;
}

// The top left cells and the day headers of an item sheet; the corner of a poster.
inline XlsxStyle header()
{
    return bordered(QStringLiteral("D9D9D9"), true, 11, XlsxHAlign::center);
}

inline XlsxStyle itemRowLabel()
{
    return bordered(QStringLiteral("F2F2F2"), true, 10, XlsxHAlign::center);
}

inline XlsxStyle posterDayHeader()
{
    return bordered(QStringLiteral("C9DAF8"), true, 11, XlsxHAlign::center);
}

inline XlsxStyle posterTimeLabel()
{
    return bordered(QStringLiteral("EFEFEF"), true, 9, XlsxHAlign::center);
}

inline XlsxStyle posterRowLabel()
{
    return bordered(std::nullopt, true, 11, XlsxHAlign::left);
}

// A grid cell without a session.
inline XlsxStyle emptyCell()
{
    XlsxStyle style;
    style.border = true;
    return style;
}

// A session cell without its colours.
inline XlsxStyle session(double size)
{
    XlsxStyle style = bordered(std::nullopt, false, size, XlsxHAlign::center);
    style.wrapText = true;
    return style;
}

// Every sheet prints landscape on the paper, scaled to one page wide and as many pages high as it
// needs.
inline XlsxPageSetup printedSheet(XlsxPaper paper)
{
    return XlsxPageSetup{true, 1, 0, paper};
}

// The grey line under every sheet's content.
inline XlsxStyle credit()
{
    XlsxStyle style;
    style.fontColor = QStringLiteral("9E9E9E");
    style.fontSize = 8;
    return style;
}

}  // namespace kt::sheet_styles
