// What an importer makes of a foreign file, the same for every format: the school object, what it
// counted (by name, in the order its summary names them), the warnings and the rules of the file
// the school cannot hold. The converter services turn it into the document they write.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "kt01/import_export/import_converter.h"
#include "kt01/import_export/indexed_ordered_map.h"
#include "kt01/utils/json.h"

namespace kt {

struct ImporterResult {
    Json school;
    // Reported with the document as they stand here.
    QList<ImportCount> counts;
    // One text per warning code, in order of first occurrence.
    QStringList warnings;
    // The rules of the file that the school does not hold, by the file's name for them, with how
    // often each stands there; empty for a format that does not tell them apart.
    IndexedOrderedMap<QString, qint64> unmappedConstraints;

    // The value counted under the label; 0 where the importer counts no such thing.
    qint64 count(QStringView label) const { return importCountOf(counts, label); }
    // The pattern with every "{label}" written as that label's count: "imported {teachers}
    // teachers" gives "imported 12 teachers".
    QString summary(const QString& pattern) const;
};

// A converter's worker step up to the serialised document: the importer's result, for callers
// that read the school or the counts, and the document prepared from it.
struct PreparedConversion {
    ImporterResult importResult;
    PreparedImport document;
};

}  // namespace kt
