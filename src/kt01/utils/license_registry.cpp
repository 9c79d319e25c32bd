/*
 * Collects licence sources in one shared registry and awaits them one by one in registration
 * order.
 */
#include "kt01/utils/license_registry.h"

namespace kt {

LicenseRegistry& LicenseRegistry::instance()
{
    static LicenseRegistry registry;
    return registry;
}

void LicenseRegistry::addLicense(Source source)
{
    m_sources.append(std::move(source));
}

QCoro::Task<QList<LicenseEntry>> LicenseRegistry::licenses() const
{
    // The copy keeps the loop valid if addLicense runs during a suspension.
    const QList<Source> sources = m_sources;
    QList<LicenseEntry> entries;
    for (const Source& source : sources)
        entries.append(co_await source());
    co_return entries;
}

}  // namespace kt
