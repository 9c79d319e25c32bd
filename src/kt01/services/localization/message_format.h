// The stored form of a language's messages, as the generated catalogue lays it out, and the two
// steps that finish a message with values: choosing a plural form by the language's CLDR rules and
// filling a template's placeholders ({1}, {2}, ... for the values, {P} for the plural form).
#pragma once

#include <span>

#include <QString>
#include <QStringView>

namespace kt {

struct PluralForms {
    QStringView zero;  // meaningful only when hasZero
    bool hasZero = false;
    QStringView one;
    QStringView other;
};

// One language's texts: constant messages, templates of the messages with values (plural messages
// included) and the forms of the plural messages, each in catalogue order.
struct MessageTable {
    std::span<const QStringView> constants;
    std::span<const QStringView> templates;
    std::span<const PluralForms> plurals;
};

enum class PluralForm { zero, one, other };

// The form for a count: the zero form for 0 when there is one, the one form for 1, otherwise the
// CLDR cardinal category of the count in the language ("zero" and "one" pick those forms when
// present, every other category the other form).
PluralForm choosePluralForm(const QString& languageCode, qint64 count, bool hasZeroForm);
QStringView selectPluralForm(const QString& languageCode, qint64 count, const PluralForms& forms);

// A stored text as a QString that refers to the static storage instead of copying it.
QString messageText(QStringView stored);

// The template with each {n} replaced by values[n - 1] and {P} by the plural form, itself filled
// with the same values. Anything else in braces is kept as it stands.
QString formatTemplate(QStringView text, std::span<const QString> values, QStringView pluralForm = {});

}  // namespace kt
