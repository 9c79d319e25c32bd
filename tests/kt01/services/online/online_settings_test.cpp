/*
 * Checks how OnlineSettings turns stored preferences into the addresses and pinned certificates
 * that the online services use. One table covers which addresses are accepted and what is appended
 * to them; the other test follows values from a preference store through fromPreferences to the
 * finished endpoint.
 */
#include "kt01/services/online/online_settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kt01/services/online/support/test_pki.h"
#include "kt01/services/storage/preference_store.h"

namespace kt {
namespace {

TEST(OnlineSettingsTest, AddressesKeepTheirFixedPaths)
{
    // An accepted address keeps its own path and loses a trailing slash before the fixed part is
    // added. Plain http, user details, a query, a missing scheme and an empty setting each give an
    // empty result rather than a repaired address.
    const struct {
        const char* setting;
        const char* api;
        const char* feed;
    } cases[] = {
        {"https://accounts.example.org", "https://accounts.example.org/v1",
            "https://accounts.example.org/appcast-linux.xml"},
        {"https://127.0.0.1:8443/", "https://127.0.0.1:8443/v1", "https://127.0.0.1:8443/appcast-linux.xml"},
        {"https://files.example.org/releases", "https://files.example.org/releases/v1",
            "https://files.example.org/releases/appcast-linux.xml"},
        {"http://accounts.example.org", "", ""},
        {"https://user:pw@accounts.example.org", "", ""},
        {"https://accounts.example.org/?x=1", "", ""},
        {"accounts.example.org", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        OnlineSettings settings;
        settings.accountServiceUrl = QString::fromLatin1(c.setting);
        settings.updateFeedUrl = QString::fromLatin1(c.setting);
        EXPECT_EQ(settings.apiBaseUrl(), QString::fromLatin1(c.api));
        EXPECT_EQ(settings.feedAddress(), QString::fromLatin1(c.feed));
    }
}

TEST(OnlineSettingsTest, ReadFromThePreferencesWithThePinnedRoots)
{
    QTemporaryDir folder;
    const QString pemPath = folder.filePath(QStringLiteral("roots.pem"));
    QFile pem(pemPath);
    ASSERT_TRUE(pem.open(QIODevice::WriteOnly));
    // Two CA certificates in one file, so the counts below show that reading doesn't stop at the
    // first.
    pem.write(test::TestPki::instance().trusted().caPem + test::TestPki::instance().other().caPem);
    // Closing flushes the file; the settings read it by path afterwards.
    pem.close();

    InMemoryPreferenceStore store;
    store.setString(QString::fromLatin1(OnlineSettings::kAccountServiceKey), QStringLiteral("https://a.example"));
    store.setString(QString::fromLatin1(OnlineSettings::kPinnedRootsKey), pemPath);
    // A number under a text key must read as unset, not as the text 5.
    store.setInt(QString::fromLatin1(OnlineSettings::kUpdateFeedKey), 5);
    const OnlineSettings settings = OnlineSettings::fromPreferences(store);
    EXPECT_TRUE(settings.updateFeedUrl.isEmpty());
    const ServiceEndpoint endpoint = settings.endpoint();
    EXPECT_EQ(endpoint.apiBaseUrl, QStringLiteral("https://a.example/v1"));
    // Stops the test here if there is no pinning, since the next lines dereference it.
    ASSERT_TRUE(endpoint.pinning);
    EXPECT_EQ(endpoint.pinning->roots().size(), 2);
    EXPECT_EQ(endpoint.pinning->context().caCertificates().size(), 2);

    // A file that can't be read still yields a pinning object, only without roots, so callers can
    // tell it from an endpoint that has no pinning.
    OnlineSettings missing;
    missing.pinnedRootsFile = folder.filePath(QStringLiteral("absent.pem"));
    EXPECT_FALSE(missing.endpoint().pinning->hasRoots());
}

}  // namespace
}  // namespace kt
