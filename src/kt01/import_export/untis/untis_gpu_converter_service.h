// Converts an Untis GPU export folder into a new document file. Stateless; every conversion
// creates one UntisGpuImporter and drops it afterwards. The written document has been read back
// with the school reader before the conversion reports success; on any failure nothing is written.
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "kt01/import_export/import_converter.h"
#include "kt01/import_export/importer_result.h"
#include "kt01/import_export/untis/untis_gpu_importer.h"

namespace kt {

// The bytes of the seven files the import reads; an absent file has none.
struct UntisGpuFiles {
    std::optional<QByteArray> timetable;  // GPU001
    std::optional<QByteArray> lessons;  // GPU002
    std::optional<QByteArray> classes;  // GPU003
    std::optional<QByteArray> teachers;  // GPU004
    std::optional<QByteArray> rooms;  // GPU005
    std::optional<QByteArray> subjects;  // GPU006
    std::optional<QByteArray> students;  // GPU010
};

class UntisGpuConverterService : public ConverterService<UntisGpuConverterService> {
public:
    static inline const QString kNotUntisMessage =
        QStringLiteral("This folder does not look like an Untis GPU export (no GPU001.TXT timetable or GPU002.TXT "
                       "lessons found).");

    // Reads the folder (inputPath, or the folder of the file inputPath names), maps it and checks
    // that the document opens on a worker thread, then writes the document on the caller's
    // thread; an existing output file is replaced. Raises "Folder not found: <folder>", kNotUntisMessage, the size
    // refusal, the importer's refusal of a value beyond a week or a school too large (naming
    // the file and the value), the school reader's error or the file system's error.
    static ImportConverter converter();

    // The export folder of the chosen path, its files and the school's name. The folder is
    // listed once in name order, regular files only and without sub-folders; a later name
    // that upper-cases to the same "GPUnnn.TXT" replaces an earlier one. The seven files
    // together are refused above the import size cap before any is read.
    struct Folder {
        QString schoolName;
        UntisGpuFiles files;
    };
    static Folder readFolder(const QString& inputPath);

    // Every step after reading, up to the serialised document. Raises kNotUntisMessage when
    // neither the timetable nor the lessons yield a row, CancelledException once the token is
    // cancelled. Touches no model object.
    static PreparedConversion prepare(
        const UntisGpuFiles& files, const QString& schoolName, const CancellationToken& cancellation = {});
};

}  // namespace kt
