/*
 * Looks a text up by its stored characters' address and length, and falls back to its content only
 * when those are new.
 */
#include "kt01/import_export/xlsx/cell_text_keys.h"

namespace kt {

int CellTextKeys::keyOf(const QString& text)
{
    const std::pair<const QChar*, qsizetype> storage{text.constData(), text.size()};
    if (const auto known = m_byStorage.constFind(storage); known != m_byStorage.constEnd())
        return *known;
    const QString matched = m_match == Match::ignoringCase ? text.toLower() : text;
    auto key = m_byText.constFind(matched);
    if (key == m_byText.constEnd()) {
        // The size before the append is the text's index in m_matched: 0 for the first, 1 for the
        // second.
        key = m_byText.insert(matched, int(m_matched.size()));
        m_matched.append(matched);
    }
    m_pinned.append(text);
    m_byStorage.insert(storage, *key);
    return *key;
}

}  // namespace kt
