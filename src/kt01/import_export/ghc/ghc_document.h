// The parts of a Penalara GHC timetable file that the import reads, as element records: the
// centre name and, for each list below the root, its entries read whole. Built once per
// conversion by the GHC parser, which owns it; reading goes through the importers' SafeXmlReader,
// so a document type declaration is refused and nothing is expanded or fetched.
#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "kt01/import_export/safe_xml_reader.h"
#include "kt01/import_export/xml_import.h"
#include "kt01/utils/cancellation_token.h"

namespace kt {

struct GhcDocument {
    // Elements kept from one file, all records together: several times a large school's file,
    // far below what would exhaust memory.
    static constexpr qsizetype kMaxElements = 1'000'000;
    // Lessons, and meetings: each entry makes one lecture or one meeting, of which a document
    // holds no more.
    static constexpr qsizetype kMaxEntries = xml_import::kMaxImportedRecords;

    // The text of otros/extensiones/centro/nombre; empty when any of them is missing.
    QString centreName;
    // The entries of the first element of each list below the root, in file order.
    std::vector<XmlElement> frames;  // marcosDeHorario/marcoHorario
    std::vector<XmlElement> rooms;  // aulas/aula
    std::vector<XmlElement> teachers;  // profesores/profesor
    std::vector<XmlElement> subjects;  // materias/materia
    std::vector<XmlElement> courses;  // cursos/curso
    std::vector<XmlElement> groups;  // grupos/grupo
    std::vector<XmlElement> timetable;  // horario/tramo
    std::vector<XmlElement> lessons;  // sesionesLectivas/sesion
    std::vector<XmlElement> meetings;  // reuniones/reunion

    // Reads the text, which must be well-formed XML as a whole; the root may have any name.
    // Raises FormatException with the XML reader's error, for a document type declaration, for
    // more elements than kMaxElements and for more lessons or meetings than kMaxEntries, each
    // refused as soon as it is read; CancelledException once the token is cancelled.
    static GhcDocument read(const QString& text, const CancellationToken& cancellation = {});

    // The text with every "&" that does not begin "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" or
    // a character reference written as "&amp;", outside CDATA sections: GHC writes bare
    // ampersands into names, and any other named entity is thereby read as its literal characters.
    static QString escapeAmpersands(const QString& text);

    // A decimal integer with an optional sign; none for any other text or one beyond 64 bits.
    static std::optional<qint64> integer(const QString& text);
    // A decimal number ("3.5", ".5", "2e1", with an optional sign; no decimal comma); none for
    // any other text. Raises FormatException naming `what` for a number that is not finite
    // ("1e400", "NaN", "Infinity"), which has no integer value to round to.
    static std::optional<double> number(const QString& text, const QString& what);
};

}  // namespace kt
