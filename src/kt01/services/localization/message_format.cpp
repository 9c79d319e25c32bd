/*
 * Picks a plural form for a count and fills the slots of a template. selectPluralForm asks
 * choosePluralForm, which settles the plain cases itself and leaves the rest to cldrCategory and
 * ICU. Rules for the catalogue languages come from one shared table built on first use; another
 * language gets rules made for that one call. formatTemplate works apart from this and takes the
 * chosen form as text.
 */
#include "kt01/services/localization/message_format.h"

#include <map>
#include <memory>

#include <unicode/locid.h>
#include <unicode/plurrule.h>

#include "kt01/services/localization/supported_languages.h"

namespace kt {
namespace {

std::unique_ptr<icu::PluralRules> createPluralRules(const QString& languageCode)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::PluralRules> rules(
        icu::PluralRules::forLocale(icu::Locale(languageCode.toUtf8().constData()), status));
    if (U_FAILURE(status))
        return nullptr;
    return rules;
}

// The rules of the eight catalogue languages are built once; PluralRules::select is const and
// safe to share.
using RulesTable = std::map<QString, std::unique_ptr<icu::PluralRules>>;

// A language whose rules failed to build stays in the table as null, so it is not tried again and
// cldrCategory answers "other" for it.
const RulesTable& catalogueRules()
{
    static const RulesTable table = [] {
        RulesTable built;
        for (QStringView code : kSupportedLanguageCodes)
            built.emplace(code.toString(), createPluralRules(code.toString()));
        return built;
    }();
    return table;
}

QString cldrCategory(const QString& languageCode, qint64 count)
{
    std::unique_ptr<icu::PluralRules> uncached;
    const icu::PluralRules* rules = nullptr;
    const auto it = catalogueRules().find(languageCode);
    if (it != catalogueRules().end()) {
        rules = it->second.get();
    } else {
        uncached = createPluralRules(languageCode);
        rules = uncached.get();
    }
    if (!rules)
        return QStringLiteral("other");
    const icu::UnicodeString category = rules->select(static_cast<double>(count));
    // Both string types hold UTF-16, and this constructor copies, so the result outlives category.
    return QString(reinterpret_cast<const QChar*>(category.getBuffer()), category.length());
}

}  // namespace

PluralForm choosePluralForm(const QString& languageCode, qint64 count, bool hasZeroForm)
{
    // Tested before ICU because French counts 0 as "one": with a zero form 0 gives zero, without
    // it 0 gives one.
    if (count == 0 && hasZeroForm)
        return PluralForm::zero;
    if (count == 1)
        return PluralForm::one;
    const QString category = cldrCategory(languageCode, count);
    if (category == u"zero" && hasZeroForm)
        return PluralForm::zero;
    if (category == u"one")
        return PluralForm::one;
    return PluralForm::other;
}

QStringView selectPluralForm(const QString& languageCode, qint64 count, const PluralForms& forms)
{
    switch (choosePluralForm(languageCode, count, forms.hasZero)) {
    case PluralForm::zero:
        return forms.zero;
    case PluralForm::one:
        return forms.one;
    case PluralForm::other:
        break;
    }
    return forms.other;
}

QString messageText(QStringView stored)
{
    // The storage must outlive the returned string and its unmodified copies.
    return QString::fromRawData(reinterpret_cast<const QChar*>(stored.utf16()), stored.size());
}

QString formatTemplate(QStringView text, std::span<const QString> values, QStringView pluralForm)
{
    QString result;
    result.reserve(text.size() + 16 * qsizetype(values.size()));
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(u'{', pos);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u'}', open + 1);
        // An opening brace that is never closed makes the rest plain text.
        if (close < 0) {
            result += text.mid(pos);
            break;
        }
        result += text.mid(pos, open - pos);
        const QStringView slot = text.mid(open + 1, close - open - 1);
        bool isNumber = false;
        const qsizetype position = slot.toLongLong(&isNumber);
        // With the values "Ann" and "2" and the form "{2} files", "{1}: {P}" gives "Ann: 2 files".
        // The inner call gets no plural form, so a {P} inside the form becomes empty and the
        // recursion ends there.
        if (isNumber && position >= 1 && position <= qsizetype(values.size()))
            result += values[position - 1];
        else if (slot == u"P")
            result += formatTemplate(pluralForm, values);
        else
            result += text.mid(open, close - open + 1);
        // Goes on behind the slot in the source text, so braces inside an inserted value are not
        // expanded.
        pos = close + 1;
    }
    return result;
}

}  // namespace kt
