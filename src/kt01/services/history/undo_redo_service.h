// The undo history a document owns. Nothing records edits into it yet, so both stacks stay
// empty; saving and restoring a backup clear it, and listeners hear of every clear.
#pragma once

#include <vector>

#include <QString>

#include "kt01/utils/notifier.h"

namespace kt {

class UndoRedoService : public Notifier {
public:
    // What an entry will hold once edits are recorded: a readable label for a menu.
    struct Entry {
        QString label;
    };

    const std::vector<Entry>& undoStack() const { return m_undo; }
    const std::vector<Entry>& redoStack() const { return m_redo; }
    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }

    // Empties both stacks and notifies, also when they were empty.
    void clear()
    {
        m_undo.clear();
        m_redo.clear();
        notifyListeners();
    }

private:
    std::vector<Entry> m_undo;
    std::vector<Entry> m_redo;
};

}  // namespace kt
