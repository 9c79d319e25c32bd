// The base of every importer of another program's file (XML, workbook, CSV or text): the ids it
// draws, the warnings it reports once each and the cancellation of its conversion.
#pragma once

#include <utility>

#include <QSet>
#include <QString>
#include <QStringList>

#include "kt01/import_export/import_ids.h"
#include "kt01/utils/cancellation_token.h"

namespace kt {

// Id drawing, warn-once collection and the cancellation of one importer; one object per
// conversion.
class ImporterBase {
public:
    ImporterBase() = default;
    // An importer whose work stops, raising CancelledException, once the token is cancelled.
    explicit ImporterBase(CancellationToken cancellation)
        : m_cancellation(std::move(cancellation))
    {
    }

    // The next id of the document: 1, 2, 3, ... across every kind of object (the school itself
    // has id 0).
    qint64 nextId() { return m_ids.next(); }
    const QStringList& warnings() const { return m_warnings; }

protected:
    // Appends the text unless a warning of the code was reported before: the first text of a
    // code is the one kept.
    void _warnOnce(const QString& code, const QString& text);
    // Raises CancelledException once the conversion is cancelled; called between records.
    void _throwIfCancelled() const { m_cancellation.throwIfCancelled(); }

private:
    CancellationToken m_cancellation;
    ImportIds m_ids;
    QStringList m_warnings;
    QSet<QString> m_reportedCodes;
};

}  // namespace kt
