// The deployment settings of the online services, read from the preference store. Nothing is
// built in: without an account service address the application works offline, without an
// update feed it looks for no updates, and without pinned roots no account request succeeds.
#pragma once

#include <QByteArray>
#include <QString>

#include "kt01/services/online/service_endpoint.h"

namespace kt {

class PreferenceStore;

struct OnlineSettings {
    // Preference keys.
    static constexpr const char* kAccountServiceKey = "account_service_url";
    static constexpr const char* kUpdateFeedKey = "update_feed_url";
    static constexpr const char* kPinnedRootsKey = "pinned_roots_file";
    static constexpr const char* kGoogleClientIdKey = "google_client_id";
    static constexpr const char* kGoogleAuthorizationKey = "google_authorization_endpoint";
    static constexpr const char* kGoogleTokenKey = "google_token_endpoint";

    // An https origin, optionally with a path prefix, e.g. "https://accounts.example.org".
    QString accountServiceUrl;
    // An https address under which the feed file lies.
    QString updateFeedUrl;
    // Absolute path of the PEM file with the pinned root certificates.
    QString pinnedRootsFile;
    QString googleClientId;
    QString googleAuthorizationEndpoint;
    QString googleTokenEndpoint;

    // Absent or mistyped keys read as empty.
    static OnlineSettings fromPreferences(const PreferenceStore& store);

    // The account service's address followed by "/v1"; empty when the setting is not an https
    // address with a host (and no user name, query or fragment).
    QString apiBaseUrl() const;
    // The feed address: the feed setting followed by "/appcast-linux.xml"; empty when unusable.
    QString feedAddress() const;
    // The pinned roots' PEM text; empty (nothing trusted) when the file cannot be read.
    QByteArray pinnedRootsPem() const;
    // The endpoint the account services use.
    ServiceEndpoint endpoint() const;
};

// The address with one trailing slash removed when it is a usable https base, else empty.
QString httpsBase(const QString& address);

}  // namespace kt
