// The check that a document written by an importer opens: it is read back the way the
// application reads a document, so a file that would not open is reported as a failed import.
#pragma once

#include <QByteArray>

namespace kt {

// Parses the document bytes under the document limits and reads its school as opening it would;
// raises the reader's error (DocumentValidationException, FormatException, TypeError,
// RangeError, StateError) when it would not open.
void checkImportedDocumentOpens(const QByteArray& document);

}  // namespace kt
