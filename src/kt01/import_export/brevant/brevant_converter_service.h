// Converts a timetable saved by Brevant (".hor": one school as XML, plain or packed in a ZIP
// archive) into a new document file. Stateless: reading, unpacking, parsing and mapping run on a
// worker; the group-lecture ids are drawn from IDGenerator on the caller's thread, where the
// document is then read back and written.
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "kt01/import_export/brevant/brevant_school.h"
#include "kt01/import_export/import_converter.h"

namespace kt {

class BrevantConverterService : public ConverterService<BrevantConverterService> {
public:
    static inline const QString kErrorPrefix = QStringLiteral("Error parsing file: ");
    // The largest entry inflated from an archive and the most entries an archive may hold.
    static constexpr qint64 kMaxEntryBytes = 64LL * 1024 * 1024;
    static constexpr qint64 kMaxEntries = 10'000;
    static inline const QString kDamagedArchiveMessage =
        QStringLiteral("The file is a ZIP archive that cannot be opened: it is damaged or cut short.");

    // Converts the file. Raises "File not found: <path>" when there is no input file, the
    // refusal of an output open elsewhere, and "Error parsing file: <reason>" for every other
    // failure (reading, unpacking, parsing, a document that would not open, writing); on failure
    // no file is left at the output path. The result has no warnings and no counts.
    static ImportConverter converter();

    // The worker's step: the school of the file's bytes, with provisional group-lecture ids.
    // The parsing raises CancelledException once the token is cancelled.
    static BrevantSchool prepare(const QByteArray& bytes, const CancellationToken& cancellation = {});
    // The caller's step: draws the ids and serialises the document.
    static PreparedImport document(BrevantSchool school);

    // The chosen entry's bytes; none when the bytes are not a ZIP archive. Raises
    // kDamagedArchiveMessage for an archive that cannot be opened.
    static std::optional<QByteArray> unpack(const QByteArray& bytes);

private:
    // Parses the text, every "&" taken literally, and maps it onto a school.
    static BrevantSchool _parseXmlToSchool(const QString& text, const CancellationToken& cancellation);

    // The text of the file: the first entry named "horario.hor" or ending in ".xml" when the
    // bytes are a ZIP archive, else the bytes themselves; Latin-1, or UTF-8 when the XML
    // declaration names it and the bytes are valid UTF-8.
    static QString _text(const QByteArray& bytes);
    static bool _isDocumentEntry(const QString& entryName);
};

}  // namespace kt
