// The start-up resource table: a flat table of text keys and English texts, read once from
// "assets/i18n/en.json" (relative to the working directory) when the GUI environment initialises,
// with a built-in table of 57 entries when the file is absent or unreadable. It offers no lookup;
// the table is kept for the life of the process. UI thread only.
#pragma once

#include <map>
#include <optional>

#include <QString>

#include "kt01/utils/string_map.h"

namespace kt {

class Translator {
public:
    // Sets the language code to "en" and loads its table (initLanguage).
    static void configure();
    // Loads the table of "assets/i18n/en.json", stores it under "en" and returns it.
    static StringMap initLanguage();
    // The table read from the JSON object at the path: each member's name maps to the text form of
    // its value. A missing file gives the default table; an unreadable one too, after the console
    // line "Error loading resources from <path>: <error>".
    static StringMap loadResourcesFromPath(const QString& path);
    // A new copy of the built-in table.
    static StringMap getDefaultResources();

    // None until configure() has run.
    static std::optional<QString> languageCode();
    // The loaded tables by language code.
    static const std::map<QString, StringMap>& resources();

private:
    static std::optional<QString>& currentLanguage();
    static std::map<QString, StringMap>& tables();
};

}  // namespace kt
