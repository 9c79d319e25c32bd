// Fuzz target "additio": an Additio roster export through the converter's worker step (decoding,
// detection, the quoted tokenizer, sections, mapping) and the read-back of the document it
// makes. Seeds: tests/fixtures/import/additio/.
#include "fuzz_import.h"
#include "kt01/import_export/additio/additio_converter_service.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return kt::fuzz::runImport(
        data, size, QStringLiteral("/fuzz/input.csv"), &kt::AdditioConverterService::prepareChecked);
}
