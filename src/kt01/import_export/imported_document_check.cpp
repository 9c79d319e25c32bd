/*
 * Proves a converted document readable by building a School from it and discarding the result, so
 * the outcome is either a plain return or an exception.
 */
#include "kt01/import_export/imported_document_check.h"

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/document_validator.h"
#include "kt01/objects/school.h"
#include "kt01/objects/school_read_cancellation.h"

namespace kt {

void checkImportedDocumentOpens(const QByteArray& document)
{
    Json envelope = DocumentValidator::parseDocument(document);
    json::asObject(envelope, QStringLiteral("document"));
    if (!json::member(envelope, "school"))
        throw FormatException(QStringLiteral("The imported document has no school."));
    School::fromJson(std::move(envelope["school"]));
}

void checkImportedDocumentOpens(const QByteArray& document, Json school, const CancellationToken& cancellation)
{
    DocumentValidator::checkDocumentLimits(document);
    // check() and fromJson() are given no token, so this guard must be alive while both run.
    const SchoolReadCancellation reading(cancellation);
    SchoolReadCancellation::check();
    School::fromJson(std::move(school));
}

}  // namespace kt
