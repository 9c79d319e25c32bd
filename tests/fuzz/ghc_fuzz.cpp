// Fuzz target "ghc": a Penalara GHC timetable file through the converter's worker step
// (decoding, ampersand escape, reading, mapping) and the read-back of the document it makes.
// Seeds: tests/fixtures/import/ghc/.
#include "fuzz_import.h"
#include "kt01/import_export/ghc/penalara_converter_service.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return kt::fuzz::runImport(
        data, size, QStringLiteral("/fuzz/input.xml"), &kt::PenalaraConverterService::prepareChecked);
}
