// Fuzz target "untis": an Untis GPU export through the converter's step after reading the folder
// (decoding, separators, quoted fields, the seven record kinds, mapping) and the read-back of the
// document it makes. The input is split at the byte 0x1E into the texts of GPU001, GPU002,
// GPU003, GPU004, GPU005, GPU006 and GPU010, in this order; a file the input does not reach is
// absent. Seeds: tests/fixtures/import/untis/ (each file a GPU001 text).
#include <iterator>

#include "fuzz_import.h"
#include "kt01/import_export/untis/untis_gpu_converter_service.h"

namespace {

kt::UntisGpuFiles splitIntoFiles(const QByteArray& bytes)
{
    const QList<QByteArray> parts = bytes.split('\x1e');
    kt::UntisGpuFiles result;
    std::optional<QByteArray>* const order[] = {&result.timetable, &result.lessons, &result.classes, &result.teachers,
        &result.rooms, &result.subjects, &result.students};
    for (qsizetype i = 0; i < parts.size() && i < qsizetype(std::size(order)); ++i)
        *order[i] = parts[i];
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return kt::fuzz::runImport(data, size, QStringLiteral("/fuzz/export/GPU001.TXT"),
        [](const QByteArray& bytes, const QString&, const kt::CancellationToken&) {
            return kt::UntisGpuConverterService::prepare(splitIntoFiles(bytes), QStringLiteral("export")).document;
        });
}
