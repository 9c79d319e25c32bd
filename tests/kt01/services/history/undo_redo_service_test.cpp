/*
 * Checks that clearing the undo history calls the listeners each time, even if there is nothing to
 * undo or redo.
 */
#include "kt01/services/history/undo_redo_service.h"

#include <gtest/gtest.h>

namespace kt {
namespace {

TEST(UndoRedoServiceTest, ClearNotifiesEvenWhenEmpty)
{
    UndoRedoService history;
    int notified = 0;
    history.addListener([&] { ++notified; });
    history.clear();
    history.clear();
    EXPECT_EQ(notified, 2);
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.canRedo());
}

}  // namespace
}  // namespace kt
