// The check that a document written by an importer opens: it is read back the way the
// application reads a document, so a file that would not open is reported as a failed import.
#pragma once

#include <QByteArray>

#include "kt01/utils/cancellation_token.h"
#include "kt01/utils/json.h"

namespace kt {

// Parses the document bytes under the document limits and reads its school as opening it would;
// raises the reader's error (DocumentValidationException, FormatException, TypeError,
// RangeError, StateError) when it would not open.
void checkImportedDocumentOpens(const QByteArray& document);

// The same check for a document serialised from a school tree the importer still holds: the
// bytes are checked against the document limits and the school is read from the tree, which
// the bytes parse back to (importers write no fractional numbers, the one kind of value whose
// text might not), so the check spares parsing the whole document again. The reading raises
// CancelledException once the token is cancelled.
void checkImportedDocumentOpens(const QByteArray& document, Json school, const CancellationToken& cancellation);

}  // namespace kt
