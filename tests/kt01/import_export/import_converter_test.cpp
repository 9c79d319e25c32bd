/*
 * Exercises the frame that turns a format's prepare function into an import converter, which reads
 * the input, runs the function on a worker thread, checks the school and writes the output. The
 * format used here is an echo whose file already is a document, so a test decides by file content
 * or by its own callback where a conversion succeeds, fails or is cancelled. Each converter
 * returns a task that waitForTask drives to its end. The recorded console lines, the files left on
 * disk and the program's id counters then show what happened, and on which thread.
 */
#include "kt01/import_export/import_converter.h"

#include <new>
#include <optional>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "kt01/utils/console.h"
#include "kt01/utils/id_generator.h"
#include "kt01/workspace/document_lock.h"
#include "support/error_message.h"
#include "support/file_bytes.h"

namespace kt {
namespace {

using import_conversion::fileConverter;

// Console lines and the threads that wrote them, while it lives.
class ConsoleThreads {
public:
    // The sink captures this object's address, so the object has to stay where it is until the
    // destructor has put the previous sink back.
    ConsoleThreads()
        : m_previous(Console::setSink([this](const QString& line) {
            m_lines.append(line);
            m_threads.append(QThread::currentThread());
        }))
    {
    }
    // Restoring the earlier sink lets recorders nest, provided they are destroyed in the reverse
    // order of their creation.
    ~ConsoleThreads() { Console::setSink(m_previous); }

    // The thread that wrote the first line starting with the text; none when no line does.
    QThread* threadOf(const QString& start) const
    {
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            if (m_lines[i].startsWith(start))
                return m_threads[i];
        }
        // Null never equals a running thread, so a comparison with the current thread also fails
        // when the line was not written at all.
        return nullptr;
    }
    // A reference to the live list: lines written later show up in it, so a test that needs an
    // earlier state has to keep the size.
    const QStringList& lines() const { return m_lines; }

private:
    // Entry i here was written by the thread at entry i of m_threads; the sink appends to both
    // together.
    QStringList m_lines;
    QList<QThread*> m_threads;
    // Declared last because members are initialised in order: the lists must exist before the sink
    // that appends to them is installed.
    Console::Sink m_previous;
};

// A professor id above any other test's, so the read-back shows in the id counter.
const QByteArray kDocument =
    R"({"metadata":{"version":1},"school":{"id":0,"name":"S","professors":[{"id":900001,"name":"Ada"}]}})";

// A format whose file holds its document as it is, with one warning and one count.
PreparedImport echoDocument(const QByteArray& bytes, const QString& inputPath, const CancellationToken& = {})
{
    // The token is ignored, so a test that needs a cancel during preparation wraps this function
    // and acts on the token itself.
    PreparedImport prepared;
    prepared.document = bytes;
    prepared.warnings = {QStringLiteral("read ") + QFileInfo(inputPath).fileName()};
    prepared.counts = {{QStringLiteral("bytes"), bytes.size()}};
    // The lead stops at the arrow and the converter appends the output path. For 100 bytes the
    // printed summary reads "EchoConverter: imported 100 bytes -> " and then the path.
    prepared.summaryLead = QStringLiteral("EchoConverter: imported %1 bytes -> ").arg(bytes.size());
    return prepared;
}

// Each test gets a new folder, so file names can repeat between tests. The id counters belong to
// the whole process and carry over from one test to the next.
class ImportConverterTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

TEST_F(ImportConverterTest, PreparesOnAWorkerAndFinishesOnTheCallersThread)
{
    test::writeFileBytes(path(QStringLiteral("in.echo")), kDocument);
    QThread* preparedOn = nullptr;
    // The callback writes to a local by reference, which holds because the task is waited for
    // below, before the local is read or goes out of scope.
    const ImportConverter converter =
        fileConverter([&](const QByteArray& bytes, const QString& inputPath, const CancellationToken&) {
            preparedOn = QThread::currentThread();
            return echoDocument(bytes, inputPath);
        });
    ConsoleThreads console;
    const ImportConversionResult result =
        test::waitForTask(converter(path(QStringLiteral("in.echo")), path(QStringLiteral("out.ktt")), {}));

    EXPECT_EQ(result.outputPath, path(QStringLiteral("out.ktt")));
    EXPECT_EQ(result.warnings, QStringList{QStringLiteral("read in.echo")});
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(result.counts, (QList<ImportCount>{{QStringLiteral("bytes"), kDocument.size()}}));
    // The document is compared byte for byte, so a converter that parsed it and wrote it out anew
    // would fail here.
    EXPECT_EQ(test::fileBytes(result.outputPath), kDocument);
    const QString summary =
        QStringLiteral("EchoConverter: imported %1 bytes -> %2").arg(kDocument.size()).arg(result.outputPath);
    EXPECT_TRUE(console.lines().contains(summary)) << console.lines().join(u'\n').toStdString();
    // Without this check the next one would pass for a callback that never ran, since null differs
    // from the current thread too.
    ASSERT_NE(preparedOn, nullptr);
    EXPECT_NE(preparedOn, QThread::currentThread());
    // The read-back that raises the id counters happens on this thread, just before the summary.
    EXPECT_EQ(console.threadOf(QStringLiteral("EchoConverter: ")), QThread::currentThread());
    // Reading the finished document back met professor 900001, so the next id handed out must lie
    // above it.
    EXPECT_GT(IDGenerator::instance().peek(IdKind::professor), 900001);
}

TEST_F(ImportConverterTest, ErrorsReachTheCallerWithTheirMessageAndWriteNothing)
{
    test::writeFileBytes(path(QStringLiteral("existing.ktt")), "old");
    // Valid JSON with a number for the school's name: preparing succeeds and the fault only shows
    // when the school is read.
    test::writeFileBytes(path(QStringLiteral("broken.echo")), R"({"metadata":{"version":1},"school":{"name":5}})");
    test::writeFileBytes(path(QStringLiteral("refused.echo")), kDocument);
    // Its input for the refusals is a good document, so those cases fail through their callback
    // alone.
    const ImportConverter echo = fileConverter(echoDocument);
    const ImportConverter refusing =
        fileConverter([](const QByteArray&, const QString&, const CancellationToken&) -> PreparedImport {
            throw FormatException(QStringLiteral("This does not look like an echo file."));
        });
    // An allocation the machine cannot give ends the conversion like any refusal.
    const ImportConverter exhausting = fileConverter(
        [](const QByteArray&, const QString&, const CancellationToken&) -> PreparedImport { throw std::bad_alloc(); });
    // Holds a pointer because several cases share a converter; the converters above outlive the
    // array.
    struct Case {
        const ImportConverter* converter;
        QString input;
        QString message;  // the start of the message
    };
    const Case cases[] = {
        {&echo, path(QStringLiteral("absent.echo")),
            QStringLiteral("File not found: ") + path(QStringLiteral("absent.echo"))},
        {&refusing, path(QStringLiteral("refused.echo")), QStringLiteral("This does not look like an echo file.")},
        {&exhausting, path(QStringLiteral("refused.echo")),
            QStringLiteral("There is not enough memory to import this file.")},
        // The school reader's own error for a document that would not open.
        {&echo, path(QStringLiteral("broken.echo")), QString()},
    };
    ConsoleThreads console;
    for (const Case& c : cases) {
        // Four cases with two outputs make eight conversions: one output must not come into being,
        // the other must keep its old content.
        for (const QString& output : {path(QStringLiteral("fresh.ktt")), path(QStringLiteral("existing.ktt"))}) {
            const QString message =
                test::errorMessageOf<KTException>([&] { test::waitForTask((*c.converter)(c.input, output, {})); });
            // This is what tests the last case, whose expected start is empty and would match any
            // text.
            EXPECT_NE(message, QStringLiteral("<no error>")) << c.input.toStdString();
            EXPECT_TRUE(message.startsWith(c.message)) << message.toStdString();
        }
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("fresh.ktt")))) << c.input.toStdString();
        EXPECT_EQ(test::fileBytes(path(QStringLiteral("existing.ktt"))), "old") << c.input.toStdString();
    }
    // The summary begins with this word, so no line with it means that no failed conversion
    // announced a success.
    EXPECT_TRUE(console.lines().filter(QStringLiteral("EchoConverter")).isEmpty());
}

// A format that checks its document where it prepares it, from the school tree it keeps.
PreparedImport checkedEchoDocument(const QByteArray& bytes, const QString& inputPath, const CancellationToken& cancel)
{
    // The bytes are parsed only to obtain the tree for the check; what gets written is still the
    // original text, so both must describe the same school.
    Json envelope = json::parse(bytes);
    // The school is moved out of the envelope, which is not used again. As this runs inside the
    // prepare function, the check happens on the worker.
    return import_conversion::checkedHere(echoDocument(bytes, inputPath), std::move(envelope["school"]), cancel);
}

TEST_F(ImportConverterTest, ADocumentCheckedOnTheWorkerLeavesTheProgramsIdCountersAlone)
{
    // A professor id above any other test's: a read with the program's counters would raise them.
    const QByteArray document =
        R"({"metadata":{"version":1},"school":{"id":0,"name":"S","professors":[{"id":950001,"name":"Ada"}]}})";
    test::writeFileBytes(path(QStringLiteral("in.echo")), document);
    test::writeFileBytes(path(QStringLiteral("broken.echo")), R"({"metadata":{"version":1},"school":{"name":5}})");
    const ImportConverter converter = fileConverter(checkedEchoDocument);
    const qint64 counterBefore = IDGenerator::instance().peek(IdKind::professor);
    // If the counter had already passed this id, a read with the program's counters would leave it
    // unchanged and the comparison below would prove nothing.
    ASSERT_LT(counterBefore, 950001);

    const QString output = path(QStringLiteral("out.ktt"));
    test::waitForTask(converter(path(QStringLiteral("in.echo")), output, {}));
    EXPECT_EQ(test::fileBytes(output), document);
    EXPECT_EQ(IDGenerator::instance().peek(IdKind::professor), counterBefore);

    // The check still refuses a school that would not open, and nothing is written.
    const QString fresh = path(QStringLiteral("fresh.ktt"));
    // The file parses as JSON, so the refusal has to come from the check on the worker and not
    // from the parser.
    const QString message = test::errorMessageOf<KTException>(
        [&] { test::waitForTask(converter(path(QStringLiteral("broken.echo")), fresh, {})); });
    EXPECT_NE(message, QStringLiteral("<no error>"));
    EXPECT_FALSE(QFile::exists(fresh));
}

TEST_F(ImportConverterTest, AReportingConverterAnnouncesCompletesOnTheCallersThreadAndWrapsFailures)
{
    test::writeFileBytes(path(QStringLiteral("in.echo")), kDocument);
    test::writeFileBytes(path(QStringLiteral("broken.echo")), R"({"metadata":{"version":1},"school":{"name":5}})");
    // The contents of this file and the next are commands to the callback below, which picks its
    // failure by comparing the bytes.
    test::writeFileBytes(path(QStringLiteral("refused.echo")), "refuse");
    test::writeFileBytes(path(QStringLiteral("huge.echo")), "exhaust");
    QThread* completedOn = nullptr;
    // The callback works in two halves: its body runs first and returns a function, and the
    // converter calls that function later to obtain the prepared import.
    const ImportConverter converter =
        import_conversion::reportingFileConverter(QStringLiteral("EchoService"), QStringLiteral("Error parsing echo: "),
            [&](const QByteArray& bytes, const QString& inputPath,
                const CancellationToken&) -> import_conversion::Completion {
                if (bytes == "refuse")
                    throw FormatException(QStringLiteral("not an echo"));
                if (bytes == "exhaust")
                    throw std::bad_alloc();
                // The echo is made now and stored in the returned function, because the references
                // to the bytes and the path are only good for this call. The thread variable can
                // be held by reference, as it belongs to the test.
                return [&completedOn, prepared = echoDocument(bytes, inputPath)]() {
                    completedOn = QThread::currentThread();
                    return prepared;
                };
            });
    ConsoleThreads console;
    const QString output = path(QStringLiteral("out.ktt"));
    const ImportConversionResult result = test::waitForTask(converter(path(QStringLiteral("in.echo")), output, {}));
    EXPECT_EQ(test::fileBytes(output), kDocument);
    EXPECT_EQ(result.count(u"bytes"), kDocument.size());
    // A name that was never counted reads as zero and raises no error.
    EXPECT_EQ(result.count(u"pages"), 0);
    EXPECT_EQ(completedOn, QThread::currentThread());
    EXPECT_EQ(console.lines().first(), QStringLiteral("EchoService: Processing ") + path(QStringLiteral("in.echo")));
    // The failures below share this output path, so it has to be gone for their checks that
    // nothing was written to mean anything.
    ASSERT_TRUE(QFile::remove(output));

    // A missing input is raised as it is, before anything is announced.
    const qsizetype linesBefore = console.lines().size();
    const QString absent = path(QStringLiteral("absent.echo"));
    EXPECT_EQ(test::errorMessageOf<PathNotFoundException>([&] { test::waitForTask(converter(absent, output, {})); }),
        QStringLiteral("File not found: ") + absent);
    EXPECT_EQ(console.lines().size(), linesBefore);

    // Every later failure, the document's own check included, is printed and raised with the prefix.
    struct Case {
        QString input;
        QString message;  // the start of the raised message
    };
    // The first two fail inside the callback; the third passes through it and fails when the
    // finished document is checked.
    const Case cases[] = {
        {path(QStringLiteral("refused.echo")), QStringLiteral("Error parsing echo: not an echo")},
        {path(QStringLiteral("huge.echo")),
            QStringLiteral("Error parsing echo: There is not enough memory to import this file.")},
        {path(QStringLiteral("broken.echo")), QStringLiteral("Error parsing echo: ")},
    };
    for (const Case& c : cases) {
        // All three must arrive as a FormatException, even the failed allocation, which starts out
        // as a std::bad_alloc.
        const QString message =
            test::errorMessageOf<FormatException>([&] { test::waitForTask(converter(c.input, output, {})); });
        EXPECT_TRUE(message.startsWith(c.message)) << message.toStdString();
        // The prefix alone is not enough: for the broken document only the prefix is expected
        // above, so this makes sure a reason follows it.
        EXPECT_GT(message.size(), QStringLiteral("Error parsing echo: ").size()) << message.toStdString();
        // The console names the file where the exception has the prefix. "Error parsing echo: not
        // an echo" is printed as "EchoService: Error parsing ", the path, and ": not an echo".
        EXPECT_TRUE(console.lines().contains(QStringLiteral("EchoService: Error parsing ") + c.input
            + QStringLiteral(": ") + message.mid(QStringLiteral("Error parsing echo: ").size())))
            << console.lines().join(u'\n').toStdString();
        EXPECT_FALSE(QFile::exists(output)) << c.input.toStdString();
    }
}

// Where the conversion is when its token is cancelled: before it starts, while its worker
// prepares (as a loop over records sees it), or once the worker has prepared the document.
enum class CancelledAt { start, preparing, prepared };

TEST_F(ImportConverterTest, ACancelledConversionRaisesCancelledAndWritesNothing)
{
    test::writeFileBytes(path(QStringLiteral("in.echo")), kDocument);
    test::writeFileBytes(path(QStringLiteral("existing.ktt")), "old");
    // Three moments, two kinds of converter and two outputs make twelve conversions.
    for (const CancelledAt at : {CancelledAt::start, CancelledAt::preparing, CancelledAt::prepared}) {
        SCOPED_TRACE(static_cast<int>(at));
        for (const bool reporting : {false, true}) {
            // Counts the runs of the callback over both outputs and starts again for each kind of
            // converter.
            int prepared = 0;
            const auto prepare = [&](const QByteArray& bytes, const QString& inputPath,
                                     const CancellationToken& cancellation) {
                ++prepared;
                if (at != CancelledAt::start)
                    cancellation.cancel();
                // Throws at once, as a loop that polls its token would. In the prepared case the
                // callback returns normally instead, and the converter itself has to notice the
                // cancel before it writes.
                if (at == CancelledAt::preparing)
                    cancellation.throwIfCancelled();
                return echoDocument(bytes, inputPath);
            };
            const ImportConverter converter = reporting
                ? import_conversion::reportingFileConverter(QStringLiteral("EchoService"),
                    QStringLiteral("Error parsing echo: "),
                    [&](const QByteArray& bytes, const QString& inputPath, const CancellationToken& cancellation) {
                        // Wraps a result that is already finished as the second half, so both
                        // kinds of converter run the same callback.
                        return import_conversion::completed(prepare(bytes, inputPath, cancellation));
                    })
                : fileConverter(prepare);
            ConsoleThreads console;
            for (const QString& output : {path(QStringLiteral("fresh.ktt")), path(QStringLiteral("existing.ktt"))}) {
                // Each run needs a token of its own: one cancelled in the run before would stop
                // this one before its callback is reached.
                const CancellationToken cancellation;
                if (at == CancelledAt::start)
                    cancellation.cancel();
                bool cancelled = false;
                // Only the cancel is caught here; an exception of another type leaves the test
                // body and fails the test.
                try {
                    test::waitForTask(converter(path(QStringLiteral("in.echo")), output, cancellation));
                } catch (const CancelledException&) {
                    cancelled = true;
                }
                EXPECT_TRUE(cancelled) << reporting;
                // A lock file left beside the output would outlast the conversion, so a cancelled
                // run must not leave one, whether or not it got as far as taking it.
                EXPECT_FALSE(QFile::exists(DocumentLock::lockPathFor(output)));
            }
            // Once for each of the two outputs, or not at all when the token was cancelled before
            // the start.
            EXPECT_EQ(prepared, at == CancelledAt::start ? 0 : 2);
            EXPECT_FALSE(QFile::exists(path(QStringLiteral("fresh.ktt"))));
            EXPECT_EQ(test::fileBytes(path(QStringLiteral("existing.ktt"))), "old");
            // A cancel is no failure of the file: nothing is reported as one.
            EXPECT_TRUE(console.lines().filter(QStringLiteral("Error parsing")).isEmpty())
                << console.lines().join(u'\n').toStdString();
        }
    }
}

TEST(ImportFaultsExceptionTest, ItsMessageListsTheFaultsUnlessOneIsGiven)
{
    // The message is the lead followed by each fault on a line of its own, in the order given.
    const ImportFaultsException listed(QStringLiteral("roster"), QStringLiteral("Mend these:"),
        {QStringLiteral("row 3 has no name"), QStringLiteral("row 9 has no class")});
    EXPECT_EQ(listed.message(), QStringLiteral("Mend these:\nrow 3 has no name\nrow 9 has no class"));
    EXPECT_EQ(listed.checked(), QStringLiteral("roster"));
    EXPECT_EQ(listed.faults().size(), 2);
    // The fourth argument replaces the whole composed message, lead and faults alike.
    const ImportFaultsException named(
        QStringLiteral("roster"), QStringLiteral("Mend these:"), {QStringLiteral("x")}, QStringLiteral("RosterFaults"));
    EXPECT_EQ(named.message(), QStringLiteral("RosterFaults"));
    // The wizard's usual handling of a format error would catch it too.
    EXPECT_EQ(test::errorMessageOf<FormatException>([&] { throw named; }), QStringLiteral("RosterFaults"));
}

TEST_F(ImportConverterTest, TheTaskOutlivesTheConverterThatStartedIt)
{
    test::writeFileBytes(path(QStringLiteral("in.echo")), kDocument);
    ConsoleThreads console;
    // An optional, so that the task can be created inside the inner scope and still be there after
    // it.
    std::optional<QCoro::Task<ImportConversionResult>> task;
    {
        const ImportConverter converter = fileConverter(echoDocument);
        // The converter is destroyed at the closing brace with the task unfinished. The captures
        // of a coroutine lambda live in the lambda object and not in the coroutine's frame, so a
        // converter must have copied what it needs into the task by then.
        task.emplace(converter(path(QStringLiteral("in.echo")), path(QStringLiteral("out.ktt")), {}));
    }
    // A task has a single owner, so it is moved out of the optional to be waited for.
    const ImportConversionResult result = test::waitForTask(std::move(*task));
    EXPECT_EQ(test::fileBytes(result.outputPath), kDocument);
}

}  // namespace
}  // namespace kt
