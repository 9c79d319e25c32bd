// Finding the catalogue of a locale: its language code chooses one of the eight language classes.
// Region and script are ignored, so pt-BR and pt-PT both give Portuguese.
#pragma once

#include <memory>

#include <QLocale>
#include <QString>

#include "generated/messages.h"

namespace kt {

// The locale's language subtag ("pt" for pt-BR), after Qt's replacement of deprecated codes.
QString languageCodeOf(const QLocale& locale);

// A new catalogue for the locale's language. Raises ArgumentError for a language outside the
// eight; the message begins "S.delegate failed to load unsupported locale ".
std::unique_ptr<S> lookupS(const QLocale& locale);

// The loader the user interface asks for a locale's catalogue. A catalogue, once loaded, is never
// reloaded. Obtained through S::delegate().
class SDelegate {
public:
    bool isSupported(const QLocale& locale) const;
    // The catalogue at once (lookupS); every call gives a new instance.
    std::unique_ptr<S> load(const QLocale& locale) const;
    bool shouldReload(const SDelegate& old) const;
};

}  // namespace kt
