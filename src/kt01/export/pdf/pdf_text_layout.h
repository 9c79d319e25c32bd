// Text laid out in lines by measurement, for the PDF pages: every word's advance is measured once
// per font and kept in a cache the whole process shares (a shared lesson's long text, printed on
// the pages of every group it names, is shaped once, not once per page and try), and lines are
// filled word by word from those advances. Fitting a text to a box at many sizes is then sums
// over a list of numbers rather than a new text layout per size. Lines break at "\n" and at
// blanks; a word wider than a line is cut to it and ends in "…", and lines beyond the height
// given are left out, the last one shown ending in "…", so a cut is always seen.
//
//     const PdfTextLayout layout(painter, text, style.font);
//     const double scale = layout.fittingScale(box, minimumScale);
//     layout.paint(painter, rect, Qt::AlignCenter, scale);
#pragma once

#include <vector>

#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace kt {

class PdfTextLayout {
public:
    // The text is passed through printableText; the painter's device gives the measure (points on
    // a PDF page).
    PdfTextLayout(const QPainter& painter, const QString& text, const QFont& font);

    bool isEmpty() const { return m_paragraphs.empty(); }
    double lineHeight() const { return m_lineHeight; }
    // Each line as written, unbroken: the widest line by the number of lines.
    QSizeF naturalSize() const;
    // The size of the text wrapped at the width; a word wider than it counts as the width, as it
    // is cut there.
    QSizeF wrappedSize(double width) const;
    // The largest scale of at most 1 at which the text fits the box: its own lines unbroken when
    // that needs no less than `keepLinesScale`, else wrapped at the scaled width. A word too wide
    // for the box even at `minimumScale` does not make the text smaller: it is cut. Never below
    // `minimumScale`, even when the text does not fit there.
    double fittingScale(const QSizeF& box, double minimumScale, double keepLinesScale = 0.8) const;
    // Paints the lines wrapped at the rectangle's width over the scale, drawn at the scale, placed
    // by the alignment; the lines that do not fit the height are left out and the last one shown
    // ends in "…". Returns whether the whole text was shown.
    bool paint(QPainter& painter, const QRectF& rect, Qt::Alignment alignment, double scale = 1) const;

private:
    struct Word {
        QString text;
        double width = 0;
    };
    using Paragraph = std::vector<Word>;
    struct Line {
        QString text;
        double width = 0;
    };

    // The lines at the width, with the words wider than it cut (and so not shaped until painted);
    // the lines after the first `limit` are counted but left empty.
    std::vector<Line> lines(double width, std::size_t limit) const;
    // Walks the paragraphs' lines at the width: `take` is told each line's first and past-the-end
    // word and its width.
    template <typename Take>
    void forEachLine(double width, Take take) const;
    // The widest word no wider than the limit; 0 without one.
    double widestWordUpTo(double limit) const;
    QString cutWord(const QString& word, double width) const;
    QString endInEllipsis(const QString& line, double width) const;
    double advance(const QString& text) const;

    QFont m_font;
    const QPainter& m_painter;
    std::vector<Paragraph> m_paragraphs;
    double m_lineHeight = 0;
    double m_ascent = 0;
    double m_space = 0;
};

}  // namespace kt
