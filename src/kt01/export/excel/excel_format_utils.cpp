#include "kt01/export/excel/excel_format_utils.h"

#include <algorithm>
#include <cctype>

#include <QRegularExpression>
#include <QStringList>

namespace kt {

namespace {

constexpr qsizetype kMaxSheetNameLength = 31;
// A character unit of a column is the width of a digit of the default font (11 points); an
// average character of the text font is taken as 10 % wider than a digit of its size.
constexpr double kDefaultFontSize = 11;
constexpr double kCharacterAllowance = 1.1;
// Line spacing of the workbook's font, and the cell's margin above and below its text.
constexpr double kLineSpacing = 1.3;
constexpr double kRowMargin = 3;

// Lines of one of the text's own lines when `capacity` characters fit on a line.
int wrappedLines(const QString& line, int capacity)
{
    int lines = 1;
    qsizetype used = 0;
    for (const QString& word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        qsizetype length = word.size();
        const qsizetype needed = used == 0 ? length : used + 1 + length;
        if (needed <= capacity) {
            used = needed;
            continue;
        }
        if (used > 0) {
            ++lines;
            used = 0;
        }
        // A word longer than a line is broken inside itself.
        while (length > capacity) {
            ++lines;
            length -= capacity;
        }
        used = length;
    }
    return lines;
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// The text in at most `length` characters: a longer one keeps its start and ends in an ellipsis,
// so that a reader sees the name goes on (a pair of surrogates is never split).
QString cutTo(const QString& text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    qsizetype keep = length - 1;
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep).trimmed() + QChar(0x2026);
}

bool isHexDigits(QStringView text, qsizetype count)
{
    return text.size() == count && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() < 128 && std::isxdigit(c.unicode());
    });
}

// Takes the name when no used name equals it without regard to case.
bool claim(const QString& name, QSet<QString>& usedNames)
{
    const QString key = name.toLower();
    if (usedNames.contains(key))
        return false;
    usedNames.insert(key);
    return true;
}

}  // namespace

QString timeRangeLabel(const QString& start, const QString& end)
{
    return shortTime(start) + QLatin1Char('-') + shortTime(end);
}

QString shortTime(const QString& text)
{
    const QString trimmed = text.trimmed();
    const QStringList parts = trimmed.split(QLatin1Char(':'));
    if (parts.size() < 2)
        return trimmed;
    bool hourRead = false;
    bool minuteRead = false;
    const int hour = parts.at(0).toInt(&hourRead);
    const int minute = parts.at(1).toInt(&minuteRead);
    if (!hourRead || !minuteRead)
        return trimmed;
    return twoDigits(hour) + QLatin1Char(':') + twoDigits(minute);
}

std::optional<QString> normalizeHex(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString digits = text->trimmed();
    if (digits.startsWith(QLatin1Char('#')))
        digits.remove(0, 1);
    if (digits.size() == 8)
        digits.truncate(6);
    if (!isHexDigits(digits, 6))
        return std::nullopt;
    return digits.toUpper();
}

QString sanitizeSheetName(const QString& name, QSet<QString>& usedNames)
{
    static const QRegularExpression kForbidden(QStringLiteral("[\\[\\]:\\*\\?/\\\\]"));
    static const QRegularExpression kWhiteSpace(QStringLiteral("\\s+"));
    QString base = name;
    base.replace(kForbidden, QStringLiteral(" "));
    base.replace(QLatin1Char('\''), QLatin1Char(' '));
    base = base.replace(kWhiteSpace, QStringLiteral(" ")).trimmed();
    if (base.isEmpty())
        base = QStringLiteral("Sheet");
    base = cutTo(base, kMaxSheetNameLength);
    if (claim(base, usedNames))
        return base;
    for (int n = 2;; ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        const QString candidate = cutTo(base, kMaxSheetNameLength - suffix.size()) + suffix;
        if (claim(candidate, usedNames))
            return candidate;
    }
}

int wrappedLineCount(const QString& text, double width, double fontSize)
{
    const double characters = width * kDefaultFontSize / (fontSize * kCharacterAllowance);
    const int capacity = std::max(1, static_cast<int>(characters));
    int lines = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        lines += wrappedLines(line, capacity);
    return lines;
}

double rowHeightForLines(int lines, double fontSize)
{
    return std::max(1, lines) * fontSize * kLineSpacing + kRowMargin;
}

}  // namespace kt
