// Fuzz target "timetabler": a TimeTabler CSV export through the converter's worker step (decoding,
// detection, line kinds, lesson rows, grid sizing, mapping) and the read-back of the document it
// makes. Seeds: tests/fixtures/import/timetabler/.
#include "fuzz_import.h"
#include "kt01/import_export/timetabler/timetabler_converter_service.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return kt::fuzz::runImport(
        data, size, QStringLiteral("/fuzz/input.csv"), &kt::TimetablerConverterService::prepareChecked);
}
