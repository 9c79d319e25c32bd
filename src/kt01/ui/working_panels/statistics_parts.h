// What the two statistics panels share: their header (a name, a muted line and a refresh
// button) and the table card with a tinted heading row.
#pragma once

#include <QString>
#include <QStringList>

class QFrame;
class QLabel;
class QTableWidget;
class QToolButton;
class QWidget;

namespace kt {

struct StatisticsHeader {
    QWidget* bar = nullptr;
    QLabel* subtitle = nullptr;
    QToolButton* refresh = nullptr;
};

StatisticsHeader makeStatisticsHeader(
    const QString& title, const QString& subtitle, const QString& refreshTooltip, QWidget* parent);

// A card holding a table with the headers in bold over a tinted heading row, `rows` rows high;
// the table is returned through `table`.
QFrame* makeStatisticsTable(const QStringList& headers, int rows, QTableWidget** table, QWidget* parent);

}  // namespace kt
