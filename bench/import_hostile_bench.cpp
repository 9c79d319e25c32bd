// Times every importer on the hostile inputs of its tests (tests/kt01/import_export/
// hostile_inputs.h) at the sizes first reported, each in a process of its own, and prints that
// process's peak memory. With --stop it cancels each conversion instead, at a tenth, a quarter,
// half, three quarters and nine tenths of its whole time, and prints how long each took to stop
// after the cancel (the Cancel of the import wizard). Never fails on time.
//
//   import_hostile_bench [--stop] [filter]   every case, or those whose format or name contains filter
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include "bench_support.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/additio/additio_converter_service.h"
#include "kt01/import_export/asc/asc_converter_service.h"
#include "kt01/import_export/brevant/brevant_converter_service.h"
#include "kt01/import_export/fet/fet_converter_service.h"
#include "kt01/import_export/ghc/penalara_converter_service.h"
#include "kt01/import_export/hostile_inputs.h"
#include "kt01/import_export/timetabler/timetabler_converter_service.h"
#include "kt01/import_export/untis/untis_gpu_converter_service.h"
#include "kt01/import_export/xlsx/excel_template_converter_service.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "kt01/utils/console.h"

namespace {

namespace hostile = kt::test::hostile;

using kt::bench::peakMemoryKb;

// One hostile input with the importer it is meant for. The parent process uses bytes, fileName and
// inFolder to lay the input out on disk; the child process uses converter and the two labels to
// run it and print its row.
struct Case {
    const char* format;
    const char* name;
    kt::ImportConverter converter;
    // The name the input gets on disk, below a folder named after the format.
    QString fileName;
    // A function and not the bytes themselves, so that building the table stays cheap. The child
    // builds the whole table too but never calls this, which keeps the generated input out of the
    // peak memory it reports.
    std::function<QByteArray()> bytes;
    // When true the converter is given the folder that holds the file, not the file's own path.
    bool inFolder = false;
};

// The position in this list identifies a case between the processes: the parent passes the index
// and the child looks it up in a list it builds itself. The order therefore has to come out the
// same in every run of the program and must not depend on the arguments or the environment.
std::vector<Case> cases()
{
    // Gives back a generator for later. The inner lambda takes varying by value because the outer
    // call has long returned when the generator runs.
    const auto lessons = [](hostile::Varying varying) {
        return [varying] { return hostile::templateLessons(60'000, varying); };
    };
    const kt::ImportConverter fet = kt::FetConverterService::converter();
    const kt::ImportConverter asc = kt::AscConverterService::converter();
    const kt::ImportConverter ghc = kt::PenalaraConverterService::converter();
    const kt::ImportConverter brevant = kt::BrevantConverterService::converter();
    const kt::ImportConverter xlsx = kt::ExcelTemplateConverterService::converter();
    const kt::ImportConverter additio = kt::AdditioConverterService::converter();
    const kt::ImportConverter timetabler = kt::TimetablerConverterService::converter();
    const kt::ImportConverter untis = kt::UntisGpuConverterService::converter();
    const QString xml = QStringLiteral("input.xml");
    const QString csv = QStringLiteral("input.csv");
    return {
        {"fet", "one element of 100,000 attributes", fet, QStringLiteral("input.fet"),
            [] { return hostile::fetAttributes(100'000); }},
        {"fet", "60 MB of elements at the attribute cap", fet, QStringLiteral("input.fet"),
            [] { return hostile::fetCrowdedElements(60'000'000); }},
        {"asc", "one element of 100,000 attributes", asc, xml, [] { return hostile::ascAttributes(100'000); }},
        {"asc", "one lesson naming 100,000 classes", asc, xml, [] { return hostile::ascClassesOfOneLesson(100'000); }},
        {"asc", "one lesson naming 100,000 class ids", asc, xml,
            [] { return hostile::ascClassIdsOfOneLesson(100'000); }},
        {"ghc", "one element of 100,000 attributes", ghc, xml, [] { return hostile::ghcAttributes(100'000); }},
        {"ghc", "a group name of 1,000,000 characters", ghc, xml, [] { return hostile::ghcLongGroupName(1'000'000); }},
        {"ghc", "200,000 lessons", ghc, xml, [] { return hostile::ghcLessons(200'000); }},
        {"brevant", "one element of 100,000 attributes", brevant, QStringLiteral("input.hor"),
            [] { return hostile::brevantAttributes(100'000); }},
        {"brevant", "40,000 professors of 31 x 96", brevant, QStringLiteral("input.hor"),
            [] { return hostile::brevantProfessors(40'000); }},
        {"brevant", "150,000 professors of 31 x 96", brevant, QStringLiteral("input.hor"),
            [] { return hostile::brevantProfessors(150'000); }},
        {"template", "one cell of 100,000 attributes", xlsx, QStringLiteral("input.xlsx"),
            [] { return hostile::templateAttributes(100'000); }},
        {"template", "100,000 sheets naming one part", xlsx, QStringLiteral("input.xlsx"),
            [] { return hostile::templateSheets(100'000); }},
        {"template", "300,000 sheets naming one part", xlsx, QStringLiteral("input.xlsx"),
            [] { return hostile::templateSheets(300'000); }},
        {"template", "a 1 MB shared string in 100,000 cells", xlsx, QStringLiteral("input.xlsx"),
            [] { return hostile::templateSharedString(100'000, 1'000'000); }},
        {"template", "60,000 subjects of one group", xlsx, QStringLiteral("input.xlsx"),
            lessons(hostile::Varying::subject)},
        {"template", "60,000 groups of one course", xlsx, QStringLiteral("input.xlsx"),
            lessons(hostile::Varying::group)},
        {"template", "60,000 teachers of one lecture", xlsx, QStringLiteral("input.xlsx"),
            lessons(hostile::Varying::teacher)},
        {"additio", "60 MB of separators", additio, csv, [] { return hostile::additioSeparators(60'000'000); }},
        {"additio", "100,000 subjects", additio, csv, [] { return hostile::additioSubjects(100'000); }},
        {"timetabler", "60 MB of separators", timetabler, csv,
            [] { return hostile::timetablerSeparators(60'000'000); }},
        {"timetabler", "1,000,000 identical lesson rows", timetabler, csv,
            [] { return hostile::timetablerIdenticalRows(1'000'000); }},
        {"untis", "60 MB of separators in GPU002.TXT", untis, QStringLiteral("GPU002.TXT"),
            [] { return hostile::untisSeparators(60'000'000); }, true},
        {"untis", "1,000,000 lessons in GPU002.TXT", untis, QStringLiteral("GPU002.TXT"),
            [] { return hostile::untisLessons(1'000'000); }, true},
    };
}

// The time from a cancel `after` ms into the conversion to the conversion's end, in ms; none when
// the conversion ended first. Nothing may be left at the output.
std::optional<qint64> stopTime(const Case& c, const QString& input, const QString& output, qint64 after)
{
    const kt::CancellationToken cancellation;
    // Stays invalid until the timer's callback starts it, which is how the code below tells a
    // cancelled conversion from one that ended first.
    QElapsedTimer sinceCancel;
    {
        // The timer's context object. Leaving the block destroys it and with it a shot still
        // pending, so the callback cannot run in a later wait, when the locals it refers to are
        // gone.
        QObject timing;
        QTimer::singleShot(after, &timing, [&] {
            // Started before the cancel, so that work done inside cancel() itself counts towards
            // the time to stop.
            sinceCancel.start();
            cancellation.cancel();
        });
        try {
            // The single shot can only fire while this thread's event loop is running, that is,
            // during this wait. The result is dropped, as only the time matters here.
            kt::test::waitForTask(c.converter(input, output, cancellation));
        } catch (const kt::KTException&) {
            // Cancelled, or refused before the cancel came.
        }
    }
    const bool stopped = sinceCancel.isValid();
    const qint64 ms = stopped ? sinceCancel.elapsed() : 0;
    // Looked at before the removal below, and only after a cancel: a conversion that ended first
    // may rightly have written its output.
    if (stopped && QFile::exists(output))
        std::printf("  the cancelled conversion left %s\n", qPrintable(output));
    // Each attempt must start without an output file, or the check above would blame a cancelled
    // conversion for what an earlier one wrote.
    QFile::remove(output);
    return stopped ? std::optional<qint64>(ms) : std::nullopt;
}

// Converts the case once whole, then cancels it at fractions of that time, and prints the times
// to stop.
int stopOne(const Case& c, const QString& input, const QString& output)
{
    kt::Console::setSink([](const QString&) {});
    QElapsedTimer timer;
    timer.start();
    try {
        // The empty token is one that nobody cancels, so this run gives the full length that the
        // fractions are taken from.
        kt::test::waitForTask(c.converter(input, output, {}));
    } catch (const kt::KTException&) {
        // A refusal ends the conversion too; its time is what a cancel may cut.
    }
    const qint64 whole = timer.elapsed();
    QFile::remove(output);
    QString stops;
    // Whole milliseconds, rounded down: a conversion of 840 ms is cancelled after 84, 210, 420,
    // 630 and 756 ms, one of 7 ms after 0, 1, 3, 5 and 6 ms.
    for (const int percent : {10, 25, 50, 75, 90}) {
        const std::optional<qint64> ms = stopTime(c, input, output, whole * percent / 100);
        // Both forms are six characters wide, which keeps the columns in line; "done" marks a
        // conversion that ended before its cancel came.
        stops += ms ? QStringLiteral("%1").arg(*ms, 6) : QStringLiteral("  done");
    }
    std::printf("%-10s %7lld %s  %s\n", c.format, whole, qPrintable(stops), c.name);
    std::fflush(stdout);
    return 0;
}

// Converts one case's file in this process and prints its line; the process is fresh, so its
// peak memory is that of the conversion (and of a started program, some 20 MB).
int runOne(const Case& c, const QString& input, qint64 size, const QString& output)
{
    // Drops the importers' console messages, which would otherwise land between the rows of the
    // table.
    kt::Console::setSink([](const QString&) {});
    QElapsedTimer timer;
    timer.start();
    QString outcome;
    try {
        const kt::ImportConversionResult result = kt::test::waitForTask(c.converter(input, output, {}));
        outcome = QStringLiteral("converted");
        for (const kt::ImportCount& count : result.counts)
            outcome += QStringLiteral(", %1 %2").arg(count.value).arg(count.label);
    } catch (const kt::KTException& error) {
        // A refusal is an ordinary outcome of a hostile input and is printed like a success. The
        // cut to 160 characters keeps the row readable when the message quotes the input.
        outcome = error.message().left(160);
    }
    const qint64 ms = timer.elapsed();
    // The size comes from the parent, since for a folder case the input path is not the file. It
    // is shown in whole kB: 60,000,000 bytes print as 58593.
    std::printf("%-10s %9lld %7lld %8.1f  %s: %s\n", c.format, size / 1024, ms, peakMemoryKb() / 1024.0, c.name,
        qPrintable(outcome));
    std::fflush(stdout);
    return 0;
}

}  // namespace

// The program plays both roles. Started by a user it writes each chosen input and starts itself
// again for it; started with one of the two child options it handles that single case and exits.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    const std::vector<Case> all = cases();
    // The child: "--one <case> <input> <size> <output>", or "--stop-one" with the same.
    if (arguments.size() == 5 && arguments[0] == QStringLiteral("--one"))
        return runOne(all.at(arguments[1].toULongLong()), arguments[2], arguments[3].toLongLong(), arguments[4]);
    // Takes the same five arguments as the other child form, so the parent can build one list for
    // both; the size in arguments[3] is not needed here.
    if (arguments.size() == 5 && arguments[0] == QStringLiteral("--stop-one"))
        return stopOne(all.at(arguments[1].toULongLong()), arguments[2], arguments[4]);
    const bool stopping = arguments.value(0) == QStringLiteral("--stop");
    if (stopping)
        arguments.removeFirst();
    // Read after the option has been removed, so it is the first argument left; value() gives an
    // empty string when there is none, which selects every case.
    const QString filter = arguments.value(0);
    QTemporaryDir dir;
    if (stopping) {
        std::printf("%-10s %7s %s  %s\n", "format", "ms", "  stop ms after a cancel at 10/25/50/75/90 %", "case");
    } else {
        std::printf("%-10s %9s %7s %8s  %s\n", "format", "input kB", "ms", "peak MB", "case: outcome");
    }
    // The children write to the same stream from their own processes. Without the flush a heading
    // still buffered here, as when the output goes to a file, would come after their rows.
    std::fflush(stdout);
    for (std::size_t index = 0; index < all.size(); ++index) {
        const Case& c = all[index];
        // The match is case-sensitive and on any part of the text: "GPU002" picks both untis
        // cases, "attributes" one case each of five formats.
        if (!filter.isEmpty() && !QString::fromLatin1(c.format).contains(filter)
            && !QString::fromLatin1(c.name).contains(filter))
            continue;
        const QString folder = dir.filePath(QString::fromLatin1(c.format));
        // Cases of one format share a folder, so it is emptied first; a converter given the folder
        // then finds only the current input.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QString file = folder + u'/' + c.fileName;
        qint64 size = 0;
        {
            // The block ends before the child starts: that frees the generated bytes and closes
            // the file, which writes out what is still buffered, so the child reads the complete
            // input.
            const QByteArray bytes = c.bytes();
            size = bytes.size();
            QFile out(file);
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != size) {
                std::printf("cannot write %s\n", qPrintable(file));
                return 1;
            }
        }
        // Kept outside the input folder, so a converter that is given the folder does not meet the
        // output there.
        const QString output = dir.filePath(QStringLiteral("out.ktt"));
        QProcess child;
        // The child's row goes straight to this program's own output; nothing has to be read from
        // the process.
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(app.applicationFilePath(),
            {stopping ? QStringLiteral("--stop-one") : QStringLiteral("--one"), QString::number(index),
                c.inFolder ? folder : file, QString::number(size), output});
        // Waits without a time limit, since a slow conversion is a result here and not a failure.
        if (!child.waitForFinished(-1) || child.exitCode() != 0)
            std::printf("%-10s %s: the converting process failed\n", c.format, c.name);
        std::fflush(stdout);
        // The next case writes to the same path and should find it free.
        QFile::remove(output);
    }
    return 0;
}
