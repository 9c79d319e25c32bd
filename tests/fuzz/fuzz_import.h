// What every import fuzz target does with one input: the format's worker step prepares a
// document from the bytes, and the document is read back as opening it would. An importer's
// refusal (a KTException with its message) is the expected answer to most inputs and ends the
// run quietly; a crash, a sanitizer report, any other exception or a hang is a finding.
#pragma once

#include <cstddef>
#include <cstdint>

#include <QString>

#include "kt01/import_export/import_converter.h"

namespace kt::fuzz {

// inputPath is the name the bytes pretend to have been read from (it may name the document).
int runImport(const std::uint8_t* data, std::size_t size, const QString& inputPath,
    const import_conversion::PrepareFromBytes& prepare);

}  // namespace kt::fuzz
