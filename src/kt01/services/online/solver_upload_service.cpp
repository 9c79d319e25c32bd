/*
 * Runs an upload as a chain of coroutines: uploadSolverResult gathers the arguments, upload checks
 * the host name, encodes, zips and checks the token, and post sends with retries. A step that
 * fails ends the chain with a failed result, and whatever is still thrown is turned into one by
 * uploadSolverResult. The later stages are static and receive the setup through a shared pointer,
 * so they do not touch the service object. The zip helpers in the unnamed namespace work in memory
 * and report failures as exceptions.
 */
#include "kt01/services/online/solver_upload_service.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotimer.h>
#include <zip.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/services/auth/token_claims.h"
#include "kt01/services/online/http_client.h"
#include "kt01/utils/clock.h"
#include "kt01/utils/console.h"
#include "kt01/utils/detached_task.h"

namespace kt {

// Owns the arguments of one upload while its coroutines run. The payload is emptied once it has
// been encoded; the other fields are needed until post ends.
struct SolverUploadService::Request {
    QString exerciseId;
    Json payload;
    QString token;
    QString schoolName;
};

namespace {

void log(const QString& text)
{
    Console::print(QStringLiteral("[SOLVER-UPLOAD] ") + text);
}

// Logs the reason and answers it as the failure.
SolverUploadResult logAndFail(const QString& reason)
{
    log(reason);
    return SolverUploadResult::fail(reason);
}

// Archive size as a percentage of the JSON size with one decimal: 250 of 1000 bytes gives "25.0".
// An empty JSON text gives "0.0" instead of a division by zero.
QString ratioText(qsizetype zipSize, qsizetype jsonSize)
{
    const double ratio = jsonSize > 0 ? double(zipSize) / double(jsonSize) * 100.0 : 0.0;
    return QString::number(ratio, 'f', 1);
}

// The "id" of a JSON object reply as text; none for any other body.
std::optional<QString> replyId(const QByteArray& body)
{
    try {
        const Json reply = json::parse(body);
        const Json* id = json::member(reply, "id");
        if (id && id->is_string())
            return fromUtf8(id->get<std::string>());
        // An integer id such as 42 is returned as the text "42"; a fraction or another kind of
        // value counts as no id.
        if (id && id->is_number_integer())
            return fromUtf8(id->dump());
    } catch (const FormatException& error) {
        // Not JSON: the result is stored but names no id.
        log(QStringLiteral("the reply names no id: ") + error.message());
    }
    return std::nullopt;
}

// The reply body for the console, cut short when the service sends a long page.
QString loggedBody(const QByteArray& body)
{
    const QString text = QString::fromUtf8(body);
    if (text.size() <= SolverUploadService::kMaxLoggedBodyLength)
        return text;
    return text.left(SolverUploadService::kMaxLoggedBodyLength) + QStringLiteral("…");
}

// The reason is copied into the exception's text, so a caller up the stack may free the libzip
// object it came from while handling the error.
[[noreturn]] void raiseZipError(const QString& step, const char* reason)
{
    throw std::runtime_error((step + QStringLiteral(": ") + QString::fromUtf8(reason)).toStdString());
}

// The whole content of a libzip source that holds a written archive.
QByteArray readSource(zip_source_t* source)
{
    if (zip_source_open(source) < 0)
        raiseZipError(QStringLiteral("cannot read the archive"), zip_error_strerror(zip_source_error(source)));
    QByteArray bytes;
    if (zip_source_seek(source, 0, SEEK_END) == 0) {
        const zip_int64_t size = zip_source_tell(source);
        if (size >= 0 && zip_source_seek(source, 0, SEEK_SET) == 0) {
            bytes.resize(qsizetype(size));
            // A short or failed read empties the buffer, which marks the failure for the check
            // below.
            if (zip_source_read(source, bytes.data(), zip_uint64_t(size)) != size)
                bytes.clear();
        }
    }
    // An archive with an entry is never empty, so an empty buffer means that a step above failed.
    const bool complete = !bytes.isEmpty();
    // Copied before the source is closed, since the text belongs to the source's error state.
    const QString reason = QString::fromUtf8(zip_error_strerror(zip_source_error(source)));
    zip_source_close(source);
    if (!complete)
        raiseZipError(QStringLiteral("cannot read the archive"), reason.toUtf8().constData());
    return bytes;
}

// Adds `json` as the archive's one entry and writes the archive into its source.
void writeEntry(zip_t* archive, const QByteArray& json)
{
    // The entry reads the bytes in place; they live until the archive is closed.
    zip_source_t* entry = zip_source_buffer(archive, json.constData(), zip_uint64_t(json.size()), 0);
    if (!entry)
        raiseZipError(QStringLiteral("cannot add the entry"), zip_strerror(archive));
    const zip_int64_t index = zip_file_add(archive, SolverUploadService::kEntryName, entry, ZIP_FL_ENC_UTF_8);
    // libzip takes over the entry source only when adding succeeds, so after a failure it still
    // has to be freed here.
    if (index < 0) {
        zip_source_free(entry);
        raiseZipError(QStringLiteral("cannot add the entry"), zip_strerror(archive));
    }
    if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) < 0)
        raiseZipError(QStringLiteral("cannot compress the entry"), zip_strerror(archive));
    // zip_close frees the archive only when it succeeds; after a failure the handle stays valid
    // and zipArchive discards it.
    if (zip_close(archive) < 0)
        raiseZipError(QStringLiteral("cannot write the archive"), zip_strerror(archive));
}

}  // namespace

SolverUploadService::SolverUploadService(ServiceEndpoint endpoint, Resolver resolver, Wait wait)
    : m_setup(std::make_shared<const Setup>(Setup{std::move(endpoint), std::move(resolver), std::move(wait)}))
{
}

QCoro::Task<SolverUploadResult> SolverUploadService::uploadSolverResult(
    QString exerciseId, Json payload, QString token, QString schoolName)
{
    // Taken before the first suspension; nothing after this line uses the service object.
    const std::shared_ptr<const Setup> setup = m_setup;
    Request request{std::move(exerciseId), std::move(payload), std::move(token), std::move(schoolName)};
    try {
        co_return co_await upload(setup, std::move(request));
    } catch (...) {
        // C++ errors carry no stack trace; the error's text is all there is to log.
        const QString error = describeError(std::current_exception());
        log(QStringLiteral("Unexpected pipeline error: ") + error);
        co_return SolverUploadResult::fail(QStringLiteral("Pipeline error: ") + error);
    }
}

QCoro::Task<bool> SolverUploadService::checkConnectivity() const
{
    return checkConnectivity(m_setup);
}

QCoro::Task<bool> SolverUploadService::checkConnectivity(std::shared_ptr<const Setup> setup)
{
    const QString host = QUrl(setup->endpoint.apiBaseUrl).host();
    if (host.isEmpty() || !setup->resolver)
        co_return false;
    try {
        const QList<QHostAddress> addresses = co_await setup->resolver(host);
        for (const QHostAddress& address : addresses) {
            if (!address.isNull())
                co_return true;
        }
    } catch (const std::exception& error) {
        // A failed look-up is the same as no address.
        log(QStringLiteral("look-up failed: ") + errorText(error));
    }
    co_return false;
}

std::optional<QString> SolverUploadService::validateJwt(const QString& token)
{
    // A token is three parts joined by dots, so "a.b" or an empty text is refused here before any
    // decoding.
    if (token.split(u'.').size() != 3)
        return QStringLiteral("JWT absent or malformed");
    QString error;
    const std::optional<Json> claims = decodeTokenClaims(token, &error);
    if (!claims)
        return QStringLiteral("JWT validation error: ") + error;
    const Json* exp = json::member(*claims, "exp");
    if (!exp)
        return QStringLiteral("JWT has no exp claim");
    const std::optional<qint64> seconds = expiryClaim(*claims);
    if (!seconds)
        return QStringLiteral("JWT validation error: the exp claim is not an integer");
    // Claims beyond the range of a timestamp lie far in the future or the past.
    constexpr qint64 kMaxSeconds = std::numeric_limits<qint64>::max() / 1'000'000;
    // The limit is 9223372036854 seconds. A claim above it counts as unexpired, as it could not be
    // turned into microseconds without overflow.
    if (*seconds > kMaxSeconds)
        return std::nullopt;
    // A claim below the negative limit is raised to it, so the product stays in range and the
    // token still counts as expired.
    const Timestamp expiry = Timestamp::fromMicroseconds(std::max(*seconds, -kMaxSeconds) * 1'000'000);
    // An expiry equal to the current time still passes.
    if (expiry < Clock::current().now())
        return QStringLiteral("JWT expired at ") + expiry.toIso();
    return std::nullopt;
}

// The shift is held between 0 and 2, so an attempt below 1 waits 1000 ms and one above 3 waits
// 4000 ms.
std::chrono::milliseconds SolverUploadService::retryDelay(int attempt)
{
    // 1 s before attempt 1, doubling after each failed retry.
    return std::chrono::milliseconds(1000LL << std::clamp(attempt - 1, 0, kAttempts - 2));
}

QByteArray SolverUploadService::zipArchive(const QByteArray& json)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!memory) {
        const QString reason = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        raiseZipError(QStringLiteral("cannot create the archive"), reason.toUtf8().constData());
    }
    // ZIP_TRUNCATE makes libzip start a new archive instead of looking for an existing one in the
    // empty buffer.
    zip_t* archive = zip_open_from_source(memory, ZIP_TRUNCATE, &error);
    if (!archive) {
        const QString reason = QString::fromUtf8(zip_error_strerror(&error));
        // A failed open leaves the source with the caller, so it is freed here.
        zip_source_free(memory);
        zip_error_fini(&error);
        raiseZipError(QStringLiteral("cannot create the archive"), reason.toUtf8().constData());
    }
    zip_error_fini(&error);
    // The archive releases the source when it is closed; the archive's bytes are read after.
    zip_source_keep(memory);
    try {
        writeEntry(archive, json);
    } catch (...) {
        // Drops the unfinished archive along with its hold on the source; the extra hold taken
        // above is then released separately.
        zip_discard(archive);
        zip_source_free(memory);
        throw;
    }
    try {
        QByteArray bytes = readSource(memory);
        zip_source_free(memory);
        return bytes;
    } catch (...) {
        zip_source_free(memory);
        throw;
    }
}

SolverUploadService::Wait SolverUploadService::timerWait()
{
    // The lambda captures nothing, so its coroutine does not depend on the function object; the
    // delay is a parameter kept in the coroutine's frame.
    return [](std::chrono::milliseconds delay) -> QCoro::Task<> { co_await QCoro::sleepFor(delay); };
}

QCoro::Task<SolverUploadResult> SolverUploadService::upload(std::shared_ptr<const Setup> setup, Request request)
{
    // Tested first, so an offline machine skips the encoding and packing.
    if (!co_await checkConnectivity(setup)) {
        log(QStringLiteral("Skipping upload — no connectivity (school=%1, exercise=%2)")
                .arg(request.schoolName, request.exerciseId));
        co_return SolverUploadResult::fail(QStringLiteral("No connectivity"));
    }

    QByteArray json;
    try {
        // Compact output without indentation. Invalid UTF-8 is replaced by the Unicode replacement
        // character instead of raising.
        json = QByteArray::fromStdString(request.payload.dump(-1, ' ', false, Json::error_handler_t::replace));
    } catch (const std::exception& error) {
        co_return logAndFail(QStringLiteral("JSON encoding failed: ") + QString::fromUtf8(error.what()));
    }
    // The payload is no longer needed; its memory goes before the network waits.
    request.payload = Json();
    log(QStringLiteral("JSON encoded: %1 bytes").arg(json.size()));

    QByteArray archive;
    try {
        archive = zipArchive(json);
    } catch (const std::exception& error) {
        co_return logAndFail(QStringLiteral("Compression failed: ") + QString::fromUtf8(error.what()));
    }
    log(QStringLiteral("ZIP created: %1 bytes (ratio: %2%)")
            .arg(archive.size())
            .arg(ratioText(archive.size(), json.size())));
    json.clear();

    if (const std::optional<QString> error = validateJwt(request.token))
        co_return logAndFail(*error);

    // Awaited rather than handed on: post takes the request and the archive by reference, and both
    // live in this coroutine's frame until it ends.
    co_return co_await post(setup, request, archive);
}

QCoro::Task<SolverUploadResult> SolverUploadService::post(
    std::shared_ptr<const Setup> setup, const Request& request, const QByteArray& archive)
{
    const QString address = setup->endpoint.solverAdminBaseUrl() + QString::fromLatin1(kResultsPath);
    const QUrl url(address, QUrl::StrictMode);
    // This exception passes through upload and comes out of uploadSolverResult as a "Pipeline
    // error" result.
    if (!url.isValid())
        throw std::runtime_error("invalid service address");
    log(QStringLiteral("POSTing to %1 (%2 bytes)").arg(address, QString::number(archive.size())));

    // A private copy, as the shared setup is const; only the time-out is changed and the deadline
    // stays the endpoint's.
    ServiceEndpoint endpoint = setup->endpoint;
    endpoint.timeout = kRequestTimeout;
    const HttpClient client = endpoint.createClient();
    const HttpRequest outgoing{"POST", url,
        {{"Content-Type", "application/octet-stream"}, {"Authorization", "Bearer " + request.token.toUtf8()}}, archive};

    // Attempt 0 goes out at once; attempts 1 to 3 wait 1, 2 and 4 seconds, so a full run of
    // failures waits 7 seconds besides the requests.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0) {
            const std::chrono::milliseconds delay = retryDelay(attempt);
            log(QStringLiteral("Retry %1/%2 after %3s").arg(attempt).arg(kAttempts - 1).arg(delay.count() / 1000));
            co_await setup->wait(delay);
        }
        HttpOutcome outcome;
        try {
            outcome = co_await client.send(outgoing);
        } catch (const std::exception& error) {
            // An exception from send becomes one more failed attempt and so is retried.
            outcome.kind = HttpOutcome::Kind::OtherFailure;
            outcome.errorText = QString::fromUtf8(error.what());
        }
        switch (outcome.kind) {
        case HttpOutcome::Kind::Reply:
            if (outcome.statusCode >= 200 && outcome.statusCode <= 299) {
                // A 2xx reply is a success even without a readable id; the id is then empty.
                const QString id = replyId(outcome.body).value_or(QString());
                log(QStringLiteral("Upload succeeded (id=%1, school=%2, exercise=%3)")
                        .arg(id, request.schoolName, request.exerciseId));
                co_return SolverUploadResult::ok(id);
            }
            log(QStringLiteral("HTTP %1: %2").arg(outcome.statusCode).arg(loggedBody(outcome.body)));
            // A rejected token stays rejected: trying again only repeats the refusal.
            if (outcome.statusCode == 401 || outcome.statusCode == 403)
                co_return SolverUploadResult::fail(QStringLiteral("Auth error (%1)").arg(outcome.statusCode));
            // Leaves only the switch, so other statuses such as 404 or 500 go on to the next
            // attempt.
            break;
        case HttpOutcome::Kind::NetworkFailure:
        case HttpOutcome::Kind::ServerStoppedAnswering:
            log(QStringLiteral("SocketException on attempt %1: %2").arg(attempt).arg(outcome.errorText));
            break;
        case HttpOutcome::Kind::ProtocolFailure:
            log(QStringLiteral("HttpException on attempt %1: %2").arg(attempt).arg(outcome.errorText));
            break;
        case HttpOutcome::Kind::TlsFailure:
        case HttpOutcome::Kind::OtherFailure:
            log(QStringLiteral("Unexpected error on attempt %1: %2").arg(attempt).arg(outcome.errorText));
            break;
        }
    }
    co_return SolverUploadResult::fail(QStringLiteral("Upload failed after %1 attempts").arg(kAttempts));
}

}  // namespace kt
