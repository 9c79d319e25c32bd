// The registry of open-source notices shown on the notices page: components register sources at
// start-up, and the page asks for all notices when it opens. One process-wide instance; tests
// may use their own.
#pragma once

#include <functional>

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace kt {

// One notice: the packages it covers and the licence text with its line breaks.
struct LicenseEntry {
    QStringList packages;
    QString text;
};

class LicenseRegistry {
public:
    // Produces its notices when asked; registered once, asked every time the notices are listed.
    using Source = std::function<QCoro::Task<QList<LicenseEntry>>()>;

    static LicenseRegistry& instance();

    void addLicense(Source source);
    // The notices of every source, sources in registration order.
    QCoro::Task<QList<LicenseEntry>> licenses() const;

private:
    QList<Source> m_sources;
};

}  // namespace kt
