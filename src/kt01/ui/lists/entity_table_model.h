// The table of the generic object list: one row per visible object, one column per column of
// the configuration and a last "Actions" column (the list puts the buttons there). The cells are
// the configuration's; EntityCellDelegate draws the avatars, swatches and chips among them.
//
// Ownership: the list owns the model; the objects are the school's (retired, never freed, when
// removed), so a row never dangles.
#pragma once

#include <vector>

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

#include "kt01/ui/lists/entity_configuration.h"

namespace kt {

class EntityTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit EntityTableModel(std::vector<ColumnConfig> columns, QObject* parent = nullptr);

    void setObjects(std::vector<KTObject*> objects);
    const std::vector<KTObject*>& objects() const { return m_objects; }
    KTObject* objectAt(int row) const;
    // The cell of a configuration column (not of the actions column).
    Cell cellAt(const QModelIndex& index) const;
    int actionsColumn() const { return static_cast<int>(m_columns.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<ColumnConfig> m_columns;
    std::vector<KTObject*> m_objects;
};

class EntityCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace kt
