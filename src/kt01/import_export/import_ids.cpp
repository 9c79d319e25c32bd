/*
 * Gives out ids from a rising counter or from the file itself, without repeating one.
 */
#include "kt01/import_export/import_ids.h"

#include <algorithm>

namespace kt {

ImportIds::ImportIds(qint64 largestFileId)
    : m_first(std::max<qint64>(largestFileId, 0) + 1)
    , m_next(m_first)
{
}

qint64 ImportIds::next()
{
    while (!m_kept.isEmpty() && m_kept.contains(m_next))
        ++m_next;
    ++m_drawn;
    return m_next++;
}

qint64 ImportIds::keep(qint64 fileId)
{
    // With m_first 1 and m_next 4, a file id of 3 gets a fresh id.
    const bool drawn = fileId >= m_first && fileId < m_next;
    if (drawn || m_kept.contains(fileId))
        return next();
    m_kept.insert(fileId);
    return fileId;
}

}  // namespace kt
