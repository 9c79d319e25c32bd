// The size and shape limits a school read from a document must respect before any model object
// is built from it, so that a damaged or hostile file is refused with a clear message instead of
// exhausting memory or the call stack.
#pragma once

#include <QString>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/utils/json.h"

namespace kt {

// A school object outside the document limits; the message names the first violation.
class DocumentValidationException : public KTException {
public:
    using KTException::KTException;
    // "DocumentValidationException: " + message
    QString toString() const override;
};

class DocumentValidator {
public:
    // Entries of any one list and members of any one object, at every depth: the id lists
    // inside the records are bounded like the school's own lists.
    static constexpr qsizetype kMaxListEntries = 100000;
    static constexpr qsizetype kMaxTotalEntries = 500000;
    static constexpr int kMaxDepth = 64;
    // In UTF-16 code units.
    static constexpr qsizetype kMaxStringLength = 1048576;
    // Values of a whole document text, containers and scalars alike. A school at the entity
    // limits needs far fewer; the bound keeps the parsed value's memory in proportion.
    static constexpr qsizetype kMaxValues = 10000000;

    // Returns when the school object is within every limit; otherwise raises
    // DocumentValidationException with the first violation. The limits are inclusive.
    static void validateSchoolJson(const Json& school);

    // A document text parsed under the nesting, text-length, entry and value-count limits,
    // enforced before any value is built: a refusal raises DocumentValidationException with the message
    // of validateSchoolJson (or, for the count, "Document holds too many values (max
    // 10000000)."). `schoolDepth` is the depth of the school object in the text (1 when it is
    // the value of a key of the top-level object); the limits count from there. Malformed JSON
    // raises FormatException.
    static Json parseDocument(const QByteArray& utf8, int schoolDepth = 1);
    // The limits of parseDocument alone, on the text, building nothing.
    static void checkDocumentLimits(const QByteArray& utf8, int schoolDepth = 1);

private:
    static void checkLists(const Json& school);
    // `key` names the value in the messages: its own key, or its list's for a list element.
    static void checkBounds(const Json& value, int depth, std::string_view key);
};

}  // namespace kt
