// The page layer of the PDF exports: a document is a list of pages, each a page format and a
// step that paints it. Nothing is drawn until the document is written, so every page knows its
// number and the document's page count ("Page 2 of 5"). Pages are painted with QPdfWriter and
// QPainter at 72 dpi: one painter unit is one PDF point (1/72 inch). Builders (the individual
// timetable, the school report, the contents pages) add pages; the export driver writes the file.
// A page's step keeps copies of what it shows and reads no model object, so a finished document
// may be painted and written on a worker thread while the model goes on changing.
//
//     PdfDocument document(styles.themeData(), QStringLiteral("Ada"));
//     document.addPage(format, [](QPainter& painter, const PageContext& page) { ... });
//     document.save(path);
#pragma once

#include <functional>
#include <vector>

#include <QByteArray>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace kt {

// The size and margins of a page, in points. The content of a page lies inside the margins.
struct PageFormat {
    double width = 0;
    double height = 0;
    double marginTop = 0;
    double marginBottom = 0;
    double marginLeft = 0;
    double marginRight = 0;

    bool isLandscape() const { return width > height; }
    // The format turned so that its width is the larger side (landscape) or the height is
    // (portrait); the margins turn with the page.
    PageFormat landscape() const;
    PageFormat portrait() const;
    // The page inside its margins, in page coordinates.
    QRectF contentRect() const;

    bool operator==(const PageFormat&) const = default;
};

// Where a page sits in its document, known when the document is written.
struct PageContext {
    int pageNumber = 1;  // counting from 1
    int pageCount = 1;
};

// The fonts every page of a document uses unless a style says otherwise.
struct PdfTheme {
    QFont base;
    QFont bold;
};

class PdfDocument {
public:
    // Paints one page; the painter's origin is the page's top left corner, units are points.
    using PagePainter = std::function<void(QPainter&, const PageContext&)>;
    // Told (pages painted, pages in all) before each page is painted and once all are; it may
    // raise to stop the painting (a cancellation), and nothing is written then.
    using PageObserver = std::function<void(int painted, int total)>;

    explicit PdfDocument(PdfTheme theme = {}, QString title = {});

    const PdfTheme& theme() const { return m_theme; }
    const QString& title() const { return m_title; }
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    const PageFormat& pageFormat(int index) const { return m_pages.at(static_cast<std::size_t>(index)).format; }

    // Appends a page; its painter runs each time the document is written.
    void addPage(const PageFormat& format, PagePainter paint);

    // The whole document as PDF bytes: every page painted in order. Raises StateError for a
    // document without pages and FileSystemException when the PDF cannot be produced.
    QByteArray toPdf(const PageObserver& observer = {}) const;
    // Writes toPdf() to the path atomically: an existing file is replaced only by a complete
    // document. Raises FileSystemException with the system's reason when it cannot be written.
    void save(const QString& path, const PageObserver& observer = {}) const;

private:
    struct Page {
        PageFormat format;
        PagePainter paint;
    };

    PdfTheme m_theme;
    QString m_title;
    std::vector<Page> m_pages;
};

// Mends the text layer of a PDF written by Qt: its writer names each glyph of a font by the lowest
// code point the font maps to it, so a CJK font that draws the Kangxi radical ⼭ (U+2F2D) and the
// ideograph 山 (U+5C71) with one glyph makes a reader find, copy and search radicals instead of
// the name. Each radical code in the ToUnicode maps (written uncompressed, four hex digits a
// code) becomes the ideograph it decomposes to, in place, so no offset of the file moves.
void restoreIdeographsInTextLayer(QByteArray& pdf);

}  // namespace kt
