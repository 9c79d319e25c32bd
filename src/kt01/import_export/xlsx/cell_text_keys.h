// Keys of the cell texts of a template, so that rows which repeat a text are matched by a number:
// cells that share one stored string (a workbook's shared string) are lower-cased and hashed
// once, however many rows repeat it. One per pass over the records; it keeps every text it has
// keyed alive while it lives.
#pragma once

#include <utility>

#include <QHash>
#include <QList>
#include <QString>

namespace kt {

class CellTextKeys {
public:
    enum class Match { exact, ignoringCase };

    explicit CellTextKeys(Match match)
        : m_match(match)
    {
    }

    // The same key for two texts exactly when they match (equal, or equal once lower-cased);
    // keys count from 0.
    int keyOf(const QString& text);
    // The text a key was first made for, in the form it is matched in (lower case when case is
    // ignored).
    const QString& matched(int key) const { return m_matched[key]; }

private:
    const Match m_match;
    // By the address and length of the stored characters: a text kept in m_pinned cannot be
    // freed or changed, so an address seen again is the same text.
    QHash<std::pair<const QChar*, qsizetype>, int> m_byStorage;
    QHash<QString, int> m_byText;
    QList<QString> m_pinned;
    QList<QString> m_matched;
};

}  // namespace kt
