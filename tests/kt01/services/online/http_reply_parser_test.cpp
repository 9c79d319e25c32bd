/*
 * Checks that HttpReplyParser turns raw reply bytes into a status, headers and a body, or into one
 * failure with a text. The parse helper feeds each literal reply whole or in pieces, may then
 * signal the end of the connection, and returns the parser for inspection. The tests go from
 * complete replies through the header and body caps to malformed and cut-off input.
 */
#include "kt01/services/online/http_reply_parser.h"

#include <gtest/gtest.h>

namespace kt {
namespace {

using Failure = HttpReplyParser::Failure;

// Feeds the reply in pieces of `piece` bytes (all at once for 0), then closes when asked.
HttpReplyParser parse(const QByteArray& reply, qsizetype piece = 0, bool closeAfter = false,
    HttpReplyParser::Limits limits = {}, bool head = false)
{
    HttpReplyParser parser(limits, head);
    if (piece == 0) {
        parser.feed(reply);
    } else {
        // The last piece may be shorter: 10 bytes in pieces of 7 go in as 7 and then 3. Without
        // the min, sliced would run past the end of the reply.
        for (qsizetype at = 0; at < reply.size(); at += piece)
            parser.feed(QByteArrayView(reply).sliced(at, std::min(piece, reply.size() - at)));
    }
    // A body with neither a length nor chunks ends only with the connection, so such a reply stays
    // incomplete until close is called.
    if (closeAfter)
        parser.close();
    return parser;
}

TEST(HttpReplyParserTest, CompleteRepliesGiveStatusHeadersAndBody)
{
    // In the chunked case the extension after the semicolon is ignored and sizes are hexadecimal,
    // so 3 and A give 3 + 10 = 13 body bytes. A 204 is complete after its headers, whatever length
    // it states, and an interim 100 is skipped in favour of the reply behind it.
    const struct {
        const char* name;
        QByteArray reply;
        bool closed;
        int status;
        QByteArray body;
    } cases[] = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nX-A: 1\r\n\r\nhello", false, 200, "hello"},
        {"400 with a body", "HTTP/1.1 400 Bad Request\r\nContent-Length: 2\r\n\r\n{}", false, 400, "{}"},
        {"407", "HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 1\r\n\r\nx", false, 407, "x"},
        {"418 without a reason", "HTTP/1.1 418\r\nContent-Length: 3\r\n\r\ntea", false, 418, "tea"},
        {"bare line feeds", "HTTP/1.0 200 OK\nContent-Length: 2\n\nok", false, 200, "ok"},
        {"chunked",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3;x=y\r\nabc\r\nA\r\n0123456789\r\n0\r\n"
            "Trailer: t\r\n\r\n",
            false, 200, "abc0123456789"},
        {"to the close", "HTTP/1.1 500 Oops\r\n\r\nall of it", true, 500, "all of it"},
        {"interim 100 first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 0\r\n\r\n", false,
            201, ""},
        {"no content", "HTTP/1.1 204 No Content\r\nContent-Length: 10\r\n\r\n", false, 204, ""},
        {"folded header", "HTTP/1.1 200 OK\r\nX-A: 1\r\n  2\r\nContent-Length: 0\r\n\r\n", false, 200, ""},
    };
    for (const auto& c : cases) {
        // Single bytes split every line ending and chunk size across calls, so the parser must
        // carry its state from one feed to the next; pieces of 7 cut at changing places.
        for (const qsizetype piece : {qsizetype(0), qsizetype(1), qsizetype(7)}) {
            SCOPED_TRACE(std::string(c.name) + " in pieces of " + std::to_string(piece));
            const HttpReplyParser parser = parse(c.reply, piece, c.closed);
            ASSERT_TRUE(parser.isComplete()) << parser.errorText().toStdString();
            EXPECT_EQ(parser.statusCode(), c.status);
            EXPECT_EQ(parser.body(), c.body);
        }
    }
    // The folded line is joined to the value with one space, and the header is found regardless of
    // case.
    EXPECT_EQ(parse("HTTP/1.1 200 OK\r\nX-A: 1\r\n  2\r\nContent-Length: 0\r\n\r\n").header("x-a"), "1 2");
    EXPECT_TRUE(parse("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n", 0, false, {}, true).isComplete())
        << "the reply to HEAD has no body";
}

TEST(HttpReplyParserTest, HeadersAreCappedWhileTheyArrive)
{
    const HttpReplyParser::Limits limits{1024, 1024};
    QByteArray endless = "HTTP/1.1 200 OK\r\n";
    // Built directly rather than through parse, so that the loop can stop at the first failure.
    HttpReplyParser parser(limits);
    parser.feed(endless);
    // A header stream without end: refused once the cap is passed, without keeping what came.
    for (int i = 0; i < 100 && !parser.hasFailed(); ++i)
        parser.feed("X-Filler: " + QByteArray(40, 'a') + "\r\n");
    EXPECT_EQ(parser.failure(), Failure::headersTooLarge);
    EXPECT_EQ(parser.errorText(), QStringLiteral("The reply's headers are larger than 1024 bytes"));

    // One header line that never ends, and interim replies that never stop, are capped alike.
    EXPECT_EQ(parse("HTTP/1.1 200 OK\r\nX-Long: " + QByteArray(2000, 'b'), 100, false, limits).failure(),
        Failure::headersTooLarge);
    // Each interim reply has 25 bytes, far below the cap alone, but 100 of them make 2500. The
    // count must therefore carry over from one interim reply to the next.
    QByteArray interim;
    for (int i = 0; i < 100; ++i)
        interim += "HTTP/1.1 100 Continue\r\n\r\n";
    EXPECT_EQ(parse(interim, 0, false, limits).failure(), Failure::headersTooLarge);
    // The real headers take 47 bytes and fit; it is the 2500 bytes of trailers after the last
    // chunk that must hit the header cap.
    QByteArray trailers = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n";
    for (int i = 0; i < 100; ++i)
        trailers += "T: " + QByteArray(20, 't') + "\r\n";
    EXPECT_EQ(parse(trailers, 0, false, limits).failure(), Failure::headersTooLarge);
}

TEST(HttpReplyParserTest, BodiesAreCappedHoweverTheyAreSent)
{
    // The first limit is for headers, the second for the body: here 1024 and 10 bytes.
    const HttpReplyParser::Limits limits{1024, 10};
    // A stated size is refused before its data arrives: a length of 11, a chunk size of B (11), or
    // a second chunk of 6 after the first 6 (12 in all). With no stated size, the 11th byte fails
    // without waiting for the close.
    const struct {
        const char* name;
        QByteArray reply;
        bool closed;
    } cases[] = {
        {"stated length", "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n", false},
        {"chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nB\r\n", false},
        {"chunks adding up", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n6\r\nabcdef\r\n6\r\n", false},
        {"to the close", "HTTP/1.1 200 OK\r\n\r\n" + QByteArray(11, 'x'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpReplyParser parser = parse(c.reply, 0, c.closed, limits);
        EXPECT_EQ(parser.failure(), Failure::bodyTooLarge);
        EXPECT_EQ(parser.errorText(), QStringLiteral("The reply is larger than 10 bytes"));
    }
    // The cap is inclusive, so exactly 10 bytes still pass.
    EXPECT_TRUE(parse("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123456789", 0, false, limits).isComplete());
}

TEST(HttpReplyParserTest, MalformedOrUnfinishedRepliesFail)
{
    // In the chunk that is longer than said, b stands where the line ending after one byte is due.
    // A 101 is not skipped as the interim 100 is. The incomplete cases are well formed as far as
    // they go and fail only because the connection ends.
    const struct {
        const char* name;
        QByteArray reply;
        Failure failure;
    } cases[] = {
        {"not HTTP", "SSH-2.0-OpenSSH\r\n", Failure::malformed},
        {"status out of range", "HTTP/1.1 999 What\r\n\r\n", Failure::malformed},
        {"status not a number", "HTTP/1.1 2x0 OK\r\n\r\n", Failure::malformed},
        {"header without a name", "HTTP/1.1 200 OK\r\n: x\r\n\r\n", Failure::malformed},
        {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", Failure::malformed},
        {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", Failure::malformed},
        {"chunk size not hex", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", Failure::malformed},
        {"chunk longer than said", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nab\r\n",
            Failure::malformed},
        {"switching protocols", "HTTP/1.1 101 Switching\r\n\r\n", Failure::malformed},
        {"closed in the headers", "HTTP/1.1 200 OK\r\nContent-Le", Failure::incomplete},
        {"closed in the body", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nabc", Failure::incomplete},
        {"closed before the last chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\na\r\n",
            Failure::incomplete},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case is closed, so this also checks that close doesn't replace an earlier
        // malformed failure with incomplete.
        const HttpReplyParser parser = parse(c.reply, 0, true);
        EXPECT_FALSE(parser.isComplete());
        EXPECT_EQ(parser.failure(), c.failure) << parser.errorText().toStdString();
        EXPECT_FALSE(parser.errorText().isEmpty());
    }
}

}  // namespace
}  // namespace kt
