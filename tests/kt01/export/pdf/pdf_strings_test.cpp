/*
 * Checks that the words printed on exported pages can be filled from the message catalogue of each
 * supported language, and that the built-in defaults equal the English catalogue. The interface
 * language is shared state of the whole process, so each test switches it through a guard object
 * and reads appStrings() only while that guard is alive.
 */
#include "kt01/export/pdf/pdf_strings.h"

#include <gtest/gtest.h>

#include "generated/messages.h"
#include "kt01/services/localization/app_strings.h"

namespace kt::test {
namespace {

// The interface language for one test; English again when the test ends, however it ends.
struct PdfStringsLanguage {
    explicit PdfStringsLanguage(const QLocale& locale) { updateAppStrings(locale); }
    ~PdfStringsLanguage() { updateAppStrings(QLocale(QStringLiteral("en"))); }
    // A copy would switch the language back to English when it is destroyed, while the original
    // guard is still in use.
    PdfStringsLanguage(const PdfStringsLanguage&) = delete;
    PdfStringsLanguage& operator=(const PdfStringsLanguage&) = delete;
};

// Every catalogue fills every word, and the numbered forms keep both of their places.
TEST(PdfStrings, EveryLanguageFillsEveryWordAndKeepsThePlaceholders)
{
    const PdfStrings english;
    for (const QLocale& locale : S::supportedLocales()) {
        // The guard lives for one pass of the loop, so the language returns to English before the
        // next locale is set, also when the ASSERT below leaves the test early.
        const PdfStringsLanguage language(locale);
        const PdfStrings labels = PdfStrings::fromCatalogue(*appStrings());
        const QString name = locale.name();
        ASSERT_EQ(labels.dayNames.size(), 7) << name.toStdString();
        for (const QString& day : labels.dayNames)
            EXPECT_FALSE(day.isEmpty()) << name.toStdString();
        for (const QString* word :
            {&labels.time, &labels.noTimeCollection, &labels.multiSessionDetails, &labels.contentsHeading,
                &labels.footerProduct, &labels.professorSubtitle, &labels.roomSubtitle, &labels.studentGroupSubtitle,
                &labels.meetingSubtitle, &labels.standBySubtitle, &labels.otherSubtitle, &labels.professorReportTitle,
                &labels.studentGroupReportTitle, &labels.everyWeek, &labels.evenWeeks, &labels.oddWeeks})
            EXPECT_FALSE(word->isEmpty()) << name.toStdString();
        // The digit 5 does not occur in 469, so the two searches cannot find the same place and
        // their order shows that page comes before total.
        const QString page = labels.pageText(5, 469);
        EXPECT_TRUE(page.contains(QStringLiteral("5")) && page.contains(QStringLiteral("469"))) << page.toStdString();
        EXPECT_LT(page.indexOf(QStringLiteral("5")), page.indexOf(QStringLiteral("469"))) << page.toStdString();
        EXPECT_TRUE(labels.dayName(7).contains(QStringLiteral("8"))) << name.toStdString();
    }
    const PdfStringsLanguage language(QLocale(QStringLiteral("en")));
    // Keeps the defaults in the code and the English catalogue in step: a word changed in one
    // place only fails here.
    EXPECT_EQ(PdfStrings::fromCatalogue(*appStrings()), english);
}

TEST(PdfStrings, GermanWordsAreGerman)
{
    const PdfStringsLanguage language(QLocale(QStringLiteral("de")));
    const PdfStrings labels = PdfStrings::fromCatalogue(*appStrings());
    EXPECT_EQ(labels.dayName(0), QStringLiteral("Mo"));
    EXPECT_EQ(labels.dayName(7), QStringLiteral("Tag 8"));
    EXPECT_EQ(labels.pageText(5, 469), QStringLiteral("Seite 5 von 469"));
    EXPECT_EQ(labels.time, QStringLiteral("Zeit"));
}

}  // namespace
}  // namespace kt::test
