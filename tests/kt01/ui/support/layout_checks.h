// What a screenshot of a screen is there to show, checked by the test instead of by eye: nothing
// on it is cut off, and its text keeps to the contrast rule on the colour drawn behind it.
#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QStringList>
#include <QWidget>

#include "kt01/ui/theme/icons.h"
#include "kt01/utils/kt_color.h"

namespace kt::test {

// What a check found wrong, one line per widget; a failed check prints them as they are.
using WidgetFaults = std::vector<std::string>;

// Whether a label shows its whole text: wrapped within its height, or on one line within its width.
inline bool showsWholeText(const QLabel& label)
{
    if (label.wordWrap())
        return label.height() >= label.heightForWidth(label.width());
    return label.fontMetrics().horizontalAdvance(label.text()) <= label.contentsRect().width();
}

// The shown buttons beside a label (children of its parent) whose boxes overlap the label's.
inline QStringList buttonsOverlapping(const QWidget& label)
{
    QStringList overlapping;
    const auto buttons = label.parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
    for (const QAbstractButton* button : buttons) {
        if (button->isVisible() && button->geometry().intersects(label.geometry()))
            overlapping << button->toolTip();
    }
    return overlapping;
}

// A widget as a failure message names it: its class, and its object name, text or accessible name.
inline QString describeWidget(const QWidget& widget)
{
    QString name = widget.objectName();
    if (const auto* label = qobject_cast<const QLabel*>(&widget); label && name.isEmpty())
        name = label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget); button && name.isEmpty())
        name = button->text().isEmpty() ? button->toolTip() : button->text();
    if (name.isEmpty())
        name = widget.accessibleName();
    return QString::fromLatin1(widget.metaObject()->className()) + QStringLiteral(" \"") + name.left(60)
        + QLatin1Char('"');
}

namespace detail {

// A scroll area's viewport: what it holds may be larger than it, which is what the area scrolls.
inline bool isViewport(const QWidget& widget)
{
    const auto* area = qobject_cast<const QAbstractScrollArea*>(widget.parentWidget());
    return area && area->viewport() == &widget;
}

// Parts that Qt places inside its own composite controls (a line edit's clear button, a spin
// box's arrows): the control sizes them, not a layout.
inline bool isPartOfAQtControl(const QWidget& widget)
{
    const QWidget* parent = widget.parentWidget();
    return qobject_cast<const QLineEdit*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent)
        || qobject_cast<const QComboBox*>(parent);
}

// The least size a widget needs, as a layout reckons it: its own minimum size where one was set,
// otherwise its minimum size hint (a button's size hint), and never more than the maximum size
// its owner gave it (a bar made thin on purpose is not cut off).
inline QSize leastSize(const QWidget& widget)
{
    const QSize hint = qobject_cast<const QAbstractButton*>(&widget) ? widget.sizeHint() : widget.minimumSizeHint();
    const QSize minimum = widget.minimumSize();
    const QSize least(
        minimum.width() > 0 ? minimum.width() : hint.width(), minimum.height() > 0 ? minimum.height() : hint.height());
    return least.boundedTo(widget.maximumSize());
}

// Why a shown widget is cut off, empty when it is not.
inline QString whyCutOff(const QWidget& widget)
{
    const QSize size = widget.size();
    // An icon's glyph is drawn into the square of its pixel size, which the label is given.
    if (qobject_cast<const IconLabel*>(&widget))
        return {};
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        if (label->text().isEmpty())
            return {};
        if (label->wordWrap()) {
            const int needed = label->heightForWidth(label->width());
            return needed > size.height()
                ? QStringLiteral("wrapped text needs %1 px, has %2").arg(needed).arg(size.height())
                : QString();
        }
        const QSize hint = label->sizeHint();
        return hint.width() > size.width() || hint.height() > size.height()
            ? QStringLiteral("text needs %1 x %2, has %3 x %4")
                  .arg(hint.width())
                  .arg(hint.height())
                  .arg(size.width())
                  .arg(size.height())
            : QString();
    }
    // A stack's hint covers its hidden pages too; the page it shows is checked on its own.
    if (qobject_cast<const QStackedWidget*>(&widget) || isPartOfAQtControl(widget))
        return {};
    const QSize hint = leastSize(widget);
    if (!hint.isValid() || widget.sizePolicy().horizontalPolicy() == QSizePolicy::Ignored)
        return {};
    if (hint.width() > size.width() || hint.height() > size.height())
        return QStringLiteral("needs %1 x %2, has %3 x %4")
            .arg(hint.width())
            .arg(hint.height())
            .arg(size.width())
            .arg(size.height());
    return {};
}

// The part of a widget inside `root` that is on screen: its box cut to each of its ancestors'
// (a label scrolled out of its area shows nothing).
inline QRect shownPart(const QWidget& widget, const QWidget& root)
{
    QRect box(widget.mapTo(&root, QPoint(0, 0)), widget.size());
    for (const QWidget* ancestor = widget.parentWidget(); ancestor && ancestor != &root;
         ancestor = ancestor->parentWidget())
        box &= QRect(ancestor->mapTo(&root, QPoint(0, 0)), ancestor->size());
    return box & root.rect();
}

inline WidgetFaults toFaults(const QStringList& lines)
{
    WidgetFaults faults;
    for (const QString& line : lines)
        faults.push_back(line.toStdString());
    return faults;
}

}  // namespace detail

// The shown widgets inside `root` that are cut off, each with the reason: a label without room
// for its whole text, a button smaller than its size hint, any other widget smaller than its
// minimum size hint, or a widget that reaches out of its parent (what a scroll area holds may be
// larger than the area: that is what it scrolls).
inline WidgetFaults clippedWidgets(const QWidget& root)
{
    QStringList found;
    const auto widgets = root.findChildren<QWidget*>();
    for (const QWidget* widget : widgets) {
        if (widget->isWindow() || !widget->isVisibleTo(&root))
            continue;
        QString why = detail::whyCutOff(*widget);
        const QWidget& parent = *widget->parentWidget();
        if (why.isEmpty() && !detail::isViewport(parent) && !parent.rect().contains(widget->geometry()))
            why = QStringLiteral("reaches out of its parent");
        if (!why.isEmpty())
            found << describeWidget(*widget) + QStringLiteral(": ") + why;
    }
    return detail::toFaults(found);
}

// The wholly shown labels inside `root` whose text breaks the contrast rule (KTColor::useDarkText) on
// the colour drawn behind it, or hardly differs from it. Both colours are read from a picture of
// `root`: the commonest colour in the label's box is its background, the one farthest from it in
// brightness its text.
inline WidgetFaults textsAgainstTheContrastRule(QWidget& root)
{
    const auto luminance = [](QRgb pixel) {
        return KTColor::relativeLuminance(RgbaColor{qRed(pixel), qGreen(pixel), qBlue(pixel), 255});
    };
    const QImage picture = root.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const double scale = picture.devicePixelRatio();
    QStringList found;
    const auto labels = root.findChildren<QLabel*>();
    for (const QLabel* label : labels) {
        if (label->text().trimmed().isEmpty() || !label->isVisibleTo(&root))
            continue;
        // A label partly scrolled out of its area may show no text at all: only a whole one is judged.
        const QRect box = detail::shownPart(*label, root);
        if (box.size() != label->size())
            continue;
        std::map<QRgb, int> counts;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x)
                ++counts[picture.pixel(static_cast<int>(x * scale), static_cast<int>(y * scale))];
        }
        const QRgb background = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first;
        QRgb text = background;
        for (const auto& [pixel, count] : counts) {
            if (std::abs(luminance(pixel) - luminance(background)) > std::abs(luminance(text) - luminance(background)))
                text = pixel;
        }
        const bool darkText = luminance(text) < 0.5;
        const bool ruleSaysDark =
            KTColor::useDarkText(RgbaColor{qRed(background), qGreen(background), qBlue(background), 255});
        if (darkText != ruleSaysDark || std::abs(luminance(text) - luminance(background)) < 0.25) {
            found << describeWidget(*label)
                    + QStringLiteral(": text %1 on %2").arg(QColor(text).name(), QColor(background).name());
        }
    }
    return detail::toFaults(found);
}

}  // namespace kt::test
