/*
 * Stacks a check box above a word-wrapped, muted label. Both are children of the tile, so Qt
 * deletes them with it. The constructor fills the label through setSubtitle, so the first text and
 * later ones follow the same rule for an empty subtitle.
 */
#include "kt01/ui/dialogs/check_tile.h"

#include <QCheckBox>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/theme/app_theme.h"

namespace kt {

CheckTile::CheckTile(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_box = new QCheckBox(title, this);
    column->addWidget(m_box);
    m_subtitle = new QLabel(this);
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setWordWrap(true);
    // In line with the title, past the box.
    const int indent =
        style()->pixelMetric(QStyle::PM_IndicatorWidth) + style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    m_subtitle->setContentsMargins(indent, 0, 0, 0);
    QPalette muted = m_subtitle->palette();
    muted.setColor(QPalette::WindowText, withOpacity(AppColors::of(this).textPrimary, 0.6));
    m_subtitle->setPalette(muted);
    column->addWidget(m_subtitle);
    setSubtitle(subtitle);
}

void CheckTile::setSubtitle(const QString& subtitle)
{
    m_subtitle->setText(subtitle);
    // A hidden label takes no room in the layout, so a tile without a subtitle is only as high as
    // its check box.
    m_subtitle->setVisible(!subtitle.isEmpty());
}

}  // namespace kt
