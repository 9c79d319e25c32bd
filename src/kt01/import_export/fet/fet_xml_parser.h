// Reads the text of a FET project file into FetData, through the importers' SafeXmlReader: a
// document type declaration is refused outright, so no entity is ever declared, expanded or
// fetched from outside the text. Nesting and the counts that size the school are capped while
// reading.
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "kt01/import_export/fet/fet_data.h"
#include "kt01/time/time_limits.h"
#include "kt01/utils/cancellation_token.h"

namespace kt {

class FetXmlParser {
public:
    // Caps on what a FET file may size; a file above one is refused with a clear error.
    static constexpr int kMaxDays = time_limits::kMaxDays;  // as many as a time collection holds
    static constexpr int kMaxHours = time_limits::kMaxSlotsPerDay;  // slots of one day
    static constexpr int kMaxActivities = 100'000;
    // Teachers, rooms, years, groups and subgroups together: each becomes a wish grid or an
    // index entry, so this bounds the memory of the import.
    static constexpr int kMaxNamedRecords = 50'000;
    // Elements open at once, the root counting as one. FET writes six levels at most (a
    // subgroup's name); the rest is room for what later versions may add.
    static constexpr int kMaxDepth = 16;

    // True when the first 4,000 characters contain "<fet" and one of "<Days_List",
    // "Institution_Name" and "Activities_List". Nothing is parsed.
    static bool looksLikeFet(const QString& text);
    // The same test on the start of a file's bytes, decoded as parse(const QByteArray&) does.
    static bool looksLikeFet(const QByteArray& bytes);

    // Raises FormatException with the XML reader's error for text that is not well-formed XML,
    // has no root element or carries a document type declaration, and for counts above the caps;
    // CancelledException once the token is cancelled.
    static FetData parse(const QString& text, const CancellationToken& cancellation = {});
    // The bytes of a file, read as UTF-8 with every invalid sequence a replacement character and
    // one leading byte-order mark dropped (text_import::decodeUtf8Lenient); raises as above.
    static FetData parse(const QByteArray& bytes, const CancellationToken& cancellation = {});
};

}  // namespace kt
