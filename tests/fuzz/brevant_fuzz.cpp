// Fuzz target "brevant": a Brevant .hor file (plain XML or a ZIP archive) through the converter's
// worker step (unpacking, decoding, parsing, mapping), the drawing of the group-lecture ids and
// the read-back of the document it makes. Seeds: tests/fixtures/import/brevant/.
#include "fuzz_import.h"
#include "kt01/import_export/brevant/brevant_converter_service.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return kt::fuzz::runImport(data, size, QStringLiteral("/fuzz/input.hor"),
        [](const QByteArray& bytes, const QString&, const kt::CancellationToken&) {
            return kt::BrevantConverterService::document(kt::BrevantConverterService::prepare(bytes));
        });
}
