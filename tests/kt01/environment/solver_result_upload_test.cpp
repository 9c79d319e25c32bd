// The payload of a solver result upload and its exercise id.
#include "kt01/environment/solver_result_upload.h"

#include <gtest/gtest.h>

#include "kt01/objects/school.h"
#include "kt01/utils/clock.h"
#include "solver_document.h"

namespace kt {
namespace {

// Checks how a solver result upload is built and sent. The id and timestamp tests call pure
// conversions on fixed instants, the payload test compares the Json with an opened document, and
// the last two run start() with a recording uploader and with none. Lectures are added before
// open(), which moves the school into the document; model still points at it afterwards. The
// shared instant has 123 ms and 456 µs, so millisecond and microsecond results can be told apart.
class SolverResultUploadTest : public test::SolverDocumentTest {
protected:
    // 2023-11-14T22:13:20.000000Z plus 123456 µs.
    const Timestamp now = Timestamp::fromMicroseconds(1'700'000'000'123'456);
};

TEST_F(SolverResultUploadTest, ExerciseIdIsMillisecondsAndAnMd5Prefix)
{
    // MD5("Test School_1700000000000000") begins e5261a49fb269265.
    EXPECT_EQ(SolverResultUpload::exerciseId(
                  QStringLiteral("Test School"), Timestamp::fromMicroseconds(1'700'000'000'000'000)),
        QStringLiteral("1700000000000_e5261a49fb269265"));
    const QString id = SolverResultUpload::exerciseId(QStringLiteral("Test School"), now);
    EXPECT_TRUE(id.startsWith(QStringLiteral("1700000000123_")));
    // Thirteen digits of milliseconds and the underscore make 14, followed by 16 hex digits of the
    // hash.
    EXPECT_EQ(id.size(), 14 + 16);
    // Both ids share the instant, so only the hashed name can make them differ.
    EXPECT_NE(id, SolverResultUpload::exerciseId(QStringLiteral("Other School"), now));
}

TEST_F(SolverResultUploadTest, TimestampIsUtcWithMicroseconds)
{
    EXPECT_EQ(SolverResultUpload::utcIso(now), QStringLiteral("2023-11-14T22:13:20.123456Z"));
    // One microsecond before the epoch must borrow a whole second: -1 µs is second -1 plus 999999
    // µs. Rounding toward zero would land in 1970.
    EXPECT_EQ(
        SolverResultUpload::utcIso(Timestamp::fromMicroseconds(-1)), QStringLiteral("1969-12-31T23:59:59.999999Z"));
}

TEST_F(SolverResultUploadTest, PayloadHoldsTheDocumentTheScheduleAndTheFigures)
{
    GroupLecture* maths = addGroupLecture(QStringLiteral("Maths"), 1);
    open();
    solver::Schedule schedule;
    schedule.assign(QString::number(maths->sessions()[0]->id), solver::TimeSlot(0, 480, 60), std::nullopt);

    const Json payload = SolverResultUpload::payload(*document, schedule, 1, 3, QStringLiteral("ex-1"), now);
    std::vector<std::string> keys;
    for (const auto& [key, value] : payload.items())
        keys.push_back(key);
    // The order counts too: sorted keys would put exerciseId first.
    EXPECT_EQ(keys,
        (std::vector<std::string>{
            "schoolId", "schoolObjectId", "exerciseId", "timestamp", "school", "schedule", "stats"}));
    EXPECT_EQ(payload["schoolId"], "Test School");
    EXPECT_EQ(payload["schoolObjectId"], model->id);
    EXPECT_EQ(payload["exerciseId"], "ex-1");
    EXPECT_EQ(payload["timestamp"], "2023-11-14T22:13:20.123456Z");
    EXPECT_EQ(payload["school"], document->exportToJson());
    EXPECT_EQ(payload["schedule"], schedule.toJson());
    // These are the 1 and 3 passed in above, not counts taken from the document.
    EXPECT_EQ(payload["stats"]["sessionsPlaced"], 1);
    EXPECT_EQ(payload["stats"]["totalSessions"], 3);
}

TEST_F(SolverResultUploadTest, UploadTakesTheClocksTimeAndKeepsTheTokenOutOfTheLog)
{
    addGroupLecture(QStringLiteral("Maths"), 1);
    open();
    test::RecordingUploader uploader;
    document->solverServices().uploader = &uploader;
    ManualClock clock(now);
    const ScopedClock installed(clock);

    SolverResultUpload::start(*document, QStringLiteral("secret.token.value"), solver::Schedule(), 0, 1);

    // Nothing waits for start() here, so the call must have reached the uploader by the time it
    // returns.
    ASSERT_EQ(uploader.calls.size(), 1u);
    EXPECT_EQ(uploader.calls[0].exerciseId, SolverResultUpload::exerciseId(QStringLiteral("Test School"), now));
    EXPECT_EQ(uploader.calls[0].payload["timestamp"], "2023-11-14T22:13:20.123456Z");
    // Looking for the token's first segment also catches a log line that shows only its beginning.
    EXPECT_FALSE(console.lines().join('\n').contains(QStringLiteral("secret")));
    EXPECT_TRUE(console.contains(QStringLiteral("[SOLVER-UPLOAD] Starting upload (school=Test School, exercise=")));
}

TEST_F(SolverResultUploadTest, WithoutAnUploaderNothingIsSent)
{
    open();
    SolverResultUpload::start(*document, QStringLiteral("a.b.c"), solver::Schedule(), 0, 0);
    EXPECT_TRUE(console.contains(QStringLiteral("[SOLVER-UPLOAD] Skipped — no upload service configured")));
}

}  // namespace
}  // namespace kt
