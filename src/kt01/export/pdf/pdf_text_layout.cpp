/*
 * Splits a text into paragraphs and words, takes each word's advance once, and answers size
 * questions by adding those numbers. Lines are broken in forEachLine alone; wrappedSize,
 * fittingScale and lines go through it, so the size foretold and the lines painted follow the same
 * breaks. A caller builds the layout, asks fittingScale for a scale and hands it to paint, which
 * wraps in unscaled units and lets the painter shrink the result. The advances come from a locked
 * table shared by the process, and the layout keeps a reference to its painter, which must outlive
 * it.
 */
#include "kt01/export/pdf/pdf_text_layout.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <QFontMetricsF>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>

#include "kt01/export/printable_text.h"

namespace kt {

namespace {

const QChar kEllipsis(0x2026);
// Steps of the search for the scale at which a text fits; the last step is below 0.1 %.
constexpr int kFitSteps = 12;
// Room for the rounding of sums of advances.
constexpr double kTolerance = 1e-6;

// The advances of the words measured so far, per font and resolution. Shared by every export of
// the process and by the worker threads that paint, so it is locked; it is emptied when it grows
// past its bound rather than kept for ever.
class WordWidths {
public:
    static WordWidths& instance()
    {
        static WordWidths widths;
        return widths;
    }

    // The advance of each word, measured with the metrics where not known yet.
    void measure(const QString& fontKey, const QFontMetricsF& metrics, std::vector<std::pair<QString, double*>>& words)
    {
        constexpr qsizetype kMaxWords = 1 << 18;
        // The lock covers the whole batch, measuring included, so a thread that waited here finds
        // the other's words stored and need not measure them again.
        const std::lock_guard lock(m_mutex);
        // Tested once per call, before words are added, so one text may carry the count past
        // 262,144. The clearing has to come before `known` is taken, as it destroys the inner
        // table that reference would point to.
        if (m_count > kMaxWords) {
            m_widths.clear();
            m_count = 0;
        }
        QHash<QString, double>& known = m_widths[fontKey];
        for (auto& [word, width] : words) {
            const auto found = known.constFind(word);
            if (found != known.constEnd()) {
                *width = *found;
                continue;
            }
            *width = metrics.horizontalAdvance(word);
            known.insert(word, *width);
            ++m_count;
        }
    }

private:
    std::mutex m_mutex;
    QHash<QString, QHash<QString, double>> m_widths;
    qsizetype m_count = 0;
};

QString fontKey(const QFont& font, const QPaintDevice* device)
{
    // The same font has other advances at another resolution, so without the dpi in the key widths
    // taken for one device would be used on another.
    return font.key() + QLatin1Char('@') + QString::number(device ? device->logicalDpiY() : 0);
}

}  // namespace

PdfTextLayout::PdfTextLayout(const QPainter& painter, const QString& text, const QFont& font)
    : m_font(font)
    , m_painter(painter)
{
    const QString shown = printableText(text);
    if (shown.isEmpty())
        return;
    const QFontMetricsF metrics(m_font, painter.device());
    m_lineHeight = metrics.height();
    m_ascent = metrics.ascent();
    std::vector<std::pair<QString, double*>> toMeasure;
    // split keeps empty parts, so "A\n\nB" gives three paragraphs, the middle one holding a single
    // empty word of width 0, and two blanks in a row give an empty word between them. Each
    // paragraph therefore has at least one word, which naturalSize and forEachLine rely on.
    for (const QString& paragraph : shown.split(QLatin1Char('\n'))) {
        Paragraph& words = m_paragraphs.emplace_back();
        for (const QString& word : paragraph.split(QLatin1Char(' ')))
            words.push_back({word, 0});
    }
    double space = 0;
    toMeasure.emplace_back(QStringLiteral(" "), &space);
    // The pointers are taken only once all words are in place: adding another word could move the
    // Word objects and leave earlier pointers dangling.
    for (Paragraph& paragraph : m_paragraphs) {
        for (Word& word : paragraph)
            toMeasure.emplace_back(word.text, &word.width);
    }
    WordWidths::instance().measure(fontKey(m_font, painter.device()), metrics, toMeasure);
    m_space = space;
}

// Fills lines greedily. With a width of 100, a blank of 5 and words of 40, 50 and 30, the first
// two make 95; the third would make 130, so `take` gets words 0 to 2 with 95 and then words 2 to 3
// with 30. A line's first word is accepted without a test, so even an overlong word gets a line
// and the walk moves on.
template <typename Take>
void PdfTextLayout::forEachLine(double width, Take take) const
{
    for (const Paragraph& paragraph : m_paragraphs) {
        std::size_t first = 0;
        double used = 0;
        for (std::size_t index = 0; index < paragraph.size(); ++index) {
            const double word = std::min(paragraph[index].width, width);
            if (index == first) {
                used = word;
            } else if (used + m_space + word <= width + kTolerance) {
                used += m_space + word;
            } else {
                take(paragraph, first, index, used);
                first = index;
                used = word;
            }
        }
        take(paragraph, first, paragraph.size(), used);
    }
}

QSizeF PdfTextLayout::naturalSize() const
{
    double widest = 0;
    for (const Paragraph& paragraph : m_paragraphs) {
        double line = 0;
        for (const Word& word : paragraph)
            line += word.width;
        // There is one blank fewer than words, and the unsigned subtraction cannot wrap because no
        // paragraph is without words.
        widest = std::max(widest, line + m_space * static_cast<double>(paragraph.size() - 1));
    }
    return {widest, m_lineHeight * static_cast<double>(m_paragraphs.size())};
}

QSizeF PdfTextLayout::wrappedSize(double width) const
{
    double widest = 0;
    int count = 0;
    forEachLine(width, [&](const Paragraph&, std::size_t, std::size_t, double used) {
        widest = std::max(widest, used);
        ++count;
    });
    return {widest, m_lineHeight * count};
}

double PdfTextLayout::fittingScale(const QSizeF& box, double minimumScale, double keepLinesScale) const
{
    if (isEmpty() || box.width() <= 0 || box.height() <= 0)
        return 1.0;
    const double floor = std::clamp(minimumScale, 0.0, 1.0);
    // A little smaller text reads better than lines broken in the middle ("ESO1: / 1A").
    const QSizeF natural = naturalSize();
    // A natural width of 90 in a box of 80 gives 0.89, which passes the default limit of 0.8 and
    // keeps the lines whole. A natural width of 0 gives an infinite quotient, which min passes
    // over.
    const double unbroken = std::min({1.0, box.width() / natural.width(), box.height() / natural.height()});
    if (unbroken >= keepLinesScale && unbroken >= floor)
        return unbroken;
    // Words that fit a line at the smallest size are shrunk to fit; a longer one is cut instead.
    const double widest = widestWordUpTo(box.width() / std::max(floor, kTolerance));
    const double highest = std::clamp(widest > 0 ? box.width() / widest : 1.0, floor, 1.0);
    // A smaller scale gives wider lines, so no more of them, and each one lower. Once a scale
    // fits, smaller ones fit too, which the halving below depends on.
    const auto fits = [&](double scale) {
        return wrappedSize(box.width() / scale).height() * scale <= box.height() + kTolerance;
    };
    if (fits(highest))
        return highest;
    // `low` is the floor or a scale that fitted, `high` one that did not. If no middle fits, the
    // floor itself comes back although the text overflows there, and paint leaves out what is too
    // much.
    double low = floor;
    double high = highest;
    for (int step = 0; step < kFitSteps; ++step) {
        const double middle = (low + high) / 2;
        if (middle > 0 && fits(middle))
            low = middle;
        else
            high = middle;
    }
    return std::max(low, floor);
}

double PdfTextLayout::widestWordUpTo(double limit) const
{
    double widest = 0;
    for (const Paragraph& paragraph : m_paragraphs) {
        for (const Word& word : paragraph) {
            if (word.width <= limit)
                widest = std::max(widest, word.width);
        }
    }
    return widest;
}

std::vector<PdfTextLayout::Line> PdfTextLayout::lines(double width, std::size_t limit) const
{
    std::vector<Line> result;
    forEachLine(width, [&](const Paragraph& paragraph, std::size_t first, std::size_t end, double used) {
        // Lines past the limit are only counted: they are not shown, so their words are not cut.
        if (result.size() >= limit) {
            // The empty entry keeps the count right: paint learns from a result longer than the
            // limit that text was left out.
            result.push_back({QString(), used});
            return;
        }
        QStringList words;
        for (std::size_t index = first; index < end; ++index) {
            const Word& word = paragraph[index];
            words << (word.width > width + kTolerance ? cutWord(word.text, width) : word.text);
        }
        result.push_back({words.join(QLatin1Char(' ')), used});
    });
    return result;
}

QString PdfTextLayout::cutWord(const QString& word, double width) const
{
    return QFontMetricsF(m_font, m_painter.device()).elidedText(word, Qt::ElideRight, width);
}

QString PdfTextLayout::endInEllipsis(const QString& line, double width) const
{
    const QString marked = line + kEllipsis;
    if (advance(marked) <= width + kTolerance)
        return marked;
    // The marked line is shortened from its right end, so Qt's own mark takes the place of the
    // added one. Where the width has no room for that, the bare mark is returned.
    const QString cut = QFontMetricsF(m_font, m_painter.device()).elidedText(marked, Qt::ElideRight, width);
    return cut.endsWith(kEllipsis) ? cut : QString(kEllipsis);
}

double PdfTextLayout::advance(const QString& text) const
{
    return QFontMetricsF(m_font, m_painter.device()).horizontalAdvance(text);
}

bool PdfTextLayout::paint(QPainter& painter, const QRectF& rect, Qt::Alignment alignment, double scale) const
{
    if (isEmpty() || rect.width() <= 0 || rect.height() <= 0 || scale <= 0)
        return true;
    // Lines are wrapped and placed in unscaled units: a rectangle of 100 by 30 at scale 0.5
    // becomes 200 by 60, room for five lines of height 12. The small addend below keeps a rounding
    // loss from costing a line.
    const QSizeF box = rect.size() / scale;
    // At least one line is shown, cut at the rectangle, rather than none.
    const auto fitting = static_cast<std::size_t>(std::max(1.0, std::floor(box.height() / m_lineHeight + 1e-3)));
    std::vector<Line> shown = lines(box.width(), fitting);
    const bool whole = shown.size() <= fitting;
    if (!whole) {
        shown.resize(fitting);
        shown.back().text = endInEllipsis(shown.back().text, box.width());
        // The mark changed the text, and right or centred alignment needs its new width.
        shown.back().width = std::min(advance(shown.back().text), box.width());
    }
    const double height = m_lineHeight * static_cast<double>(shown.size());
    double top = 0;
    if (alignment & Qt::AlignBottom)
        top = box.height() - height;
    else if (alignment & Qt::AlignVCenter)
        top = (box.height() - height) / 2;
    // A line taller than the box would get a negative top when centred or set at the bottom;
    // starting at 0 keeps its upper edge inside.
    top = std::max(0.0, top);
    painter.save();
    // The rectangle is in the caller's coordinates, so the clip must be set before the translation
    // and scaling below.
    if (!whole)
        painter.setClipRect(rect, Qt::IntersectClip);
    // The move comes before the scaling, otherwise the corner's own distance would be shrunk as
    // well.
    painter.translate(rect.topLeft());
    painter.scale(scale, scale);
    painter.setFont(m_font);
    for (std::size_t index = 0; index < shown.size(); ++index) {
        const Line& line = shown[index];
        double left = 0;
        if (alignment & Qt::AlignRight)
            left = box.width() - line.width;
        else if (alignment & Qt::AlignHCenter)
            left = (box.width() - line.width) / 2;
        // drawText at a point places the baseline, hence the ascent added to the line's top.
        painter.drawText(
            QPointF(std::max(0.0, left), top + m_lineHeight * static_cast<double>(index) + m_ascent), line.text);
    }
    painter.restore();
    return whole;
}

}  // namespace kt
