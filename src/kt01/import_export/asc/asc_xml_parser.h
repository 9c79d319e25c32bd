// Reads the text of an aSc TimeTables XML export into an AscTimetable through the importers'
// SafeXmlReader: a document type declaration is refused outright, so no entity is declared,
// expanded or fetched. Interprets nothing beyond attribute values and their defaults; the
// counts that size the school are capped while reading. Stateless.
#pragma once

#include <optional>

#include <QString>

#include "kt01/import_export/asc/asc_timetable.h"
#include "kt01/import_export/xml_import.h"
#include "kt01/utils/cancellation_token.h"

namespace kt {

class AscXmlParser {
public:
    // More days or periods than any real week holds: a file above them is refused.
    static constexpr int kMaxDays = xml_import::kMaxFrameDays;
    static constexpr int kMaxPeriods = xml_import::kMaxFrameSlotsPerDay;
    // Period numbers beyond this magnitude are refused, so that no slot arithmetic overflows.
    static constexpr int kMaxPeriodNumber = 10'000;
    // Elements open at once, the root counting as one. aSc writes three levels; the rest is
    // room for wrappers other tools add.
    static constexpr int kMaxDepth = 16;

    // True when the first 4,000 characters contain "ascttversion", or "<timetable" together
    // with "<lessons" or "<periods" (case-sensitive). Nothing is parsed.
    static bool looksLikeAsc(const QString& text);

    // Raises FormatException with the XML reader's error for text that is not well-formed, has
    // no root element or carries a document type declaration, and for more days or periods than
    // the caps or a period number beyond kMaxPeriodNumber; CancelledException once the token is
    // cancelled.
    static AscTimetable parse(const QString& text, const CancellationToken& cancellation = {});

    // Minutes after midnight of "H:MM" (two pieces, each trimmed and an integer; no range check:
    // "25:99" gives 1599); none for anything else, "08:00:00" included.
    static std::optional<int> timeOfDay(const QString& text);

    // Split at commas, every piece trimmed, empty pieces dropped; order and repeats stay.
    static QStringList idList(const QString& text);
};

}  // namespace kt
