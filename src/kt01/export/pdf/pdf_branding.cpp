/*
 * Builds the footer and the school identity as blocks whose measure and paint functions capture
 * copies of the styles, texts and logo. They can therefore run long after the builder has
 * returned, when the document's pages are painted. The page number and count reach the footer only
 * at that point, through the page context.
 */
#include "kt01/export/pdf/pdf_branding.h"

#include <algorithm>

#include <QPainter>

#include "kt01/export/pdf/pdf_style_manager.h"

namespace kt {

namespace {

constexpr double kLogoHeight = 28;
constexpr double kLogoGap = 8;

// The logo's width at the identity's height, its shape kept.
double logoWidth(const QImage& logo)
{
    // A logo of 280 x 140 pixels becomes 56 points wide; one without height gets width 0 instead
    // of a division by zero.
    return logo.height() > 0 ? kLogoHeight * logo.width() / logo.height() : 0;
}

}  // namespace

PdfBlock buildPageFooter(
    const PDFStyleManager& styles, const QString& leftText, const PdfStrings& labels, const QMarginsF& padding)
{
    const PdfTextStyle style = styles.getFooterStyle();
    const PdfTextStyle product = style.withColor(pdf_colors::kFooterText);
    PdfBlock block;
    block.measure = [style, padding, labels](QPainter& painter, double maxWidth) {
        // Measuring gets no page context, so zeros stand in for the page numbers; only the height
        // of the text is used.
        const double line = measureText(painter, labels.pageText(0, 0), style).height();
        return QSizeF(maxWidth, line + padding.top() + padding.bottom());
    };
    block.paint = [style, product, padding, leftText, labels](
                      QPainter& painter, const QRectF& rect, const PageContext& page) {
        BoxStyle box;
        box.lines = sideTop;
        box.lineColor = pdf_colors::kLine;
        box.padding = padding;
        const QRectF inside = paintBox(painter, rect, box);
        const double third = inside.width() / 3;
        // Each part is a separate text rectangle, so a long left text wraps or is cut within its
        // third instead of running into the product line.
        const auto part = [&](int index) {
            return QRectF(inside.left() + index * third, inside.top(), third, inside.height());
        };
        paintText(painter, part(0), leftText, style, Qt::AlignLeft | Qt::AlignVCenter);
        paintText(painter, part(1), labels.footerProduct, product, Qt::AlignHCenter | Qt::AlignVCenter);
        paintText(painter, part(2), labels.pageText(page.pageNumber, page.pageCount), style,
            Qt::AlignRight | Qt::AlignVCenter);
    };
    return block;
}

QString formatExportDate(const QDate& date)
{
    // Month and day are padded with zeros to two digits, and the order is fixed whatever the
    // locale.
    return QStringLiteral("%1-%2-%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

PdfBlock buildSchoolIdentity(
    const PDFStyleManager& styles, const QString& schoolName, const std::optional<QImage>& logo)
{
    const bool hasName = !schoolName.trimmed().isEmpty();
    if (!hasName && !logo)
        return {};
    const PdfTextStyle style = styles.getHeaderStyle();
    // A blank name next to a logo is replaced by an empty one, so that its spaces add no width.
    const QString name = hasName ? schoolName : QString();
    const auto logoSpace = [logo] { return logo ? logoWidth(*logo) + kLogoGap : 0.0; };
    PdfBlock block;
    // The offered width is ignored: the row reports its natural width, and paintText cuts the name
    // if the rectangle turns out narrower.
    block.measure = [=](QPainter& painter, double) {
        const QSizeF text = measureText(painter, name, style);
        return QSizeF(logoSpace() + text.width(), std::max(logo ? kLogoHeight : 0.0, text.height()));
    };
    block.paint = [=](QPainter& painter, const QRectF& rect, const PageContext&) {
        if (logo) {
            // The logo is centred on the row's height: in a row 40 points high it runs from 6 to
            // 34.
            const QRectF target(rect.left(), rect.center().y() - kLogoHeight / 2, logoWidth(*logo), kLogoHeight);
            painter.drawImage(target, *logo);
        }
        const QRectF textRect = rect.adjusted(logoSpace(), 0, 0, 0);
        paintText(painter, textRect, name, style, Qt::AlignLeft | Qt::AlignVCenter);
    };
    return block;
}

}  // namespace kt
