// The running application's version as the online services report it: the version, followed by
// "+" and the build number when the build has one (1.4.2 with build 57 gives "1.4.2+57"). Empty
// until the entry point has set it; requests sent before then carry no version header.
#pragma once

#include <QString>

namespace kt {

class ClientInfo {
public:
    // Records the version this program was built as (the CMake project version).
    static void init();
    // Records "<version>[+<build>]"; an empty version leaves the text empty and logs why.
    static void init(const QString& version, const QString& buildNumber);
    static const QString& version();
    // "<version>+<build>", the version alone without a build number, or empty without a version.
    static QString versionText(const QString& version, const QString& buildNumber);
    // The version this program was built as, with its build number when it has one.
    static QString buildVersion();
    // Forgets the version (for tests).
    static void reset();
};

}  // namespace kt
