// Fuzz target "fet": a FET project file through the converter's worker step and the read-back
// of the document it makes. Seeds: tests/fixtures/import/fet/.
#include "fuzz_import.h"
#include "kt01/import_export/fet/fet_converter_service.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return kt::fuzz::runImport(data, size, QStringLiteral("/fuzz/input.fet"), &kt::FetConverterService::prepareChecked);
}
