/*
 * Serves a list of objects to a Qt table view by running the column's cell builder for the cell
 * asked for, and paints the cells that plain text drawing can't show. Nothing is cached: data()
 * and the delegate both go through cellAt(), which builds the cell anew from the object. The
 * delegate reads whole cells from the model instead of item roles and hands plain text cells back
 * to Qt's painting, which does use the roles. The size hint repeats the measures used in painting,
 * so a change to one needs the same change in the other.
 */
#include "kt01/ui/lists/entity_table_model.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include "generated/messages.h"
#include "kt01/objects/kt_object.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/theme/icons.h"

namespace kt {

namespace {

constexpr int kAvatarDiameter = 32;
constexpr int kSwatchSize = 24;
constexpr int kGap = 8;
constexpr int kRowHeight = 48;

QFont cellFont(QFont font, const Cell& cell)
{
    font.setWeight(static_cast<QFont::Weight>(cell.weight));
    if (!cell.fontFamily.isEmpty())
        font.setFamilies({cell.fontFamily});
    return font;
}

// Draws the swatch and the avatar from the left of the rectangle; returns where the text starts.
int paintLeadingMarks(QPainter& painter, const QRect& rect, const Cell& cell)
{
    // With a rectangle starting at 0 the swatch takes 8 to 32, the avatar starts at 40 and the
    // text at 80; without a swatch the avatar starts at 8 and the text at 48.
    int x = rect.left() + kGap;
    const int middle = rect.center().y();
    if (cell.swatch) {
        const QRectF box(x, middle - kSwatchSize / 2.0, kSwatchSize, kSwatchSize);
        painter.setPen(QPen(QColor(0xFFBDBDBD), 1));
        painter.setBrush(*cell.swatch);
        painter.drawRoundedRect(box, 4, 4);
        x += kSwatchSize + kGap;
    }
    const QRect avatar(x, middle - kAvatarDiameter / 2, kAvatarDiameter, kAvatarDiameter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(cell.avatarBackground);
    painter.drawEllipse(avatar);
    if (!cell.avatarIcon.isEmpty()) {
        painter.drawPixmap(avatar.center() - QPoint(9, 9), Icons::pixmap(cell.avatarIcon, 18, cell.avatarForeground));
    } else {
        QFont bold = painter.font();
        bold.setBold(true);
        painter.setFont(bold);
        painter.setPen(cell.avatarForeground);
        painter.drawText(avatar, Qt::AlignCenter, cell.avatarText);
    }
    // QRect::right() is the last pixel inside the rectangle, hence the extra 1.
    return avatar.right() + 1 + kGap;
}

void paintChip(QPainter& painter, const QRect& rect, const Cell& cell, const AppColors& colors)
{
    QFont small = painter.font();
    small.setPixelSize(12);
    painter.setFont(small);
    // The 16 gives 8 pixels of padding on either side of the text, measured in the same 12 pixel
    // font that draws it.
    const int width = QFontMetrics(small).horizontalAdvance(cell.text) + 16;
    const QRect chip(rect.left() + kGap, rect.center().y() - 12, width, 24);
    painter.setPen(Qt::NoPen);
    painter.setBrush(cell.chipOn ? colors.accentSoft : colors.surfaceMuted);
    painter.drawRoundedRect(chip, 8, 8);
    painter.setPen(cell.chipOn ? colors.accent : colors.textSecondary);
    painter.drawText(chip, Qt::AlignCenter, cell.text);
}

}  // namespace

EntityTableModel::EntityTableModel(std::vector<ColumnConfig> columns, QObject* parent)
    : QAbstractTableModel(parent)
    , m_columns(std::move(columns))
{
}

void EntityTableModel::setObjects(std::vector<KTObject*> objects)
{
    // The reset makes the view drop the widgets set on its cells, so the caller has to put the row
    // buttons back after each call.
    beginResetModel();
    m_objects = std::move(objects);
    endResetModel();
}

KTObject* EntityTableModel::objectAt(int row) const
{
    return row >= 0 && row < rowCount() ? m_objects[static_cast<std::size_t>(row)] : nullptr;
}

Cell EntityTableModel::cellAt(const QModelIndex& index) const
{
    KTObject* object = objectAt(index.row());
    // An invalid index has row -1, so objectAt() has already answered null for it.
    if (!object || index.column() >= actionsColumn())
        return {};
    return m_columns[static_cast<std::size_t>(index.column())].cellBuilder(*object);
}

int EntityTableModel::rowCount(const QModelIndex& parent) const
{
    // A table is flat: a valid parent is a cell, and a cell has no rows or columns of its own.
    return parent.isValid() ? 0 : static_cast<int>(m_objects.size());
}

int EntityTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size()) + 1;
}

QVariant EntityTableModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || index.column() == actionsColumn())
        return {};
    const Cell cell = cellAt(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return cell.text;
    case Qt::ForegroundRole:
        return cell.color ? QVariant(*cell.color) : QVariant();
    case Qt::FontRole:
        return cellFont(QFont(), cell);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant EntityTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The tooltip gives a header cut to fit a narrow window whole.
    const bool shownText = role == Qt::DisplayRole || role == Qt::ToolTipRole;
    if (orientation != Qt::Horizontal || !shownText || section < 0 || section > actionsColumn())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == actionsColumn())
        return appStrings()->objectGeneratorListActions();
    return m_columns[static_cast<std::size_t>(section)].title;
}

void EntityCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const EntityTableModel*>(index.model());
    // Under a model of another class, such as a proxy, the cast gives null and a default cell
    // stands in.
    const Cell cell = model ? model->cellAt(index) : Cell();
    if (cell.kind == Cell::Kind::text) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setFont(option.font);
    const AppColors colors = AppColors::of(option.widget);
    if (cell.kind == Cell::Kind::chip) {
        paintChip(*painter, option.rect, cell, colors);
    } else {
        const int textLeft = paintLeadingMarks(*painter, option.rect, cell);
        // paintLeadingMarks() may have left the bold avatar font on the painter.
        painter->setFont(option.font);
        painter->setPen(colors.textPrimary);
        const QRect text(textLeft, option.rect.top(), option.rect.right() - textLeft - kGap, option.rect.height());
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
            option.fontMetrics.elidedText(cell.text, Qt::ElideRight, text.width()));
    }
    painter->restore();
}

QSize EntityCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const auto* model = qobject_cast<const EntityTableModel*>(index.model());
    const Cell cell = model ? model->cellAt(index) : Cell();
    if (cell.kind == Cell::Kind::avatar) {
        // These are the steps of paintLeadingMarks(): 48 pixels, or 80 with a swatch. A 100 pixel
        // text without a swatch asks for 48 + 100 + 16 = 164; paint() then has 163 - 48 - 8 = 107
        // for it, so it isn't elided.
        const int marks = kGap + (cell.swatch ? kSwatchSize + kGap : 0) + kAvatarDiameter + kGap;
        size.setWidth(marks + option.fontMetrics.horizontalAdvance(cell.text) + 2 * kGap);
    } else if (cell.kind == Cell::Kind::chip) {
        size.setWidth(option.fontMetrics.horizontalAdvance(cell.text) + 2 * kGap + 16);
    }
    // Only the height has a minimum; width 0 leaves the computed width alone.
    return size.expandedTo(QSize(0, kRowHeight));
}

}  // namespace kt
