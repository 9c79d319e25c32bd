// Chooses one colour of the timetable palette: a grid of swatches, a preview of the selected
// colour with its hex text, Cancel and OK. The answer goes to the callback on OK only.
#pragma once

#include <functional>
#include <vector>

#include <QDialog>

#include "kt01/utils/kt_color.h"

class QLabel;
class QAbstractButton;

namespace kt {

class ColorPickerDialog : public QDialog {
    Q_OBJECT
public:
    using Callback = std::function<void(const KTColor&)>;

    ColorPickerDialog(const KTColor& initialColor, Callback onSelected, QWidget* parent = nullptr);

    const KTColor& selectedColor() const { return m_selected; }
    // Selects a swatch, as a click on it does.
    void selectColor(const KTColor& color);
    // The swatches in palette order, and the preview bar.
    const std::vector<QAbstractButton*>& swatches() const { return m_swatches; }
    QLabel* preview() const { return m_preview; }

private:
    void updateSelection();

    KTColor m_selected;
    Callback m_onSelected;
    std::vector<QAbstractButton*> m_swatches;
    QLabel* m_preview = nullptr;
};

}  // namespace kt
