// Fuzz target "asc": an aSc TimeTables XML export through the converter's worker step (decoding,
// detection, parsing with the ampersand retry, mapping) and the read-back of the document it
// makes. Seeds: tests/fixtures/import/asc/.
#include "fuzz_import.h"
#include "kt01/import_export/asc/asc_converter_service.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return kt::fuzz::runImport(data, size, QStringLiteral("/fuzz/input.xml"), &kt::AscConverterService::prepareChecked);
}
