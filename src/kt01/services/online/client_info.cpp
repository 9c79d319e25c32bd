#include "kt01/services/online/client_info.h"

#include "kt01/utils/console.h"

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
    if (version.isEmpty())
        return {};
    return version + u'+' + buildNumber;
}

void ClientInfo::init(const QString& version, const QString& buildNumber)
{
    if (version.isEmpty()) {
        Console::print(QStringLiteral("ClientInfo: could not read package version: no application version set"));
        return;
    }
    storedVersion() = versionText(version, buildNumber);
}

const QString& ClientInfo::version()
{
    return storedVersion();
}

void ClientInfo::reset()
{
    storedVersion().clear();
}

}  // namespace kt
