// The ids of the objects an importer makes, handed out the one way every importer numbers its
// document: 1, 2, 3, ... in the order the objects are made, within one conversion only, so that a
// file gives the same document whatever the process did before. An importer numbers the whole
// document from one ImportIds, or holds one per kind where its kinds are numbered apart; where the
// file's own ids are kept, keep() takes them and fresh ids start above the largest. One kind is
// drawn elsewhere: Brevant's group lectures and sub-lectures continue from the program-wide
// counters, as that format's mapping asks.
#pragma once

#include <QSet>
#include <QtGlobal>

namespace kt {

class ImportIds {
public:
    // Fresh ids start at `largestFileId` + 1 (at 1 for none below): for a file whose ids of this
    // kind are kept, so that no fresh id is one the file names further on.
    explicit ImportIds(qint64 largestFileId = 0);

    // A fresh id: the first, then one more each time, passing over the ids kept so far.
    qint64 next();
    // The id next() hands out now, for a cap checked before drawing.
    qint64 peek() const { return m_next; }
    // How many ids next() has handed out.
    qint64 drawn() const { return m_drawn; }

    // The file's own id for an object, unless an earlier object has it (kept or drawn): then a
    // fresh one.
    qint64 keep(qint64 fileId);

private:
    qint64 m_first;
    qint64 m_next;
    qint64 m_drawn = 0;
    // Only the ids keep() took; next() hands out a range, which needs no set.
    QSet<qint64> m_kept;
};

}  // namespace kt
