// The foreign formats the import wizard offers, in the order it lists them: the key, the
// label, whether the input is a file or a folder, the title of its picker and the converter. This
// table is the only place that knows the formats; a format without a converter is listed but
// cannot be chosen.
#pragma once

#include <vector>

#include <QString>

#include "kt01/import_export/import_converter.h"
#include "kt01/services/localization/app_strings.h"

namespace kt {

struct ImportFormat {
    enum class Input { file, folder };

    QString key;
    // The program's own name, never translated; the words that say what is read ("GPU folder",
    // "Spreadsheet template") come from the catalogue.
    QString label;
    Input input = Input::file;
    QString (S::*pickerTitle)() const = nullptr;
    // Empty while the format has no converter yet.
    ImportConverter converter;

    bool isAvailable() const { return static_cast<bool>(converter); }
};

// Every format with its real converter.
std::vector<ImportFormat> importFormats();

}  // namespace kt
