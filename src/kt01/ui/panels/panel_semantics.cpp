/*
 * Gives panel widgets the name, description and role that assistive technology and tests can read
 * back. The public setters go through describe, which overwrites all three values, so the last
 * call on a widget wins. Each returns its widget, so a call can wrap a constructor expression.
 */
#include "kt01/ui/panels/panel_semantics.h"

#include <QAccessible>
#include <QVariant>
#include <QWidget>

#include "generated/messages.h"
#include "kt01/services/localization/app_strings.h"

namespace kt {

namespace {

const char* const kRoleProperty = "ktSemanticsRole";

QWidget* describe(QWidget* widget, const QString& role, const QString& name, const QString& description)
{
    widget->setProperty(kRoleProperty, role);
    widget->setAccessibleName(name);
    widget->setAccessibleDescription(description);
    return widget;
}

}  // namespace

QWidget* withActionButtonSemantics(QWidget* widget, const QString& label, const QString& hint)
{
    // Enables the widget even if the caller had disabled it before.
    widget->setEnabled(true);
    return describe(widget, QStringLiteral("button"), label, hint);
}

QWidget* withErrorSemantics(QWidget* widget, const QString& message)
{
    // Set before the event is sent, so a client that reacts to it already reads the new message.
    describe(widget, QStringLiteral("error"), appStrings()->errorAccessibleName(), message);
    // A live region: tell assistive technology that the value changed.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(widget, message);
        QAccessible::updateAccessibility(&event);
    }
    return widget;
}

QWidget* withPanelHeaderSemantics(QWidget* widget, const QString& label)
{
    return describe(widget, QStringLiteral("header"), label, {});
}

QWidget* excludeFromSemantics(QWidget* widget)
{
    return describe(widget, QStringLiteral("excluded"), {}, {});
}

QString semanticsRole(const QWidget* widget)
{
    return widget ? widget->property(kRoleProperty).toString() : QString();
}

}  // namespace kt
