/*
 * Checks the steps that turn a message into text: choosing a plural form for a count, filling
 * numbered placeholders and writing values as text. The chosen form is itself a template that goes
 * in at {P} and is filled with the same values as the text around it.
 */
#include "kt01/services/localization/message_format.h"

#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/services/localization/message_value.h"

namespace kt {
namespace {

struct PluralCase {
    const char* language;
    qint64 count;
    bool hasZeroForm;
    PluralForm expected;
};

// The flag matters only for a count that can take the zero form: English 0 is "other" without one
// and "zero" with one, while English 2 stays "other" even where one exists.
const PluralCase kPluralCases[] = {
    {"en", 1, false, PluralForm::one},
    {"en", 0, false, PluralForm::other},
    {"en", 21, false, PluralForm::other},
    {"en", 0, true, PluralForm::zero},
    {"en", 2, true, PluralForm::other},
    // CLDR puts 0 into "one" in French and Portuguese; the zero form still wins where there is one.
    {"fr", 0, false, PluralForm::one},
    {"fr", 0, true, PluralForm::zero},
    {"pt", 0, false, PluralForm::one},
    {"fr", 2, false, PluralForm::other},
    // French "many" (a million) takes the other form.
    {"fr", 1000000, false, PluralForm::other},
    {"es", 0, false, PluralForm::other},
    {"ca", 1, false, PluralForm::one},
    {"et", 11, false, PluralForm::other},
    {"de", 1, true, PluralForm::one},
    // Latvian's CLDR category "zero" (for 10) picks the zero form only where there is one.
    {"lv", 10, true, PluralForm::zero},
    {"lv", 10, false, PluralForm::other},
};

TEST(PluralChoice, FollowsExactZeroAndOneThenTheLanguagesCategory)
{
    for (const PluralCase& c : kPluralCases) {
        EXPECT_EQ(choosePluralForm(QString::fromLatin1(c.language), c.count, c.hasZeroForm), c.expected)
            << c.language << " " << c.count << (c.hasZeroForm ? " with" : " without") << " zero form";
    }
}

// The flag after the first text says that a zero form exists, which is why 0 selects "none" here
// and not "many".
TEST(PluralChoice, SelectsTheStoredForm)
{
    const PluralForms forms{u"none", true, u"single", u"many"};
    EXPECT_EQ(selectPluralForm(QStringLiteral("en"), 0, forms), u"none");
    EXPECT_EQ(selectPluralForm(QStringLiteral("en"), 1, forms), u"single");
    EXPECT_EQ(selectPluralForm(QStringLiteral("en"), 5, forms), u"many");
}

// The values are handed on as a pointer and a length. The array behind them lives until the end of
// the caller's full expression, so it is still valid while the text is built.
QString format(QStringView text, std::initializer_list<QString> values, QStringView form = {})
{
    return formatTemplate(text, {values.begin(), values.size()}, form);
}

// Placeholders count from one, so {2} is the second value. A value may be used more than once.
TEST(FormatTemplate, PlacesValuesWhereTheTemplateSays)
{
    EXPECT_EQ(format(u"{2} before {1}", {QStringLiteral("a"), QStringLiteral("b")}), u"b before a");
    EXPECT_EQ(format(u"{1} and {1} again", {QStringLiteral("x")}), u"x and x again");
    EXPECT_EQ(format(u"no values", {}), u"no values");
}

// {P} becomes "files ({1})", and its {1} is filled with "3" just like the one before it, giving
// "Generated 3 files (3)".
TEST(FormatTemplate, InsertsThePluralFormFilledWithTheSameValues)
{
    EXPECT_EQ(format(u"Generated {1} {P} in:\n{2}", {QStringLiteral("3"), QStringLiteral("/out")}, u"files ({1})"),
        u"Generated 3 files (3) in:\n/out");
}

// With a single value {3} is out of range, and the last brace is never closed; both stay as
// written instead of failing.
TEST(FormatTemplate, KeepsBracesThatAreNoPlaceholder)
{
    EXPECT_EQ(format(u"{x} {} {3} {1", {QStringLiteral("a")}), u"{x} {} {3} {1");
}

// No digit grouping is added, and 9000000000 needs more than 32 bits. A text that looks like a
// number is still a text, so asking it for a whole number throws.
TEST(MessageValue, WritesNumbersInPlainDecimal)
{
    EXPECT_EQ(MessageValue(-1234567).text(), u"-1234567");
    EXPECT_EQ(MessageValue(qint64(9000000000)).text(), u"9000000000");
    EXPECT_EQ(MessageValue(2.5).text(), u"2.5");
    EXPECT_EQ(MessageValue("Näme").text(), u"Näme");
    EXPECT_EQ(MessageValue(42).wholeNumber(), 42);
    EXPECT_THROW(MessageValue(QStringLiteral("42")).wholeNumber(), TypeError);
}

}  // namespace
}  // namespace kt
