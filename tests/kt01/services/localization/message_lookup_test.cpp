/*
 * Checks that a locale leads to the message catalogue of its language, whatever its region, and
 * that other languages are refused. The delegate answers whether a locale is supported and loads
 * catalogues, while lookupS() creates one directly and throws for an unsupported locale.
 */
#include "kt01/services/localization/message_lookup.h"

#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"

namespace kt {
namespace {

struct LocaleCase {
    const char* locale;
    const char* language;
};

const LocaleCase kLocaleCases[] = {
    {"pt-BR", "pt"},
    {"pt-PT", "pt"},
    {"en-GB", "en"},
    {"en-US", "en"},
    {"ca-ES", "ca"},
    {"de-CH", "de"},
    {"es-MX", "es"},
    {"et", "et"},
    {"fr-CA", "fr"},
    {"it", "it"},
};

// Support is asserted first, because lookupS() would throw for an unsupported locale.
TEST(LookupS, SelectsTheCatalogueByLanguageCode)
{
    for (const LocaleCase& c : kLocaleCases) {
        const QLocale locale(QString::fromLatin1(c.locale));
        ASSERT_TRUE(S::delegate().isSupported(locale)) << c.locale;
        EXPECT_EQ(lookupS(locale)->localeName(), QString::fromLatin1(c.language)) << c.locale;
    }
}

// localeName() could be right on the wrong class, so the dynamic type is checked as well. The
// temporary catalogue lives until the comparison with null is done.
TEST(LookupS, CreatesTheLanguagesOwnClass)
{
    EXPECT_NE(dynamic_cast<SPt*>(lookupS(QLocale(QStringLiteral("pt-BR"))).get()), nullptr);
    EXPECT_NE(dynamic_cast<SCa*>(lookupS(QLocale(QStringLiteral("ca-ES"))).get()), nullptr);
    EXPECT_NE(dynamic_cast<SEn*>(lookupS(QLocale(QStringLiteral("en-GB"))).get()), nullptr);
}

// The catch block, unlike a plain EXPECT_THROW, can inspect the message. The locale is named there
// without a territory, as in "zh", and further text may follow the compared start.
TEST(LookupS, RefusesOtherLanguages)
{
    for (const char* name : {"zh", "ja", "C"}) {
        const QLocale locale(QString::fromLatin1(name));
        EXPECT_FALSE(S::delegate().isSupported(locale)) << name;
        try {
            lookupS(locale);
            ADD_FAILURE() << name << " was accepted";
        } catch (const ArgumentError& error) {
            EXPECT_TRUE(error.message().startsWith(
                QStringLiteral("S.delegate failed to load unsupported locale \"%1\".").arg(QString::fromLatin1(name))))
                << error.message().toStdString();
        }
    }
}

// Both catalogues are kept alive together; if the first were freed before the second load, the
// second could get the same address and the comparison would mean nothing.
TEST(SDelegate, LoadsANewCatalogueEachTimeAndNeverReloads)
{
    const QLocale french(QStringLiteral("fr"));
    const std::unique_ptr<S> first = S::delegate().load(french);
    const std::unique_ptr<S> second = S::delegate().load(french);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->localeName(), u"fr");
    EXPECT_EQ(first->guiEnvFileNotFound(), second->guiEnvFileNotFound());
    EXPECT_FALSE(S::delegate().shouldReload(S::delegate()));
    EXPECT_FALSE(S::delegate().shouldReload(SDelegate()));
}

TEST(S, SupportedLocalesAreTheEightLanguagesInCatalogueOrder)
{
    QStringList codes;
    for (const QLocale& locale : S::supportedLocales())
        codes.append(languageCodeOf(locale));
    EXPECT_EQ(codes, QStringList({"ca", "de", "en", "es", "et", "fr", "it", "pt"}));
}

}  // namespace
}  // namespace kt
