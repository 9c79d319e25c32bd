/*
 * Translates code points into ligature names and paints those names as icons with a caller's
 * painter. drawMaterialIcon() looks up the name first and then combines it with the font from
 * materialIconFont(), so a code point must have a table entry to be drawn.
 */
#include "kt01/ui/theme/material_icons.h"

#include <QPainter>

namespace kt {

QString materialIconName(char16_t codePoint)
{
    struct Entry {
        char16_t codePoint;
        const char* name;
    };
    // Entries are searched in order and the first match wins, so a second entry for the same code
    // point would have no effect. A new constant in the header also needs a row here.
    static constexpr Entry kTable[] = {
        {icons::close, "close"},
        {icons::pushPin, "push_pin"},
        {icons::lock, "lock"},
        {icons::autoAwesome, "auto_awesome"},
        {icons::layers, "layers"},
        {icons::layersClear, "layers_clear"},
        {icons::errorOutline, "error_outline"},
        {icons::expandLess, "expand_less"},
        {icons::expandMore, "expand_more"},
        {icons::construction, "construction"},
        {icons::infoOutline, "info_outline"},
        {icons::check, "check"},
        {icons::fullscreen, "fullscreen"},
        {icons::fullscreenExit, "fullscreen_exit"},
        {icons::remove, "remove"},
        {icons::refresh, "refresh"},
        {icons::arrowForwardIos, "arrow_forward_ios"},
        {icons::checkCircle, "check_circle"},
        {icons::chevronRight, "chevron_right"},
        {icons::clear, "clear"},
        {icons::error, "error"},
        {icons::filterAltOff, "filter_alt_off"},
        {icons::imageNotSupported, "image_not_supported"},
        {icons::info, "info"},
        {icons::search, "search"},
        {icons::warning, "warning"},
        {icons::undo, "undo"},
        {icons::redo, "redo"},
        {icons::copyFrom, "content_copy"},
    };
    for (const Entry& entry : kTable) {
        if (entry.codePoint == codePoint)
            return QString::fromLatin1(entry.name);
    }
    return {};
}

QFont materialIconFont(int pixelSize)
{
    // This asks for the family by name and loads nothing. The font must already be registered, as
    // Icons::fontFamily() does, or Qt substitutes another one.
    QFont font(QStringLiteral("Material Icons"));
    font.setPixelSize(pixelSize);
    return font;
}

void drawMaterialIcon(QPainter& painter, const QRectF& rect, char16_t codePoint, int pixelSize, const QColor& color)
{
    const QString name = materialIconName(codePoint);
    // Returning before save() leaves the painter untouched for an unknown icon.
    if (name.isEmpty())
        return;
    // The font and pen set below are undone by restore(), so the caller's later drawing keeps its
    // own.
    painter.save();
    painter.setFont(materialIconFont(pixelSize));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, name);
    painter.restore();
}

}  // namespace kt
