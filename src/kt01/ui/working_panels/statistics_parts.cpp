/*
 * Builds the two parts a statistics tab is made of: a header bar, returned with its label and
 * refresh button, and a card around a read-only table that starts with headings and empty rows.
 * The refresh button is not connected and no cell is filled here, so the caller does both and
 * places the returned widgets in its own layout.
 */
#include "kt01/ui/working_panels/statistics_parts.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "kt01/ui/entity_panels/panel_parts.h"
#include "kt01/ui/theme/app_theme.h"

namespace kt {

StatisticsHeader makeStatisticsHeader(
    const QString& title, const QString& subtitle, const QString& refreshTooltip, QWidget* parent)
{
    StatisticsHeader header;
    header.bar = makePanelHeader(QStringLiteral("insert_chart"), title, &header.subtitle, parent);
    header.subtitle->setText(subtitle);
    header.refresh = addHeaderButton(header.bar, QStringLiteral("refresh"), refreshTooltip);
    header.refresh->setObjectName(QStringLiteral("refreshButton"));
    return header;
}

QFrame* makeStatisticsTable(const QStringList& headers, int rows, QTableWidget** table, QWidget* parent)
{
    const AppTheme& theme = AppTheme::of(parent);
    QFrame* card = makePanelCard(QStringLiteral("statisticsCard"), parent);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(1, 1, 1, 1);
    *table = new QTableWidget(rows, static_cast<int>(headers.size()), card);
    QTableWidget* grid = *table;
    grid->setObjectName(QStringLiteral("statisticsTable"));
    grid->setHorizontalHeaderLabels(headers);
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setFrameShape(QFrame::NoFrame);
    grid->setShowGrid(false);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QHeaderView* heading = grid->horizontalHeader();
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    heading->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    heading->setStretchLastSection(true);
    heading->setStyleSheet(QStringLiteral("QHeaderView::section { background: %1; border: none; padding: 8px; }")
                               .arg(theme.roles.surfaceContainerHighest.name()));
    // Must stay equal to the 40 in the height below. With the vertical scroll bar off, taller rows
    // would be cut at the bottom; 5 rows take 200 pixels plus the heading's height and 2.
    grid->verticalHeader()->setDefaultSectionSize(40);
    // The card is as tall as its rows: the column around it scrolls, not the table.
    grid->setFixedHeight(heading->sizeHint().height() + rows * 40 + 2);
    layout->addWidget(grid);
    // Vertically the size hint is the upper limit, so spare height in the column is not spent on
    // stretching the card.
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    return card;
}

}  // namespace kt
