/*
 * Checks how the interface language is picked at start-up, switched later and kept in a preference
 * store. Each test gets a fresh in-memory store from the fixture and, where the fallback matters,
 * passes a callback that stands for the system's locale. The effects checked are the service's
 * language code, the value stored under "app_locale", the texts behind appStrings() and the count
 * of the changed signal. Those texts are global to the process, so the fixture sets them to
 * English before and after each test. Signal spies are attached before the call they observe,
 * since a spy does not see earlier signals.
 */
#include "kt01/services/localization/localization_service.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/services/localization/message_lookup.h"
#include "kt01/services/storage/preference_store.h"

namespace kt {
namespace {

// Counts writes, and can be told to fail them.
class RecordingStore : public InMemoryPreferenceStore {
public:
    int writes = 0;
    bool failWrites = false;

protected:
    // The throw comes before the count and the base call, so a failed write neither raises the
    // counter nor reaches the map behind contains() and getString().
    void write(const QString& key, const QVariant& value) override
    {
        if (failWrites)
            throw FileSystemException(QStringLiteral("disk full"));
        ++writes;
        InMemoryPreferenceStore::write(key, value);
    }
};

class LocalizationServiceTest : public ::testing::Test {
protected:
    void SetUp() override { updateAppStrings(QLocale(QStringLiteral("en"))); }
    void TearDown() override { updateAppStrings(QLocale(QStringLiteral("en"))); }

    // The lambda copies the pointer and not the text, so the argument must outlive the service;
    // string literals do. Returning the constructor call builds the service directly in the
    // caller's variable, without a copy or move.
    LocalizationService serviceWithSystem(const char* systemLocale)
    {
        return LocalizationService(store, [systemLocale] { return QLocale(QString::fromLatin1(systemLocale)); });
    }

    RecordingStore store;
};

TEST_F(LocalizationServiceTest, StartsInEnglishUninitialised)
{
    LocalizationService service(store);
    EXPECT_EQ(service.currentLanguageCode(), u"en");
    EXPECT_FALSE(service.isInitialized());
}

// The stored "fr" must win over the system's "de". The flag proves more than the final language
// does: it would also reveal a callback that was asked and then ignored.
TEST_F(LocalizationServiceTest, InitializeRestoresTheStoredLanguageWithoutAskingTheSystem)
{
    store.setString(QStringLiteral("app_locale"), QStringLiteral("fr"));
    bool systemAsked = false;
    LocalizationService service(store, [&systemAsked] {
        systemAsked = true;
        return QLocale(QStringLiteral("de"));
    });
    QSignalSpy changed(&service, &LocalizationService::changed);

    service.initialize();

    EXPECT_EQ(service.currentLanguageCode(), u"fr");
    EXPECT_TRUE(service.isInitialized());
    EXPECT_FALSE(systemAsked);
    EXPECT_EQ(appStrings()->localeName(), u"fr");
    EXPECT_EQ(changed.count(), 1);
}

struct SystemCase {
    // A null pointer and an empty text are different cases here: null leaves the key absent, while
    // "" stores an empty value.
    const char* stored;  // nullptr: nothing stored
    const char* system;
    const char* expected;
};

// Regions are dropped, so "de-CH" gives "de". A stored code counts only in its exact supported
// spelling: "xx" and upper-case "FR" are passed over, and the system's language decides. If that
// is unsupported too, as with "ja" or "C", the result is English.
TEST_F(LocalizationServiceTest, InitializeFallsBackToTheSystemLanguage)
{
    const SystemCase cases[] = {
        {nullptr, "de-CH", "de"},
        {nullptr, "ja", "en"},
        {"xx", "de-CH", "de"},
        {"FR", "it-IT", "it"},
        {"", "pt-BR", "pt"},
        {nullptr, "C", "en"},
    };
    for (const SystemCase& c : cases) {
        // A new store for each row keeps a code stored by an earlier row out of the rows that
        // expect an absent key.
        RecordingStore caseStore;
        if (c.stored)
            caseStore.setString(QStringLiteral("app_locale"), QString::fromLatin1(c.stored));
        LocalizationService service(caseStore, [&c] { return QLocale(QString::fromLatin1(c.system)); });
        service.initialize();
        EXPECT_EQ(service.currentLanguageCode(), QString::fromLatin1(c.expected)) << c.system;
    }
}

// The store is changed to "it" between the two calls. A second call that read it again would
// switch from "es" and raise the signal count to 2.
TEST_F(LocalizationServiceTest, InitializeRunsOnce)
{
    LocalizationService service = serviceWithSystem("es");
    QSignalSpy changed(&service, &LocalizationService::changed);
    service.initialize();
    store.setString(QStringLiteral("app_locale"), QStringLiteral("it"));
    service.initialize();
    EXPECT_EQ(service.currentLanguageCode(), u"es");
    EXPECT_EQ(changed.count(), 1);
}

// Reading the integer 3 as text throws TypeError. The exception leaves initialize() before the
// service is marked initialised and before the global texts change.
TEST_F(LocalizationServiceTest, InitializeLeavesAStoreFailureToTheCaller)
{
    store.setInt(QStringLiteral("app_locale"), 3);
    LocalizationService service = serviceWithSystem("de");
    EXPECT_THROW(service.initialize(), TypeError);
    EXPECT_FALSE(service.isInitialized());
    EXPECT_EQ(appStrings()->localeName(), u"en");
}

// Constructing the service does not apply the stored "fr"; the switch happens in initialize().
TEST_F(LocalizationServiceTest, TextsReadBeforeInitializeAreEnglish)
{
    store.setString(QStringLiteral("app_locale"), QStringLiteral("fr"));
    LocalizationService service(store);
    EXPECT_EQ(appStrings()->localeName(), u"en");
    service.initialize();
    EXPECT_EQ(appStrings()->localeName(), u"fr");
}

// "es-MX" is reduced to "es" before it is compared, stored and published. The spy starts after
// initialize(), so its count covers setLocale() alone.
TEST_F(LocalizationServiceTest, SetLocaleSwitchesStoresAndNotifiesOnce)
{
    LocalizationService service = serviceWithSystem("en");
    service.initialize();
    QSignalSpy changed(&service, &LocalizationService::changed);

    service.setLocale(QLocale(QStringLiteral("es-MX")));

    EXPECT_EQ(service.currentLanguageCode(), u"es");
    EXPECT_EQ(service.currentLocale().language(), QLocale::Spanish);
    EXPECT_EQ(store.getString(QStringLiteral("app_locale")), QStringLiteral("es"));
    EXPECT_EQ(appStrings()->localeName(), u"es");
    EXPECT_EQ(changed.count(), 1);
}

// "pt-BR" reduces to the current "pt", and "zh" has no catalogue, so both calls end without a
// write or a signal. The write count is taken after the set-up, because storing "pt" already
// counted as a write.
TEST_F(LocalizationServiceTest, SetLocaleIgnoresTheCurrentAndUnsupportedLanguages)
{
    store.setString(QStringLiteral("app_locale"), QStringLiteral("pt"));
    LocalizationService service(store);
    service.initialize();
    const int writesBefore = store.writes;
    QSignalSpy changed(&service, &LocalizationService::changed);

    service.setLocale(QLocale(QStringLiteral("pt-BR")));
    service.setLocale(QLocale(QStringLiteral("zh")));

    EXPECT_EQ(service.currentLanguageCode(), u"pt");
    EXPECT_EQ(store.writes, writesBefore);
    EXPECT_EQ(changed.count(), 0);
}

// The failure makes the order inside setLocale() visible: language and texts change first, the
// store is written next, and the signal comes last. The absent key at the end also shows that
// initialize() did not store the language it took from the system.
TEST_F(LocalizationServiceTest, SetLocaleWhoseStoreFailsKeepsTheNewLanguageButTellsNobody)
{
    LocalizationService service = serviceWithSystem("en");
    service.initialize();
    QSignalSpy changed(&service, &LocalizationService::changed);
    store.failWrites = true;

    EXPECT_THROW(service.setLocale(QLocale(QStringLiteral("de"))), FileSystemException);

    EXPECT_EQ(service.currentLanguageCode(), u"de");
    EXPECT_EQ(appStrings()->localeName(), u"de");
    EXPECT_FALSE(store.contains(QStringLiteral("app_locale")));
    EXPECT_EQ(changed.count(), 0);
}

// This order differs from the alphabetical one of S::supportedLocales(). Codes are compared with
// their case, so "ET" is not supported although "et" is.
TEST_F(LocalizationServiceTest, SupportedLocalesInTheOrderOfferedToTheUser)
{
    QStringList codes;
    for (const QLocale& locale : LocalizationService::supportedLocales())
        codes.append(languageCodeOf(locale));
    EXPECT_EQ(codes, QStringList({"en", "es", "ca", "fr", "de", "it", "et", "pt"}));
    EXPECT_TRUE(LocalizationService::isSupportedCode(QStringLiteral("et")));
    EXPECT_FALSE(LocalizationService::isSupportedCode(QStringLiteral("ET")));
}

}  // namespace
}  // namespace kt
