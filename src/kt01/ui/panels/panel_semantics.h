// Accessibility descriptions for panel widgets: what a screen reader announces for a button, an
// error, a header, and which widgets are decoration.
#pragma once

#include <QString>

class QWidget;

namespace kt {

// Described as an enabled button with the label and the hint.
QWidget* withActionButtonSemantics(QWidget* widget, const QString& label, const QString& hint);
// Labelled "Error" with the message as its value; announced again when it changes.
QWidget* withErrorSemantics(QWidget* widget, const QString& message);
// Described as a header with the label.
QWidget* withPanelHeaderSemantics(QWidget* widget, const QString& label);
// Hidden from accessibility services.
QWidget* excludeFromSemantics(QWidget* widget);

// The role a widget was given by these functions ("button", "error", "header", "excluded"),
// or empty; read by tests and by the accessibility bridge.
QString semanticsRole(const QWidget* widget);

}  // namespace kt
