// The running application's version as the online services report it: version and build number
// joined by "+" (1.4.2 with build 57 gives "1.4.2+57"). Empty until the entry point has set it;
// requests sent before then carry no version header.
#pragma once

#include <QString>

namespace kt {

class ClientInfo {
public:
    // Records "<version>+<build>"; an empty version leaves the text empty and logs why.
    static void init(const QString& version, const QString& buildNumber);
    static const QString& version();
    // "<version>+<build>", or empty when the version is empty.
    static QString versionText(const QString& version, const QString& buildNumber);
    // Forgets the version (for tests).
    static void reset();
};

}  // namespace kt
