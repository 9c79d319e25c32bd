/*
 * Builds the table cells, sort results and short texts that list columns are made of. Each cell
 * builder starts from a default Cell and sets only what differs, the two name cells sharing one
 * avatar base. Status order is reduced to count order. Nothing is kept between calls; only the
 * dependency warning reads outside its arguments, taking its joining text from the app strings.
 */
#include "kt01/ui/lists/entity_configuration.h"

#include <QStringList>

#include "generated/messages.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/utils/natural_order.h"

namespace kt {

namespace {

// Leaves avatarText and avatarIcon empty; the caller fills one of them.
Cell avatarCell(const QString& name, const Palette& palette)
{
    Cell cell;
    cell.kind = Cell::Kind::avatar;
    cell.text = name;
    cell.avatarBackground = palette.light;
    cell.avatarForeground = palette.dark;
    return cell;
}

}  // namespace

Cell initialNameCell(const QString& name, const Palette& palette)
{
    Cell cell = avatarCell(name, palette);
    cell.avatarText = name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
    return cell;
}

Cell iconNameCell(const QString& name, const QString& icon, const Palette& palette)
{
    Cell cell = avatarCell(name, palette);
    cell.avatarIcon = icon;
    return cell;
}

Cell countCell(qint64 count, const QColor& color)
{
    Cell cell;
    cell.text = QString::number(count);
    cell.color = count > 0 ? color : list_colors::grey500;
    cell.weight = count > 0 ? 500 : 400;
    return cell;
}

Cell optionalTextCell(const std::optional<QString>& text)
{
    Cell cell;
    if (text && !text->isEmpty()) {
        cell.text = *text;
    } else {
        cell.text = QStringLiteral("-");
        cell.color = list_colors::grey500;
    }
    return cell;
}

Cell statusChip(bool on, const QString& onLabel, const QString& offLabel)
{
    Cell cell;
    cell.kind = Cell::Kind::chip;
    cell.chipOn = on;
    cell.text = on ? onLabel : offLabel;
    return cell;
}

int compareText(const QString& a, const QString& b)
{
    // As people read them: "Teacher 2" before "Teacher 10", as the school tree orders them.
    return compareNatural(a, b);
}

int compareCount(qint64 a, qint64 b)
{
    // Compared rather than subtracted, since a qint64 difference may not fit the int result.
    return a < b ? -1 : (a > b ? 1 : 0);
}

int compareStatus(bool a, bool b)
{
    // On counts as 0 and off as 1, so (true, false) gives compareCount(0, 1) = -1 and on sorts
    // first.
    return compareCount(a ? 0 : 1, b ? 0 : 1);
}

QString inSchoolText(qint64 minutes)
{
    if (minutes <= 0)
        return QStringLiteral("-");
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (rest == 0)
        return QStringLiteral("%1h").arg(hours);
    // Padding keeps 125 minutes as "2h 05m"; under an hour the hours stay, so 45 gives "0h 45m".
    return QStringLiteral("%1h %2m").arg(hours).arg(rest, 2, 10, QLatin1Char('0'));
}

QColor lectureTypeColor(const QString& type)
{
    // Only case is evened out: "LAB" matches, while surrounding spaces would lead to grey.
    const QString key = type.toLower();
    if (key == QLatin1String("theory"))
        return list_colors::blue700;
    if (key == QLatin1String("lab") || key == QLatin1String("laboratory"))
        return list_colors::green700;
    if (key == QLatin1String("seminar"))
        return list_colors::purple700;
    if (key == QLatin1String("practice") || key == QLatin1String("practical"))
        return list_colors::orange700;
    return list_colors::grey700;
}

QString dependencyWarningText(qint64 a, const QString& aPart, qint64 b, const QString& bPart,
    const std::function<QString(const QString&)>& sentence)
{
    QStringList parts;
    if (a > 0)
        parts << aPart;
    if (b > 0)
        parts << bPart;
    // Returns before `sentence` is called, so it never receives an empty text.
    if (parts.isEmpty())
        return {};
    // With one part, join adds nothing and the part goes in alone.
    return sentence(parts.join(appStrings()->roomConfigWarningJoin()));
}

}  // namespace kt
