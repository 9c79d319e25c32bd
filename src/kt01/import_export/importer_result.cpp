/*
 * Fills a summary pattern by replacing each count's braced label in turn; unknown labels stay as
 * written.
 */
#include "kt01/import_export/importer_result.h"

namespace kt {

QString ImporterResult::summary(const QString& pattern) const
{
    QString text = pattern;
    for (const ImportCount& count : counts)
        text.replace(u'{' + count.label + u'}', QString::number(count.value));
    return text;
}

}  // namespace kt
