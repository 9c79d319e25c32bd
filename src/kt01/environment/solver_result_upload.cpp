/*
 * Packs a finished schedule, its counts and the exported document into one JSON body and hands it
 * to the uploader service without making the caller wait. The start step checks token and service,
 * then builds the id and the body while the document is at hand; only the sending runs detached,
 * on its own copies. The outcome, a skip or a caught standard exception is only printed to the
 * console, so the caller gets no result back.
 */
#include "kt01/environment/solver_result_upload.h"

#include <exception>

#include <QCryptographicHash>
#include <QDateTime>
#include <QTimeZone>

#include "kt01/environment/data_environment.h"
#include "kt01/environment/solver_result_uploader.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/school.h"
#include "kt01/utils/clock.h"
#include "kt01/utils/console.h"
#include "kt01/utils/detached_task.h"

namespace kt {

// Joins the epoch milliseconds to the first 16 hex digits of an MD5 over name and microseconds:
// 1700000000123456 µs gives the prefix 1700000000123_. Runs within one millisecond still differ
// through the hashed microseconds; the same name at the same microsecond gives the same id.
QString SolverResultUpload::exerciseId(const QString& schoolName, const Timestamp& now)
{
    const qint64 micros = now.microsecondsSinceEpoch();
    const QString seed = schoolName + QStringLiteral("_") + QString::number(micros);
    const QByteArray digest = QCryptographicHash::hash(seed.toUtf8(), QCryptographicHash::Md5).toHex();
    return QString::number(micros / 1000) + QStringLiteral("_") + QString::fromLatin1(digest.left(16));
}

QString SolverResultUpload::utcIso(const Timestamp& time)
{
    constexpr qint64 kMicrosPerSecond = 1'000'000;
    qint64 seconds = time.microsecondsSinceEpoch() / kMicrosPerSecond;
    qint64 micros = time.microsecondsSinceEpoch() % kMicrosPerSecond;
    // Division truncates toward zero, so a time before 1970 leaves a negative remainder. Borrowing
    // a second keeps the fraction in 0 to 999999: -1 µs becomes second -1 with 999999, written
    // 23:59:59.999999.
    if (micros < 0) {
        micros += kMicrosPerSecond;
        --seconds;
    }
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
    return utc.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss."))
        + QStringLiteral("%1Z").arg(micros, 6, 10, QLatin1Char('0'));
}

Json SolverResultUpload::payload(const DataEnvironment& document, const solver::Schedule& schedule, int placed,
    int total, const QString& exerciseId, const Timestamp& now)
{
    const School& school = document.school();
    Json stats = Json::object();
    stats["sessionsPlaced"] = placed;
    stats["totalSessions"] = total;
    Json payload = Json::object();
    payload["schoolId"] = toUtf8(school.name());
    payload["schoolObjectId"] = school.id;
    payload["exerciseId"] = toUtf8(exerciseId);
    payload["timestamp"] = toUtf8(utcIso(now));
    payload["school"] = document.exportToJson();
    payload["schedule"] = schedule.toJson();
    payload["stats"] = std::move(stats);
    return payload;
}

void SolverResultUpload::start(const DataEnvironment& document, const std::optional<QString>& token,
    const solver::Schedule& schedule, int placed, int total)
{
    if (!token || token->isEmpty()) {
        Console::print(QStringLiteral("[SOLVER-UPLOAD] Skipped — no JWT token provided"));
        return;
    }
    SolverResultUploader* uploader = document.solverServices().uploader;
    if (!uploader) {
        Console::print(QStringLiteral("[SOLVER-UPLOAD] Skipped — no upload service configured"));
        return;
    }
    try {
        // Read once, so that the id's prefix and the payload's timestamp name the same moment.
        const Timestamp now = Clock::current().now();
        const QString schoolName = document.school().name();
        const QString id = exerciseId(schoolName, now);
        Json body = payload(document, schedule, placed, total, id, now);
        Console::print(QStringLiteral("[SOLVER-UPLOAD] Starting upload (school=%1, exercise=%2, placed=%3/%4)")
                           .arg(schoolName, id)
                           .arg(placed)
                           .arg(total));
        // The uploader goes along by reference and must outlive the detached send.
        runDetached(send(*uploader, *token, id, std::move(body), schoolName), QStringLiteral("solver result upload"));
    } catch (const std::exception& error) {
        Console::print(QStringLiteral("[SOLVER-UPLOAD] Unexpected error: ") + errorText(error));
    }
}

// Strings and payload are taken by value because the coroutine can still need them after its
// caller has returned.
QCoro::Task<> SolverResultUpload::send(
    SolverResultUploader& uploader, QString token, QString exerciseId, Json payload, QString schoolName)
{
    try {
        QCoro::Task<SolverUploadResult> uploading = uploader.uploadSolverResult(
            std::move(exerciseId), std::move(payload), std::move(token), std::move(schoolName));
        const SolverUploadResult result = co_await std::move(uploading);
        Console::print(QStringLiteral("[SOLVER-UPLOAD] ") + result.toString());
    } catch (const std::exception& error) {
        Console::print(QStringLiteral("[SOLVER-UPLOAD] Unexpected error: ") + errorText(error));
    }
}

}  // namespace kt
