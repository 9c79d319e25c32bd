#include "kt01/services/localization/app_strings.h"

#include <atomic>

#include "kt01/services/localization/message_lookup.h"

namespace kt {
namespace {

// Atomic, so that work on another thread (an import's warnings and refusals) reads the catalogue
// while the interface thread may replace it.
std::atomic<std::shared_ptr<const S>>& current()
{
    static std::atomic<std::shared_ptr<const S>> catalogue{lookupS(QLocale(QLocale::English))};
    return catalogue;
}

}  // namespace

std::shared_ptr<const S> appStrings()
{
    return current().load();
}

void updateAppStrings(const QLocale& locale)
{
    current().store(lookupS(locale));
}

}  // namespace kt
