// The global message object: the catalogue of the user's language for code without a display
// context (the document environment, validation, the solver pipeline). It is English until the
// localisation service replaces it. Replaced on the UI thread; read on any thread (an import
// worker reads it for its warnings and refusals).
#pragma once

#include <memory>

#include <QLocale>

#include "generated/messages.h"

namespace kt {

// The current catalogue; read it at each use, so a change of language reaches the next read. The
// shared pointer keeps the catalogue alive while a caller uses it.
std::shared_ptr<const S> appStrings();

// Replaces the global catalogue by lookupS(locale).
void updateAppStrings(const QLocale& locale);

}  // namespace kt
