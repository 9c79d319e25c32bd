// The language codes of the eight message catalogues, in the catalogue's own order.
#pragma once

#include <array>

#include <QStringView>

namespace kt {

inline constexpr std::array<QStringView, 8> kSupportedLanguageCodes{
    u"ca", u"de", u"en", u"es", u"et", u"fr", u"it", u"pt"};

}  // namespace kt
