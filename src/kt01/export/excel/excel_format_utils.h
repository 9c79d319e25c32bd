// The small text helpers both sheet builders and the export service of the spreadsheet export
// share: time labels, colour texts, sheet names and the height a row needs for its lines. Pure
// functions, except that sanitizeSheetName records the name it hands out in the caller's set.
#pragma once

#include <optional>

#include <QSet>
#include <QString>

namespace kt {

// shortTime(start) + "-" + shortTime(end): "08:00-08:45".
QString timeRangeLabel(const QString& start, const QString& end);

// "H:M[:...]" as "HH:MM" ("8:5" gives "08:05", "08:00:00" gives "08:00"); a text without a colon
// or with an hour or minute that is not a number comes back trimmed.
QString shortTime(const QString& text);

// Six upper-case hexadecimal digits from "#RRGGBB", "RRGGBB" or "#RRGGBBAA" (the alpha dropped);
// none for anything else ("#abc", "rgb(...)", none).
std::optional<QString> normalizeHex(const std::optional<QString>& text);

// A name spreadsheet programs accept as a sheet name and that is not yet among the used names
// (compared without regard to case, as those programs do); the name is added to them. The
// characters [ ] : * ? / \ and ' become blanks, blanks are collapsed, an empty name becomes
// "Sheet", a longer name is cut to 31 characters ending in "…", and a taken name gets " (2)",
// " (3)", ... (cut before the suffix when it would not fit).
// `usedNames` holds the lower-cased names handed out so far.
QString sanitizeSheetName(const QString& name, QSet<QString>& usedNames);

// How many lines a text takes in a wrapping cell `width` character units wide (the units of
// column widths) at the font size: each of its own lines, broken at blanks (or inside a word
// longer than the cell) where it is wider. Characters are counted as wide as a digit of the
// workbook's default font scaled to the size, a little more to be safe, so the count errs on
// the side of one line too many.
int wrappedLineCount(const QString& text, double width, double fontSize);
// The height in points of a row that shows the lines at the font size, with the cell's margins.
double rowHeightForLines(int lines, double fontSize);

}  // namespace kt
