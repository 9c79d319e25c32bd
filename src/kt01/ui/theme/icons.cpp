/*
 * Draws Material Icons glyphs by writing their ligature names as text in the shipped font.
 * fontFamily() loads that font on first use, font() builds on it, and pixmap(), icon() and
 * IconLabel draw with the result. IconLabel keeps its icon name outside QLabel's own text and
 * paints it itself, taking the colour from its palette.
 */
#include "kt01/ui/theme/icons.h"

#include <algorithm>
#include <array>

#include <QFontDatabase>
#include <QPainter>

#include "kt01/ui/theme/material_icons.h"

namespace kt {

namespace Icons {

namespace {

constexpr std::array kOtherNames{"account_balance", "add", "add_circle_outline", "arrow_back", "arrow_forward",
    "assignment_ind", "auto_awesome", "book", "call_split", "cancel", "category", "check", "check_circle",
    "check_circle_outline", "chevron_left", "class", "close", "content_copy", "delete", "description", "domain", "edit",
    "error_outline", "event", "event_busy", "event_note", "file_download", "folder_open", "group", "groups",
    "info_outline", "insert_chart", "label", "library_books", "lock_reset", "mark_email_read", "meeting_room",
    "menu_book", "note_add", "pending_actions", "people", "person", "person_add", "restore", "room", "schedule",
    "school", "security", "sort", "sort_by_alpha", "style", "system_update", "timeline", "tune", "unfold_less",
    "unfold_more", "view_module", "visibility", "visibility_off", "warning_amber"};

}  // namespace

std::span<const char* const> otherNames()
{
    // The span points into a constant array with static storage, so callers may keep it for the
    // life of the program.
    return kOtherNames;
}

QString nameFor(int codePoint)
{
    // Checked before the cast, which would drop the high bits: 0x1E16A would become 0xE16A and
    // wrongly answer "close".
    if (codePoint < 0 || codePoint > 0xFFFF)
        return {};
    return materialIconName(static_cast<char16_t>(codePoint));
}

QString fontFamily()
{
    // The lambda runs once, on the first call, so a failed load is remembered as an empty family
    // and is not tried again.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

QFont font(int pixels)
{
    QFont result(fontFamily());
    // Qt rejects pixel sizes of zero or less, hence the floor of 1.
    result.setPixelSize(std::max(1, pixels));
    // Without font merging, Qt does not borrow a glyph from another family when this font lacks
    // it.
    result.setStyleStrategy(QFont::NoFontMerging);
    return result;
}

QPixmap pixmap(const QString& name, int pixels, const QColor& colour, qreal devicePixelRatio)
{
    const int side = std::max(1, pixels);
    // The pixmap is allocated in device pixels but painted in logical ones: 20 pixels at a ratio
    // of 2.0 gives a 40 by 40 store with a 20 by 20 drawing area. The ratio must be set before the
    // painter opens, and the fill is needed because a new pixmap's content is undefined.
    QPixmap result(QSize(side, side) * devicePixelRatio);
    result.setDevicePixelRatio(devicePixelRatio);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font(side));
    painter.setPen(colour);
    painter.drawText(QRect(0, 0, side, side), Qt::AlignCenter, name);
    return result;
}

QIcon icon(const QString& name, int pixels, const QColor& colour)
{
    QIcon result;
    // With both ratios present, QIcon can choose the sharper pixmap on a high-density screen
    // instead of scaling one up.
    result.addPixmap(pixmap(name, pixels, colour, 1.0));
    result.addPixmap(pixmap(name, pixels, colour, 2.0));
    return result;
}

}  // namespace Icons

IconLabel::IconLabel(const QString& name, int pixels, const QColor& colour, QWidget* parent)
    : QLabel(parent)
    , m_name(name)
{
    setFont(Icons::font(pixels));
    setAlignment(Qt::AlignCenter);
    setFixedSize(pixels, pixels);
    setTextFormat(Qt::PlainText);
    setColour(colour);
}

void IconLabel::setIcon(const QString& name)
{
    m_name = name;
    // The name is not QLabel text, so the label would not repaint by itself.
    update();
}

void IconLabel::setColour(const QColor& colour)
{
    // m_colour only answers colour(); paintEvent() reads the palette, so both must be set
    // together.
    m_colour = colour;
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, colour);
    setPalette(palette);
}

void IconLabel::paintEvent(QPaintEvent* event)
{
    // The base class paints the frame; it has no text to draw, so the name is drawn afterwards.
    QLabel::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), static_cast<int>(alignment()), m_name);
}

}  // namespace kt
