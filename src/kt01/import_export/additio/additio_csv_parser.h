// Reads an Additio roster export (CSV): recognises the file, splits it into sections (each
// optionally led by a few "Group;4B" style lines) and reduces every section to its group, subject,
// teacher and number of students. Student names never leave the parser: only counts do.
// Static operations without state.
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "kt01/utils/cancellation_token.h"

namespace kt {

// One roster section.
struct AdditioGroup {
    QString name;  // never empty
    QString subject;
    QString teacher;
    int students = 0;
    // No header row was recognised, so every row that was not blank or a summary counted.
    bool headerMissing = false;

    bool operator==(const AdditioGroup&) const = default;
};

class AdditioCsvParser {
public:
    static inline const QString kTruncatedMessage =
        QStringLiteral("The Additio file ends inside a quoted field; it looks truncated.");

    // True when the head of the text names a student column and a group line.
    static bool looksLikeAdditio(const QString& text);

    // The groups of the file, in file order, at least one. `fallbackName` is the file's name
    // without extension. Raises FormatException (kTruncatedMessage) when the text ends inside a
    // quoted field, and for more sections than a document holds groups; CancelledException once
    // the token is cancelled.
    static QList<AdditioGroup> parseAll(
        const QString& text, const QString& fallbackName, const CancellationToken& cancellation = {});

private:
    // ";" when the first non-blank line has more semicolons than commas, else ",".
    static QChar _sniffDelimiter(const QString& text);
    // Calls visit(row) with what the sections need of every row (fields split at the delimiter
    // outside double quotes, doubled quotes inside them read as one), as the rows are read:
    // `watched` names the columns whose filling a row reports, and may change between rows.
    // Raises as parseAll does.
    template <typename Visit>
    static void _forEachRow(const QString& text, QChar delimiter, const QSet<qsizetype>& watched, Visit visit);
};

}  // namespace kt
