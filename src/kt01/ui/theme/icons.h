// Icons are named, never written as code points: the Material Icons font shipped with the
// application draws each name as a ligature. The one table of the screens' code points and their
// names is in material_icons.h; this adds pixmaps, icons and a label drawn from the shipped font.
#pragma once

#include <span>

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QString>

namespace kt {

namespace Icons {

// The name of a screens' code point (the table is in material_icons.h); empty when it is unknown.
QString nameFor(int codePoint);
// Names the screens use without a code point of their own (their glyphs were chosen here).
std::span<const char* const> otherNames();

// The font family after it is loaded from the resources ("Material Icons"); empty when the
// font could not be loaded.
QString fontFamily();
// The icon font `pixels` high.
QFont font(int pixels);

// The icon `name` in `colour`, `pixels` square, for the given device pixel ratio.
QPixmap pixmap(const QString& name, int pixels, const QColor& colour, qreal devicePixelRatio = 1.0);
QIcon icon(const QString& name, int pixels, const QColor& colour);

}  // namespace Icons

// A label that shows one icon of the font. It draws the icon's name as a ligature but holds no
// text, so a screen reader is never told the name ("auto_awesome"): an icon beside a text is
// decoration, and an icon that means something on its own gets an accessible name where it is used.
class IconLabel : public QLabel {
    Q_OBJECT
public:
    IconLabel(const QString& name, int pixels, const QColor& colour, QWidget* parent = nullptr);

    void setIcon(const QString& name);
    void setColour(const QColor& colour);
    QString iconName() const { return m_name; }
    QColor colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    QColor m_colour;
};

}  // namespace kt
