/*
 * Draws a card's text rows and corner icons with a painter, without child widgets. Nothing about
 * the layout is stored: paintEvent works out from the current height how many lines fit, gives
 * each a row height, centres the block vertically and shortens text that is too wide. visibleLines
 * uses the same counting, so what it reports matches what is painted.
 */
#include "kt01/ui/timetable/session_lines_view.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "kt01/ui/theme/material_icons.h"
#include "kt01/ui/timetable/session_presentation_manager.h"

namespace kt {

SessionLinesView::SessionLinesView(QStringList lines, SessionLinesStyle style, QWidget* parent)
    : QWidget(parent)
    , m_lines(std::move(lines))
    , m_style(std::move(style))
{
    // Mouse events pass through to the widget underneath, so clicks and hovering reach the card
    // instead of its text.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

double SessionLinesView::availableHeight() const
{
    return height() - 2 * m_style.verticalPadding;
}

int SessionLinesView::visibleCount() const
{
    const int count = static_cast<int>(m_lines.size());
    switch (m_style.fit) {
    case SessionLinesStyle::Fit::equalShare:
        return count;
    case SessionLinesStyle::Fit::wholeRows:
        // Without this guard a negative height would give a negative count, and mid(0, -1) returns
        // the whole list instead of nothing.
        return availableHeight() <= 0
            ? 0
            : std::min(count, static_cast<int>(std::floor(availableHeight() / m_style.firstRow)));
    case SessionLinesStyle::Fit::dropOverflow:
        break;
    }
    return session_visuals::linesThatFit(count, availableHeight(), m_style.firstRow, m_style.laterRow);
}

QStringList SessionLinesView::visibleLines() const
{
    if (m_lines.isEmpty()) {
        if (!m_style.fallbackWord.isEmpty() && availableHeight() >= m_style.fallbackMinHeight)
            return {m_style.fallbackWord};
        return {};
    }
    return m_lines.mid(0, visibleCount());
}

bool SessionLinesView::isFirstStyle(int line) const
{
    if (m_style.firstStyleByText)
        return m_lines.value(line) == m_lines.value(0);
    return line == 0;
}

void SessionLinesView::paintIcon(QPainter& painter, char16_t codePoint, const QPointF& topLeft) const
{
    drawMaterialIcon(painter, QRectF(topLeft, QSizeF(kIconSize, kIconSize)), codePoint, kIconSize, m_style.iconColor);
}

void SessionLinesView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF area = QRectF(rect()).adjusted(
        m_style.horizontalPadding, m_style.verticalPadding, -m_style.horizontalPadding, -m_style.verticalPadding);

    if (m_lines.isEmpty() && !visibleLines().isEmpty()) {
        QFont font = painter.font();
        font.setPixelSize(13);
        font.setBold(true);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
        painter.setFont(font);
        painter.setPen(m_style.firstColor);
        painter.drawText(area, Qt::AlignCenter, m_style.fallbackWord);
    }

    const int count = m_lines.isEmpty() ? 0 : visibleCount();
    std::vector<double> rows;
    for (int line = 0; line < count; ++line) {
        if (m_style.fit == SessionLinesStyle::Fit::equalShare)
            rows.push_back(area.height() / count);
        else
            rows.push_back(line == 0 ? m_style.firstRow : m_style.laterRow);
    }
    double total = 0;
    for (double row : rows)
        total += row;
    // Spare height is split evenly above and below: 44 px with padding 2 leaves 40, rows of 14, 11
    // and 11 take 36, so the first row starts at 4.
    double y = area.top() + (area.height() - total) / 2;
    for (int line = 0; line < count; ++line) {
        const bool first = isFirstStyle(line);
        QFont font = painter.font();
        font.setPixelSize(first ? m_style.firstFontSize : m_style.laterFontSize);
        font.setWeight(static_cast<QFont::Weight>(first ? m_style.firstWeight : m_style.laterWeight));
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
        painter.setFont(font);
        painter.setPen(first ? m_style.firstColor : m_style.laterColor);
        const QRectF row(area.left(), y, area.width(), rows[static_cast<std::size_t>(line)]);
        const QString text = QFontMetricsF(font).elidedText(m_lines[line], Qt::ElideRight, row.width());
        painter.drawText(row, Qt::AlignCenter | Qt::TextSingleLine, text);
        y += row.height();
    }

    // Icons come last, over the text, and are placed from the widget's edges, not the padded area.
    // In a card 100 px wide the status icon starts at x = 100 - 2 - 12 = 86.
    if (m_style.cornerMark)
        paintIcon(painter, *m_style.cornerMark, QPointF(kIconMargin, kIconMargin));
    if (m_style.statusIcon)
        paintIcon(painter, *m_style.statusIcon,
            QPointF(width() - kIconMargin - kIconSize, height() - kIconMargin - kIconSize));
}

}  // namespace kt
