/*
 * Keeps one version text for the whole process, which init writes, reset empties and version hands
 * out.
 */
#include "kt01/services/online/client_info.h"

#include "kt01/utils/console.h"
#include "kt_version.h"

namespace kt {

namespace {

QString& storedVersion()
{
    static QString version;
    return version;
}

}  // namespace

QString ClientInfo::versionText(const QString& version, const QString& buildNumber)
{
    // "1.4.2" without a build number stays "1.4.2"; a build number without a version gives an
    // empty text.
    if (version.isEmpty() || buildNumber.isEmpty())
        return version;
    return version + u'+' + buildNumber;
}

QString ClientInfo::buildVersion()
{
    return versionText(QString::fromLatin1(build::kVersion), QString::fromLatin1(build::kBuildNumber));
}

void ClientInfo::init()
{
    init(QString::fromLatin1(build::kVersion), QString::fromLatin1(build::kBuildNumber));
}

void ClientInfo::init(const QString& version, const QString& buildNumber)
{
    // Returns before the assignment, so a version recorded earlier stays in place.
    if (version.isEmpty()) {
        Console::print(QStringLiteral("ClientInfo: could not read package version: no application version set"));
        return;
    }
    storedVersion() = versionText(version, buildNumber);
}

// The reference follows later calls of init and reset; copy the text to keep it.
const QString& ClientInfo::version()
{
    return storedVersion();
}

void ClientInfo::reset()
{
    storedVersion().clear();
}

}  // namespace kt
