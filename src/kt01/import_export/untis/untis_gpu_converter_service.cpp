#include "kt01/import_export/untis/untis_gpu_converter_service.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/text_decoding.h"
#include "kt01/import_export/xml_import.h"

namespace kt {

namespace {

// The export's files by their upper-cased key ("GPU001"), in the folder's name order. Pipes,
// devices and sockets are listed too, so that reading refuses them by name.
QHash<QString, QFileInfo> gpuFilesIn(const QString& folder)
{
    static const QRegularExpression gpuName(QStringLiteral("^(GPU[0-9]+)\\.TXT$"));
    QHash<QString, QFileInfo> files;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::System | QDir::NoSymLinks | QDir::Hidden, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QRegularExpressionMatch match = gpuName.match(entry.fileName().toUpper());
        if (match.hasMatch())
            files.insert(match.captured(1), entry);
    }
    return files;
}

}  // namespace

UntisGpuConverterService::Folder UntisGpuConverterService::readFolder(const QString& inputPath)
{
    const QFileInfo chosen(inputPath);
    const QString folder = chosen.isDir() ? chosen.absoluteFilePath() : chosen.absolutePath();
    if (!QFileInfo(folder).isDir())
        throw PathNotFoundException(QStringLiteral("Folder not found: ") + folder, folder);
    const QHash<QString, QFileInfo> found = gpuFilesIn(folder);
    if (!found.contains(QStringLiteral("GPU001")) && !found.contains(QStringLiteral("GPU002")))
        throw FormatException(kNotUntisMessage);

    Folder result;
    const QString name = QFileInfo(folder).fileName();
    result.schoolName = name.isEmpty() ? QStringLiteral("Imported (Untis)") : name;
    // Read in this order; files of other numbers are not read at all.
    const std::pair<const char*, std::optional<QByteArray>*> fileSlots[] = {{"GPU003", &result.files.classes},
        {"GPU004", &result.files.teachers}, {"GPU005", &result.files.rooms}, {"GPU006", &result.files.subjects},
        {"GPU002", &result.files.lessons}, {"GPU001", &result.files.timetable}, {"GPU010", &result.files.students}};
    qint64 total = 0;
    for (const auto& [key, bytes] : fileSlots) {
        const auto file = found.constFind(QString::fromLatin1(key));
        if (file == found.constEnd())
            continue;
        xml_import::checkInputFile(file->absoluteFilePath());
        total += file->size();
    }
    if (total > xml_import::kMaxInputBytes) {
        throw FormatException(QStringLiteral("The export is too large to import (%1 bytes; at most %2).")
                                  .arg(total)
                                  .arg(xml_import::kMaxInputBytes));
    }
    for (const auto& [key, bytes] : fileSlots) {
        const auto file = found.constFind(QString::fromLatin1(key));
        if (file != found.constEnd())
            *bytes = xml_import::readInputFile(file->absoluteFilePath());
    }
    return result;
}

PreparedConversion UntisGpuConverterService::prepare(
    const UntisGpuFiles& files, const QString& schoolName, const CancellationToken& cancellation)
{
    // One file of an export may be saved as UTF-16 beside 8-bit ones; a UTF-8 byte-order mark
    // stays, and trimming the first field drops it.
    const auto decoded = [](const std::optional<QByteArray>& bytes) {
        return bytes ? std::optional<QString>(text_import::decodeUnicodeOrLatin1(*bytes)) : std::nullopt;
    };
    const UntisGpuTexts texts{decoded(files.timetable), decoded(files.lessons), decoded(files.classes),
        decoded(files.teachers), decoded(files.rooms), decoded(files.subjects), decoded(files.students)};
    const UntisGpuData data = UntisGpuParser::parse(texts, cancellation);
    // A file of the right name that holds no lesson (a ZIP, a table of something else) is no export.
    if (data.lessons.isEmpty() && data.lessonTimes.isEmpty())
        throw FormatException(kNotUntisMessage);
    PreparedConversion prepared;
    prepared.importResult = UntisGpuImporter(cancellation).build(data, schoolName);
    prepared.document = xml_import::preparedDocument(
        prepared.importResult, QString(), QStringLiteral("UntisGpuConverterService"), UntisGpuImporter::kSummary);
    return prepared;
}

ImportConverter UntisGpuConverterService::converter()
{
    // Not a coroutine itself: the task it returns holds copies of everything it needs.
    return [](QString inputPath, QString outputPath, CancellationToken cancellation) {
        return import_conversion::convert(
            [inputPath](const CancellationToken& token) {
                const Folder folder = readFolder(inputPath);
                PreparedConversion prepared = prepare(folder.files, folder.schoolName, token);
                return import_conversion::checkedHere(
                    std::move(prepared.document), std::move(prepared.importResult.school), token);
            },
            std::move(outputPath), std::move(cancellation));
    };
}

}  // namespace kt
