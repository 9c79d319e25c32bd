// Opens a school for the benchmarks: a document as it is, a .fet file converted into one first.
#pragma once

#include <memory>

#include <QHash>
#include <QString>
#include <QTemporaryDir>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/fet/fet_converter_service.h"
#include "kt01/import_export/fet/fet_data.h"
#include "kt01/import_export/xml_import.h"
#include "kt01/objects/document_validator.h"
#include "kt01/objects/school.h"

namespace kt::bench {

struct Opened {
    std::unique_ptr<School> school;
    qint64 unmapped = 0;  // constraints of an imported file that the import could not map
    // Of an imported file: the session that places each of its activities, by activity id.
    QHash<qint64, qint64> activitySessions;
};

inline std::unique_ptr<School> readSchoolDocument(const QString& path)
{
    const Json envelope = DocumentValidator::parseDocument(xml_import::readInputFile(path));
    const Json* school = json::member(json::asObject(envelope, QStringLiteral("document")), "school");
    if (!school)
        throw FormatException(QStringLiteral("The document has no school."));
    return School::fromJson(*school);
}

// The converted document of a .fet file is written into the scratch folder.
inline Opened openFile(const QString& path, const QTemporaryDir& scratch)
{
    if (!path.endsWith(QLatin1String(".fet"), Qt::CaseInsensitive))
        return {readSchoolDocument(path), 0, {}};
    const QString converted = scratch.filePath(QStringLiteral("imported.ktt"));
    QHash<qint64, qint64> activitySessions;
    PreparedConversion prepared =
        FetConverterService::prepare(xml_import::readInputFile(path), path, nullptr, &activitySessions);
    import_conversion::finish(std::move(prepared.document), converted);
    Opened opened{readSchoolDocument(converted), 0, std::move(activitySessions)};
    // The importer's count: it adds the rules its lectures cannot hold to those the file's
    // reader could not map.
    for (const auto& [kind, count] : prepared.importResult.unmappedConstraints)
        opened.unmapped += count;
    return opened;
}

}  // namespace kt::bench
