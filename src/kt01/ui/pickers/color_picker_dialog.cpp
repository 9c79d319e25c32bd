/*
 * Builds a modal dialog around one piece of state, m_selected. The constructor lays out the
 * palette tiles, the preview bar and the buttons. A click on a tile goes through selectColor,
 * which stores the colour and calls updateSelection to bring the check marks and the preview in
 * line with it. Clicking tiles tells the caller nothing: the OK handler passes m_selected to the
 * callback and then closes the dialog, while Cancel closes it without the callback.
 */
#include "kt01/ui/pickers/color_picker_dialog.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/theme/material_icons.h"

namespace kt {

namespace {

constexpr int kColumns = 4;
constexpr int kSpacing = 8;
constexpr int kContentWidth = 280;
constexpr int kContentHeight = 500;

QColor toQColor(const RgbaColor& color)
{
    return QColor(color.red, color.green, color.blue, color.alpha);
}

QColor inkFor(const RgbaColor& color)
{
    // The check mark and the preview text both take their colour from here, so they agree on any
    // one background.
    return KTColor::useDarkText(color) ? QColor(Qt::black) : QColor(Qt::white);
}

// One palette colour: a rounded square, a thicker border and a check mark when selected.
class Swatch : public QAbstractButton {
public:
    Swatch(const KTColor& color, int size, QWidget* parent)
        : QAbstractButton(parent)
        , m_color(color)
    {
        // The checked state is what paintEvent draws as selected. Qt flips it on a click before
        // clicked is emitted, so updateSelection has to set it again from the stored colour.
        setCheckable(true);
        setFixedSize(size, size);
        setToolTip(color.hex());
        setAccessibleName(color.hex());
        setCursor(Qt::PointingHandCursor);
    }
    const KTColor& color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const RgbaColor rgba = m_color.displayColor();
        const int border = isChecked() ? 3 : 1;
        // The 4 px margin leaves room for the shadow, which grows the box back to the full widget:
        // a 60 px tile has a 52 px box.
        QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
        if (isChecked()) {
            // The shadow: the theme colour at 30 % opacity around the tile.
            painter.setPen(Qt::NoPen);
            painter.setBrush(withOpacity(AppColors::of(this).accent, 0.3));
            painter.drawRoundedRect(box.adjusted(-4, -4, 4, 4), 10, 10);
        }
        painter.setBrush(toQColor(rgba));
        painter.setPen(
            QPen(isChecked() ? AppColors::of(this).accent : withOpacity(AppColors::of(this).textPrimary, 0.3), border));
        // A pen is drawn centred on its path, so the box shrinks by half the border (1.5 px for
        // the 3 px one) to keep the whole stroke inside it.
        painter.drawRoundedRect(box.adjusted(border / 2.0, border / 2.0, -border / 2.0, -border / 2.0), 8, 8);
        if (isChecked())
            drawMaterialIcon(painter, box, icons::check, 32, inkFor(rgba));
    }

private:
    KTColor m_color;
};

}  // namespace

ColorPickerDialog::ColorPickerDialog(const KTColor& initialColor, Callback onSelected, QWidget* parent)
    : QDialog(parent)
    , m_selected(initialColor)
    , m_onSelected(std::move(onSelected))
{
    const auto strings = appStrings();
    setWindowTitle(strings->colorPickerDialogTitle());
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    auto* title = new QLabel(strings->colorPickerDialogTitle(), this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(20);
    title->setFont(titleFont);
    layout->addWidget(title);

    auto* content = new QWidget(this);
    content->setFixedSize(kContentWidth, kContentHeight);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* gridHost = new QWidget;
    auto* grid = new QGridLayout(gridHost);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(kSpacing);
    // Square tiles across the width that the scroll bar leaves.
    const int scrollBarWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // With a 16 px scroll bar: (280 - 16 - 3 * 8) / 4 = 60 px a tile. The integer division rounds
    // down, so four tiles never exceed the width, which matters because the horizontal scroll bar
    // is off.
    const int tile = (kContentWidth - scrollBarWidth - (kColumns - 1) * kSpacing) / kColumns;
    const QList<KTColor> palette = KTColor::getTimetablePalette();
    for (qsizetype i = 0; i < palette.size(); ++i) {
        auto* swatch = new Swatch(palette[i], tile, gridHost);
        // The lambda keeps its own copy of the colour, since the palette list is local to the
        // constructor.
        connect(swatch, &QAbstractButton::clicked, this, [this, color = palette[i]] { selectColor(color); });
        // Fills row by row: index 5 lands in row 1, column 1.
        grid->addWidget(swatch, static_cast<int>(i / kColumns), static_cast<int>(i % kColumns));
        m_swatches.push_back(swatch);
    }
    auto* scroll = new QScrollArea(content);
    // The grid is filled before this call because the scroll area sizes the host from its layout;
    // it also takes ownership of the host, which was made without a parent.
    scroll->setWidget(gridHost);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(scroll, 1);
    column->addSpacing(16);
    column->addWidget(new QLabel(strings->colorPickerDialogSelectedColor(), content));
    column->addSpacing(8);
    m_preview = new QLabel(content);
    m_preview->setFixedHeight(48);
    m_preview->setAlignment(Qt::AlignCenter);
    column->addWidget(m_preview);
    layout->addWidget(content);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new QPushButton(strings->cancel(), this);
    // Otherwise Cancel would become the default button when focused, and Enter would no longer
    // mean OK.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* ok = new QPushButton(strings->ok(), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] {
        // An empty callback is allowed. The call comes before accept(), so the dialog is still
        // open while it runs.
        if (m_onSelected)
            m_onSelected(m_selected);
        accept();
    });
    actions->addWidget(cancel);
    actions->addWidget(ok);
    layout->addLayout(actions);
    // Comes last because it needs the swatches and the preview to exist.
    updateSelection();
}

void ColorPickerDialog::selectColor(const KTColor& color)
{
    m_selected = color;
    updateSelection();
}

void ColorPickerDialog::updateSelection()
{
    // Sets every tile from m_selected, so clicking the selected tile again leaves it checked. An
    // initial colour outside the palette checks no tile but still shows in the preview. The cast
    // holds because the constructor puts nothing but Swatch objects in the vector.
    for (QAbstractButton* swatch : m_swatches)
        swatch->setChecked(static_cast<Swatch*>(swatch)->color() == m_selected);
    const RgbaColor rgba = m_selected.displayColor();
    m_preview->setText(m_selected.hex());
    m_preview->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border: 2px solid %3; "
                                            "border-radius: 8px; font-weight: bold; font-size: 14px; }")
                                 .arg(toQColor(rgba).name(), inkFor(rgba).name(),
                                     withOpacity(AppColors::of(this).textPrimary, 0.3).name(QColor::HexArgb)));
}

}  // namespace kt
