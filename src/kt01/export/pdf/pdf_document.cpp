#include "kt01/export/pdf/pdf_document.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/export/printable_text.h"
#include "kt01/utils/atomic_file.h"

namespace kt {

namespace {

// One painter unit per point.
constexpr int kPointsPerInch = 72;

QPageLayout layoutOf(const PageFormat& format)
{
    const QPageSize size(QSizeF(format.width, format.height), QPageSize::Point, QString(), QPageSize::ExactMatch);
    // The painter draws on the whole sheet; the format's margins are honoured by the page
    // builders, which place their content inside contentRect().
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF());
}

// QPageLayout keeps page sizes in whole points, so Qt writes an A4 page as 595 x 842. Each page's
// media box is rewritten to the format's exact size, kept to the same number of bytes so the
// cross-reference offsets stay valid. Qt draws from the top edge down (its content stream starts
// with a flip at the rounded height), so the box keeps that top edge and moves its bottom.
void writeExactMediaBoxes(QByteArray& pdf, const std::vector<PageFormat>& formats)
{
    static const QByteArray kKey = QByteArrayLiteral("/MediaBox [");
    qsizetype from = 0;
    for (const PageFormat& format : formats) {
        const qsizetype start = pdf.indexOf(kKey, from);
        const qsizetype end = start < 0 ? -1 : pdf.indexOf(']', start);
        if (end < 0)
            return;
        const QList<QByteArray> numbers =
            pdf.mid(start + kKey.size(), end - start - kKey.size()).simplified().split(' ');
        bool ok = numbers.size() == 4;
        const double roundedHeight = ok ? numbers[3].toDouble(&ok) : 0;
        const QByteArray exact = kKey + "0 " + QByteArray::number(roundedHeight - format.height, 'f', 4) + ' '
            + QByteArray::number(format.width, 'f', 4) + ' ' + QByteArray::number(roundedHeight, 'g', 12) + ']';
        const qsizetype length = end + 1 - start;
        if (ok && exact.size() <= length)
            pdf.replace(start, length, exact.leftJustified(length, ' '));
        from = end;
    }
}

// The ideograph a radical stands for: a Kangxi radical or a CJK radical supplement with a
// decomposition of one character gives that character; any other code is kept.
ushort writtenForm(ushort code)
{
    constexpr ushort kFirstRadical = 0x2E80;
    constexpr ushort kLastRadical = 0x2FDF;
    if (code < kFirstRadical || code > kLastRadical)
        return code;
    const QString decomposed = QChar(code).decomposition();
    return decomposed.size() == 1 ? decomposed.front().unicode() : code;
}

// Rewrites the four hex digits at the position with the written form of their code.
void restoreCode(QByteArray& pdf, qsizetype at)
{
    bool ok = false;
    const auto code = static_cast<ushort>(pdf.mid(at, 4).toUInt(&ok, 16));
    const ushort written = ok ? writtenForm(code) : code;
    if (written != code)
        pdf.replace(at, 4, QByteArray::number(written, 16).toUpper().rightJustified(4, '0'));
}

// One line of a bfrange section: "<first> <last> <code>" (a code per glyph counting up from it)
// or "<first> <last> [<code> <code> ...]". A counting range is mended only when it is one glyph.
void restoreRangeLine(QByteArray& pdf, qsizetype start, qsizetype end)
{
    static const QRegularExpression kLine(QStringLiteral("^<([0-9A-Fa-f]{4})> <([0-9A-Fa-f]{4})> (\\[?)"));
    const QRegularExpressionMatch match = kLine.match(QString::fromLatin1(pdf.mid(start, end - start)));
    if (!match.hasMatch())
        return;
    const bool list = !match.captured(3).isEmpty();
    if (!list && match.captured(1).compare(match.captured(2), Qt::CaseInsensitive) != 0)
        return;
    for (qsizetype at = start + match.capturedEnd(0); at + 5 < end; ++at) {
        if (pdf.at(at) == '<' && pdf.at(at + 5) == '>')
            restoreCode(pdf, at + 1);
    }
}

}  // namespace

void restoreIdeographsInTextLayer(QByteArray& pdf)
{
    static const QByteArray kBegin = QByteArrayLiteral("beginbfrange\n");
    static const QByteArray kEnd = QByteArrayLiteral("endbfrange");
    for (qsizetype from = pdf.indexOf(kBegin); from >= 0; from = pdf.indexOf(kBegin, from)) {
        const qsizetype sectionEnd = pdf.indexOf(kEnd, from);
        if (sectionEnd < 0)
            return;
        for (qsizetype line = from + kBegin.size(); line < sectionEnd;) {
            qsizetype lineEnd = pdf.indexOf('\n', line);
            if (lineEnd < 0 || lineEnd > sectionEnd)
                lineEnd = sectionEnd;
            restoreRangeLine(pdf, line, lineEnd);
            line = lineEnd + 1;
        }
        from = sectionEnd;
    }
}

PageFormat PageFormat::landscape() const
{
    if (width >= height)
        return *this;
    return {height, width, marginLeft, marginRight, marginBottom, marginTop};
}

PageFormat PageFormat::portrait() const
{
    if (height >= width)
        return *this;
    return {height, width, marginRight, marginLeft, marginTop, marginBottom};
}

QRectF PageFormat::contentRect() const
{
    return QRectF(marginLeft, marginTop, width - marginLeft - marginRight, height - marginTop - marginBottom);
}

PdfDocument::PdfDocument(PdfTheme theme, QString title)
    : m_theme(std::move(theme))
    , m_title(std::move(title))
{
}

void PdfDocument::addPage(const PageFormat& format, PagePainter paint)
{
    m_pages.push_back({format, std::move(paint)});
}

QByteArray PdfDocument::toPdf(const PageObserver& observer) const
{
    if (m_pages.empty())
        throw StateError(QStringLiteral("A PDF document needs at least one page"));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(kPointsPerInch);
    writer.setCreator(QStringLiteral("Kestrune Timetable"));
    writer.setTitle(printableText(m_title));
    writer.setPageLayout(layoutOf(m_pages.front().format));
    QPainter painter;
    if (!painter.begin(&writer))
        throw FileSystemException(QStringLiteral("Cannot start the PDF document"));
    const int count = pageCount();
    for (int index = 0; index < count; ++index) {
        if (observer)
            observer(index, count);
        const Page& page = m_pages[static_cast<std::size_t>(index)];
        if (index > 0) {
            writer.setPageLayout(layoutOf(page.format));
            writer.newPage();
        }
        painter.save();
        painter.setFont(m_theme.base);
        page.paint(painter, PageContext{index + 1, count});
        painter.restore();
    }
    if (observer)
        observer(count, count);
    painter.end();
    QByteArray pdf = buffer.data();
    std::vector<PageFormat> formats;
    for (const Page& page : m_pages)
        formats.push_back(page.format);
    writeExactMediaBoxes(pdf, formats);
    restoreIdeographsInTextLayer(pdf);
    return pdf;
}

void PdfDocument::save(const QString& path, const PageObserver& observer) const
{
    const QByteArray bytes = toPdf(observer);
    writeFileAtomically(path, bytes, QStringLiteral("Cannot write the PDF file: "));
}

}  // namespace kt
