#include "kt01/services/localization/app_strings.h"

#include "kt01/services/localization/message_lookup.h"

namespace kt {
namespace {

std::shared_ptr<const S>& current()
{
    static std::shared_ptr<const S> catalogue;
    return catalogue;
}

}  // namespace

std::shared_ptr<const S> appStrings()
{
    if (!current())
        current() = lookupS(QLocale(QLocale::English));
    return current();
}

void updateAppStrings(const QLocale& locale)
{
    current() = lookupS(locale);
}

}  // namespace kt
