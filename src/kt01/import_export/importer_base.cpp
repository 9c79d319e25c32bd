/*
 * Keeps one warning text per code by remembering the reported codes in a set.
 */
#include "kt01/import_export/importer_base.h"

namespace kt {

void ImporterBase::_warnOnce(const QString& code, const QString& text)
{
    if (m_reportedCodes.contains(code))
        return;
    m_reportedCodes.insert(code);
    m_warnings.append(text);
}

}  // namespace kt
