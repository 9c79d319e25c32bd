#include "kt01/import_export/imported_document_check.h"

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/document_validator.h"
#include "kt01/objects/school.h"
#include "kt01/utils/json.h"

namespace kt {

void checkImportedDocumentOpens(const QByteArray& document)
{
    const Json envelope = DocumentValidator::parseDocument(document);
    const Json& top = json::asObject(envelope, QStringLiteral("document"));
    const Json* school = json::member(top, "school");
    if (!school)
        throw FormatException(QStringLiteral("The imported document has no school."));
    School::fromJson(*school);
}

}  // namespace kt
