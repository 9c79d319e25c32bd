// The one rule for "is this the same document file": the workspace's already-open check, the
// welcome screen's recent files, Open and the import wizard all compare paths through it.
#pragma once

#include <QString>

namespace kt {

// The form under which two paths name the same document: absolute, with "." and ".." resolved,
// symbolic links resolved where the file (else its folder) exists, and a final ".ktt" in lower
// case. Only the suffix is matched without case; the rest keeps its case, as the file system
// does. Empty for an empty path.
QString canonicalDocumentPath(const QString& path);

// True when both paths give the same canonical document path.
bool isSameDocumentPath(const QString& first, const QString& second);

}  // namespace kt
