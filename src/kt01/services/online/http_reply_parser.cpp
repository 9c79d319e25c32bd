/*
 * Parses a reply incrementally as a state machine, whatever pieces the bytes arrive in. feed()
 * appends to m_pending and calls step() until it needs more bytes, completes or fails; each step
 * consumes one line or a run of body bytes and may move m_stage on. The blank line after the
 * headers leads to beginBody(), which decides how the body ends. A failure is final: it empties
 * m_pending, and later calls to feed() and close() do nothing.
 */
#include "kt01/services/online/http_reply_parser.h"

#include <algorithm>

namespace kt {

namespace {

// A chunk-size line is a hexadecimal number with optional extensions: a few dozen bytes.
constexpr qsizetype kMaxChunkLineBytes = 1024;

bool isBodylessStatus(int status)
{
    return status == 204 || status == 304;
}

// Accepts digits only, so a sign, a blank or a list such as "5, 5" is refused. At most 18 digits
// keep the value below 10^18, which fits in qint64.
std::optional<qint64> decimalLength(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > 18
        || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return text.toLongLong();
}

// Drops any extension after the semicolon: "1A;name=x" gives 26. At most 15 hexadecimal digits
// keep the value below 2^60, so adding it to the body size in stepChunkSize() cannot overflow.
std::optional<qint64> chunkLength(QByteArray line)
{
    const qsizetype extension = line.indexOf(';');
    const QByteArray digits = (extension < 0 ? line : line.left(extension)).trimmed();
    if (digits.isEmpty() || digits.size() > 15 || !std::all_of(digits.begin(), digits.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        }))
        return std::nullopt;
    return digits.toLongLong(nullptr, 16);
}

// Only the last coding tells where the body ends: "gzip, chunked" is read in chunks, "chunked,
// gzip" up to the close. split() gives at least one item even for an empty value, so last() has
// something to return.
bool endsWithChunked(const QByteArray& transferEncoding)
{
    const QList<QByteArray> codings = transferEncoding.split(',');
    return codings.last().trimmed().compare("chunked", Qt::CaseInsensitive) == 0;
}

}  // namespace

HttpReplyParser::HttpReplyParser(Limits limits, bool headRequest)
    : m_limits(limits)
    , m_headRequest(headRequest)
{
}

std::optional<QByteArray> HttpReplyParser::header(QByteArrayView name) const
{
    for (const auto& [key, value] : m_headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

void HttpReplyParser::feed(QByteArrayView bytes)
{
    if (isComplete() || hasFailed())
        return;
    m_pending.append(bytes);
    while (!hasFailed() && !isComplete() && step()) { }
}

// Looks only at the stage, so all received bytes must have been fed before.
void HttpReplyParser::close()
{
    if (isComplete() || hasFailed())
        return;
    if (m_stage == Stage::bodyToClose)
        m_stage = Stage::complete;
    else
        fail(Failure::incomplete, QStringLiteral("The connection closed before the reply was complete"));
}

void HttpReplyParser::fail(Failure failure, const QString& text)
{
    m_failure = failure;
    m_error = text;
    m_pending.clear();
}

// One line of the status and header part, counted against the header cap; none until a whole
// line has arrived.
std::optional<QByteArray> HttpReplyParser::takeHeaderLine()
{
    const qsizetype end = m_pending.indexOf('\n');
    // An unfinished line counts towards the cap too, but is not added to m_headerBytes, or it
    // would be counted again on the next call. With a cap of 65536, 65000 bytes used and 600
    // waiting without a line end, the parser fails at once.
    const qint64 used = m_headerBytes + (end < 0 ? m_pending.size() : end + 1);
    if (used > m_limits.maxHeaderBytes) {
        fail(Failure::headersTooLarge,
            QStringLiteral("The reply's headers are larger than %1 bytes").arg(m_limits.maxHeaderBytes));
        return std::nullopt;
    }
    if (end < 0)
        return std::nullopt;
    m_headerBytes = used;
    QByteArray line = m_pending.left(end);
    m_pending.remove(0, end + 1);
    // The carriage return is optional, so lines ending in a bare line feed are accepted as well.
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// Chunk lines have a limit of their own per line and do not count against the header cap, as a
// long body may need a great many of them.
std::optional<QByteArray> HttpReplyParser::takeChunkLine()
{
    const qsizetype end = m_pending.indexOf('\n');
    if ((end < 0 ? m_pending.size() : end) > kMaxChunkLineBytes) {
        fail(Failure::malformed, QStringLiteral("Malformed reply: a chunk line is too long"));
        return std::nullopt;
    }
    if (end < 0)
        return std::nullopt;
    QByteArray line = m_pending.left(end);
    m_pending.remove(0, end + 1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

bool HttpReplyParser::readStatusLine(const QByteArray& line)
{
    // "HTTP/1.1 200 OK": the version, a three-digit status and an optional reason.
    const bool shaped = line.size() >= 12 && line.startsWith("HTTP/1.") && line[7] >= '0' && line[7] <= '9'
        && line[8] == ' ' && (line.size() == 12 || line[12] == ' ');
    // Bytes 9 to 11 hold the status. "HTTP/1.1 200" without a reason passes, while "HTTP/1.1 2000"
    // fails because byte 12 is not a blank. The size check comes first in the condition and guards
    // the indexing.
    const std::optional<qint64> status = shaped ? decimalLength(QByteArrayView(line).sliced(9, 3)) : std::nullopt;
    if (!status || *status < 100 || *status > 599) {
        fail(Failure::malformed, QStringLiteral("Malformed reply: the status line is not HTTP/1.x"));
        return false;
    }
    m_status = int(*status);
    m_stage = Stage::headers;
    return true;
}

bool HttpReplyParser::readHeaderLine(const QByteArray& line)
{
    if (line.startsWith(' ') || line.startsWith('\t')) {
        // An obsolete folded line continues the previous header.
        if (m_headers.isEmpty()) {
            fail(Failure::malformed, QStringLiteral("Malformed reply: a header line begins with a blank"));
            return false;
        }
        // "X: a" followed by a line " b" becomes the value "a b".
        m_headers.last().second += ' ' + line.trimmed();
        return true;
    }
    // The first colon divides the line, so a value may hold further colons. A blank before the
    // colon, as in "Name : v", makes the line malformed.
    const qsizetype colon = line.indexOf(':');
    const QByteArray name = colon > 0 ? line.left(colon) : QByteArray();
    if (name.isEmpty() || name.contains(' ') || name.contains('\t')) {
        fail(Failure::malformed, QStringLiteral("Malformed reply: a header line has no name"));
        return false;
    }
    m_headers.emplaceBack(name, line.mid(colon + 1).trimmed());
    return true;
}

// The order of the checks matters. A reply to HEAD may state a length for content that never
// comes, so it completes before any header is read, and Transfer-Encoding takes precedence over
// Content-Length.
void HttpReplyParser::beginBody()
{
    if (m_headRequest || isBodylessStatus(m_status)) {
        m_stage = Stage::complete;
        return;
    }
    if (const std::optional<QByteArray> coding = header("Transfer-Encoding")) {
        m_stage = endsWithChunked(*coding) ? Stage::chunkSize : Stage::bodyToClose;
        return;
    }
    std::optional<qint64> length;
    for (const auto& [key, value] : m_headers) {
        if (key.compare("Content-Length", Qt::CaseInsensitive) != 0)
            continue;
        const std::optional<qint64> stated = decimalLength(value);
        // Repeated lengths are accepted if they agree: 5 and 5 pass, 5 and 6 fail.
        if (!stated || (length && *length != *stated)) {
            fail(Failure::malformed, QStringLiteral("Malformed reply: its Content-Length is not one number"));
            return;
        }
        length = stated;
    }
    if (!length) {
        m_stage = Stage::bodyToClose;
        return;
    }
    // Refuses an oversized reply by its stated length, before any of the body is stored.
    if (*length > m_limits.maxBodyBytes) {
        fail(Failure::bodyTooLarge, QStringLiteral("The reply is larger than %1 bytes").arg(m_limits.maxBodyBytes));
        return;
    }
    m_remaining = *length;
    m_stage = m_remaining == 0 ? Stage::complete : Stage::body;
}

// Moves up to `wanted` waiting bytes into the body; gives how many it moved.
qint64 HttpReplyParser::takeBodyBytes(qint64 wanted)
{
    const qint64 count = std::min<qint64>(wanted, m_pending.size());
    // Checked before appending, so m_body never exceeds the cap. For a body that runs to the close
    // this is the only size check.
    if (m_body.size() + count > m_limits.maxBodyBytes) {
        fail(Failure::bodyTooLarge, QStringLiteral("The reply is larger than %1 bytes").arg(m_limits.maxBodyBytes));
        return 0;
    }
    m_body.append(QByteArrayView(m_pending).first(count));
    m_pending.remove(0, count);
    return count;
}

bool HttpReplyParser::stepHeaders()
{
    const std::optional<QByteArray> line = takeHeaderLine();
    if (!line)
        return false;
    if (!line->isEmpty())
        return readHeaderLine(*line);
    // Must come before the test for interim replies, which would otherwise treat 101 as one and
    // wait for a further status line.
    if (m_status == 101) {
        fail(Failure::malformed, QStringLiteral("Malformed reply: the server switched protocols"));
        return false;
    }
    if (m_status < 200) {
        // An interim reply (100 Continue and the like): the real one follows.
        m_headers.clear();
        m_stage = Stage::statusLine;
        return true;
    }
    beginBody();
    return true;
}

// Reads the size that opens a chunk. A body of "4", "Wiki", "0" and an empty line goes from
// chunkSize to chunkData, chunkEnd, chunkSize again, trailers and complete.
bool HttpReplyParser::stepChunkSize()
{
    const std::optional<QByteArray> line = takeChunkLine();
    if (!line)
        return false;
    const std::optional<qint64> length = chunkLength(*line);
    if (!length) {
        fail(Failure::malformed, QStringLiteral("Malformed reply: a chunk size is not a hexadecimal number"));
        return false;
    }
    if (m_body.size() + *length > m_limits.maxBodyBytes) {
        fail(Failure::bodyTooLarge, QStringLiteral("The reply is larger than %1 bytes").arg(m_limits.maxBodyBytes));
        return false;
    }
    m_remaining = *length;
    m_stage = m_remaining == 0 ? Stage::trailers : Stage::chunkData;
    return true;
}

// Expects the bare line end behind the data. With a stated size of 3 and the data "Wiki", the
// leftover "i" is found here and the reply fails.
bool HttpReplyParser::stepChunkEnd()
{
    const std::optional<QByteArray> line = takeChunkLine();
    if (!line)
        return false;
    if (!line->isEmpty()) {
        fail(Failure::malformed, QStringLiteral("Malformed reply: a chunk is longer than its size"));
        return false;
    }
    m_stage = Stage::chunkSize;
    return true;
}

// Advances by one piece (a line, a run of body bytes); false when more bytes are needed.
bool HttpReplyParser::step()
{
    switch (m_stage) {
    case Stage::statusLine: {
        const std::optional<QByteArray> line = takeHeaderLine();
        return line && readStatusLine(*line);
    }
    case Stage::headers:
        return stepHeaders();
    case Stage::body:
    case Stage::chunkData: {
        // With 1000 bytes due and 300 waiting, this moves 300, leaves 700 and returns true; the
        // next step moves nothing and returns false, which ends the loop in feed().
        const qint64 moved = takeBodyBytes(m_remaining);
        m_remaining -= moved;
        if (m_remaining == 0)
            m_stage = m_stage == Stage::body ? Stage::complete : Stage::chunkEnd;
        return moved > 0;
    }
    case Stage::bodyToClose:
        // Takes everything that waits and asks for more; only close() can complete this stage.
        takeBodyBytes(m_pending.size());
        return false;
    case Stage::chunkSize:
        return stepChunkSize();
    case Stage::chunkEnd:
        return stepChunkEnd();
    case Stage::trailers: {
        // Trailer lines count against the header cap and are not kept.
        const std::optional<QByteArray> line = takeHeaderLine();
        if (line && line->isEmpty())
            m_stage = Stage::complete;
        return line.has_value();
    }
    case Stage::complete:
        return false;
    }
    return false;
}

}  // namespace kt
