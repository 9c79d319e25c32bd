/*
 * Pins down who hears a record from ChangeStream and when. Records passed to add wait until the
 * event loop runs, then reach the listeners in the order they subscribed. A Subscription controls
 * one listener and may be cancelled, reset or replaced during a delivery, or be kept after the
 * stream is gone.
 */
#include "kt01/environment/change_stream.h"

#include <memory>
#include <optional>

#include <QCoreApplication>
#include <QStringList>
#include <gtest/gtest.h>

namespace kt {
namespace {

DataChange changeOf(const QString& entityType)
{
    return DataChange(ChangeType::updated, entityType);
}

// A panel closed by an earlier listener cancels its subscription and is not called again, even
// for the record being delivered; a listener may cancel itself while it runs.
TEST(ChangeStreamTest, AListenerCancelledBeforeItsTurnIsNotCalled)
{
    ChangeStream stream;
    QStringList heard;
    // Optional, so that the closer can destroy the subscription in the middle of a delivery.
    std::optional<ChangeStream::Subscription> closed;
    ChangeStream::Subscription self;
    const auto captured = std::make_shared<QString>(QStringLiteral("self"));
    auto closer = stream.listen([&](const DataChange& change) {
        heard << "closer " + change.entityType();
        closed.reset();
    });
    closed = stream.listen([&](const DataChange& change) { heard << "closed " + change.entityType(); });
    // Reads its captured text after cancelling itself, so the callback must stay alive until it
    // returns. The final use_count of 1 shows that it is released afterwards.
    self = stream.listen([&heard, &self, captured](const DataChange& change) {
        self.cancel();
        heard << *captured + " " + change.entityType();
    });

    stream.add(changeOf("room"));
    stream.add(changeOf("course"));
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, QStringList({"closer room", "self room", "closer course"}));
    EXPECT_FALSE(self.isActive());
    EXPECT_TRUE(closer.isActive());
    EXPECT_EQ(captured.use_count(), 1);
}

// A listener hears only what is broadcast after it came, even when it comes during a delivery.
TEST(ChangeStreamTest, AListenerHearsOnlyWhatIsBroadcastAfterItCame)
{
    ChangeStream stream;
    QStringList heard;
    ChangeStream::Subscription late;
    auto first = stream.listen([&](const DataChange& change) {
        heard << "first " + change.entityType();
        // Subscribes once. Without this guard each delivery would add another "group" record and
        // the stream would not run dry.
        if (!late.isActive()) {
            late = stream.listen([&](const DataChange& later) { heard << "late " + later.entityType(); });
            stream.add(changeOf("group"));
        }
    });
    stream.add(changeOf("room"));
    // Already queued when the late listener arrives during "room", so that listener misses it.
    // "group" is added after the subscription and is heard by both.
    stream.add(changeOf("course"));
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, QStringList({"first room", "first course", "first group", "late group"}));
}

TEST(ChangeStreamTest, ASubscriptionMayOutliveItsStream)
{
    ChangeStream::Subscription kept;
    {
        ChangeStream stream;
        kept = stream.listen([](const DataChange&) {});
        EXPECT_TRUE(kept.isActive());
        stream.close();
        EXPECT_FALSE(kept.isActive());
        // Listening on a closed stream gives an inactive subscription and does not throw.
        EXPECT_FALSE(stream.listen([](const DataChange&) {}).isActive());
    }
    {
        ChangeStream stream;
        kept = stream.listen([](const DataChange&) {});
    }
    EXPECT_FALSE(kept.isActive());
    // The stream no longer exists here, so cancelling has to work without reaching into it.
    kept.cancel();
}

}  // namespace
}  // namespace kt
