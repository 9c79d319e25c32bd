// The check that a document written by an importer opens: it is read back the way the
// application reads a document, so a file that would not open is reported as a failed import.
// While the school document reader is not there yet, the check reads every object whose class
// has a reader with it and checks the rest against the keys their readers take (see the .cpp);
// once School::fromJson exists, the check is a call of it on the envelope's "school".
#pragma once

#include <QByteArray>

namespace kt {

// Reads the document bytes as the document reader does; raises the reader's error
// (FormatException, TypeError, RangeError, StateError) when it would not open.
void checkImportedDocumentOpens(const QByteArray& document);

}  // namespace kt
