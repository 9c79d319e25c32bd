/*
 * Checks how a document window follows its document: it registers itself, hears changes through
 * the document's stream, keeps a selection, and subscribes again after stream errors. Stream
 * events are delivered by the event loop, so tests send first, call processEvents and then look at
 * the counter that the window's listener raises. Retry delays run on a manual clock instead, which
 * lets a test step through them to the millisecond. The last test checks the stream itself,
 * without a window.
 */
#include "kt01/workspace/document_window.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "kt01/environment/data_environment.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/school.h"
#include "support/console_capture.h"

namespace kt {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The document is built in memory with a school of its own; the path serves as its name and no
// file is written here.
std::unique_ptr<DataEnvironment> makeDocument(const QString& path)
{
    return std::make_unique<DataEnvironment>(path, std::make_unique<School>(QStringLiteral("Test School")));
}

class DocumentWindowTest : public ::testing::Test {
protected:
    DocumentWindowTest()
    {
        // Runs after the members are built, so notifications count from a finished window and the
        // counter already has its start value.
        window.addListener([this] { ++notified; });
    }

    // Sends a stream error and delivers it.
    void streamError(const QString& error = QStringLiteral("boom"))
    {
        // Adding the error only queues it. The window reacts during processEvents, so without that
        // call its retry count would not move.
        window.dataEnvironment().changeStream().addError(error);
        QCoreApplication::processEvents();
    }

    // Declared first so that it already records when the window is built; one test looks for the
    // message written at that moment.
    test::ConsoleCapture console;
    ManualClock clock;
    ScopedClock useClock{clock};
    std::unique_ptr<DataEnvironment> document = makeDocument("/docs/a.ktt");
    // Refers to the document declared just above, which must exist before the window and outlive
    // it.
    DocumentWindow window{Json{{"tab", 1}}, *document, WindowType::document};
    int notified = 0;
    Professor professor1;
    Professor professor2;
    School* school = &document->school();
};

TEST_F(DocumentWindowTest, RegistersAndHearsChanges)
{
    EXPECT_TRUE(document->registeredWindowIds().contains(window.id()));
    EXPECT_TRUE(console.contains(QStringLiteral("DocumentWindow %1 created and subscribed to a.ktt").arg(window.id())));
    document->broadcastChange(DataChange(ChangeType::updated, "course"));
    // Still zero, because the broadcast waits for the event loop. A listener called directly would
    // already show here.
    EXPECT_EQ(notified, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(notified, 1);
    EXPECT_TRUE(console.contains(QStringLiteral("Window %1 received change: updated on course").arg(window.id())));
}

TEST_F(DocumentWindowTest, SelectionActions)
{
    // The steps run in order on one window, each starting from the selection the one before left.
    // Action 1 selects a single entity, 2 adds one and 3 removes one. Each step states the whole
    // selection afterwards and whether listeners are told, which must happen only when something
    // changed.
    struct Step {
        const char* type;
        KTObject* entity;
        int action;
        const char* expectedType;  // nullptr: none
        std::vector<KTObject*> expected;
        bool notifies;
    };
    KTObject* p1 = &professor1;
    KTObject* p2 = &professor2;
    const Step steps[] = {
        {"professor", p1, 1, "professor", {p1}, true},
        {"professor", p1, 1, "professor", {p1}, false},  // same single selection
        {"professor", p2, 2, "professor", {p1, p2}, true},
        {"professor", p2, 2, "professor", {p1, p2}, false},  // already selected
        {"course", school, 2, "course", {school}, true},  // another type replaces
        {"group", p1, 7, "course", {school}, false},  // unknown action
        {"course", p1, 3, "course", {school}, false},  // not selected
        {"course", school, 3, nullptr, {}, true},  // last one removed clears the type
        {"room", nullptr, 1, "room", {}, true},
        {nullptr, p1, 2, "room", {}, false},
    };
    for (const Step& step : steps) {
        // Reset for each step, so the count belongs to that action alone.
        notified = 0;
        // A null pointer has to become an absent type, which is not the same as an empty string.
        const std::optional<QString> type = step.type ? std::optional<QString>(step.type) : std::nullopt;
        window.setSelection(type, step.entity, step.action);
        const std::optional<QString> expectedType =
            step.expectedType ? std::optional<QString>(step.expectedType) : std::nullopt;
        EXPECT_EQ(window.selectedEntityType(), expectedType) << step.type << " " << step.action;
        EXPECT_EQ(window.selectedEntities(), step.expected) << step.type << " " << step.action;
        EXPECT_EQ(notified, step.notifies ? 1 : 0) << step.type << " " << step.action;
    }
    // A list passed along replaces the whole selection, even with action 3, which would otherwise
    // remove.
    window.setSelection("professor", nullptr, 3, {p1, p2});
    EXPECT_EQ(window.selectedEntities(), (std::vector<KTObject*>{p1, p2}));
}

TEST_F(DocumentWindowTest, StreamErrorsRetryAfterGrowingDelaysAndStopAtTheFifth)
{
    // The errors arrive without any time passing, so no retry gets to run between them. The first
    // four plan one after 1, 2, 4 and 8 seconds, and the fifth gives up without planning another.
    for (int i = 0; i < 5; ++i)
        streamError();
    EXPECT_EQ(window.retryCount(), 5);
    EXPECT_TRUE(console.contains(QStringLiteral("Max retries exceeded for window %1").arg(window.id())));
    for (const int delay : {1, 2, 4, 8})
        EXPECT_TRUE(console.contains(QStringLiteral("Retrying stream subscription in %1 seconds...").arg(delay)));
    // Each error replaced the pending retry; the one of the fourth (8 s) still runs.
    EXPECT_EQ(clock.activeTimerCount(), 1);
    // The clock has not moved since the fourth error, so its retry is due at exactly 8 s. One
    // millisecond earlier the count must still be 5.
    clock.advance(seconds(8) - milliseconds(1));
    EXPECT_EQ(window.retryCount(), 5);
    clock.advance(milliseconds(1));
    EXPECT_EQ(window.retryCount(), 0);
    EXPECT_TRUE(window.isSubscribed());
    EXPECT_TRUE(
        console.contains(QStringLiteral("Successfully reconnected window %1 to change stream").arg(window.id())));

    // Errors spaced further apart are retried after 1 s each time.
    for (int i = 0; i < 3; ++i) {
        // Cleared so that the message found below comes from this round and not from an earlier
        // one.
        console.clear();
        streamError();
        EXPECT_TRUE(console.contains("Retrying stream subscription in 1 seconds..."));
        // The reconnection sets the count back to 0, which is why the next error again waits 1 s
        // and not 2.
        clock.advance(seconds(1));
        EXPECT_EQ(window.retryCount(), 0);
    }
    document->broadcastChange(DataChange(ChangeType::updated, "course"));
    notified = 0;
    QCoreApplication::processEvents();
    // Exactly one notification: after several reconnections, no earlier subscription may still be
    // listening beside the new one.
    EXPECT_EQ(notified, 1);
}

TEST_F(DocumentWindowTest, MovingToAnotherDocumentSwitchesRegistrationAndStream)
{
    auto other = makeDocument("/docs/b.ktt");
    window.updateDataEnvironment(*other);
    EXPECT_FALSE(document->registeredWindowIds().contains(window.id()));
    EXPECT_TRUE(other->registeredWindowIds().contains(window.id()));
    // The move itself notifies once, since what the window shows has changed.
    EXPECT_EQ(notified, 1);
    document->broadcastChange(DataChange(ChangeType::updated, "course"));
    QCoreApplication::processEvents();
    // A change in the document left behind must no longer reach the window; the next one, in the
    // new document, must.
    EXPECT_EQ(notified, 1);
    other->broadcastChange(DataChange(ChangeType::updated, "course"));
    QCoreApplication::processEvents();
    EXPECT_EQ(notified, 2);
}

TEST_F(DocumentWindowTest, DisposedWindowsHearNothingAndUnregister)
{
    // Leaves a retry pending, so the test can show that disposing cancels it. A timer still
    // running could subscribe the disposed window again.
    streamError();
    window.disposeWindow();
    EXPECT_FALSE(document->registeredWindowIds().contains(window.id()));
    EXPECT_EQ(clock.activeTimerCount(), 0);
    document->broadcastChange(DataChange(ChangeType::updated, "course"));
    QCoreApplication::processEvents();
    EXPECT_EQ(notified, 0);
}

TEST_F(DocumentWindowTest, RestoreStateTakesWhatItKnows)
{
    // The unknown window type is reported and the old one kept, while the other values are still
    // applied. The whole restoration notifies once, not once for each value.
    window.restoreState(Json{{"windowType", "chart"}, {"configuration", {{"tab", 3}}}, {"viewState", {{"zoom", 2}}},
        {"isActive", true}, {"isVisible", false}});
    EXPECT_TRUE(console.contains("Warning: Could not restore window type \"chart\""));
    EXPECT_EQ(window.windowType(), WindowType::document);
    EXPECT_EQ(window.configuration(), (Json{{"tab", 3}}));
    EXPECT_EQ(window.viewState(), (Json{{"zoom", 2}}));
    EXPECT_TRUE(window.isActive());
    EXPECT_EQ(notified, 1);
    // A number where an object belongs is logged and then thrown on to the caller, unlike the
    // unknown type above.
    EXPECT_THROW(window.restoreState(Json{{"configuration", 5}}), TypeError);
    EXPECT_TRUE(console.contains("Error restoring window state: "));
}

TEST(ChangeStreamErrorTest, ErrorsReachOnlyErrorListenersInOrderWithRecords)
{
    ChangeStream stream;
    QStringList heard;
    auto withErrors = stream.listen([&](const DataChange& change) { heard << "change " + change.entityType(); },
        [&](const QString& error) { heard << "error " + error; });
    // Given no error handler, this listener must simply not hear the error, and its presence must
    // not disturb the other one.
    auto withoutErrors = stream.listen([&](const DataChange&) { heard << "plain"; });
    stream.add(DataChange(ChangeType::updated, "room"));
    stream.addError("lost");
    QCoreApplication::processEvents();
    // Records and errors share one queue: the change reaches both listeners before the error that
    // was added after it.
    EXPECT_EQ(heard, (QStringList{"change room", "plain", "error lost"}));
    // An error does not end the subscription.
    EXPECT_TRUE(withErrors.isActive());
    stream.close();
    EXPECT_THROW(stream.addError("late"), StateError);
}

}  // namespace
}  // namespace kt
