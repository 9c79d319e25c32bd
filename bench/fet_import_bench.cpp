// Times the FET import and prints the peak memory of the process while it ran. Never fails on
// time.
//
//   fet_import_bench [count=5] [folder]        the largest examples, step by step
//   fet_import_bench corpus [folder] [i/n]     every example (the i-th of n shards): one line
//                                              each, then the totals
//   fet_import_bench worst                     generated worst cases: an institution name
//                                              nested 60,000 deep, 2,000 teachers on a week of
//                                              64 x 288, one rule of 5,000 rooms over 1,000
//                                              activities, a year of 20,000 groups
//
// The folder defaults to Debian's fet-data examples.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "bench_support.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/fet/fet_converter_service.h"
#include "kt01/import_export/fet/fet_importer.h"
#include "kt01/import_export/fet/fet_xml_parser.h"
#include "kt01/import_export/imported_document_check.h"
#include "kt01/import_export/xml_import.h"
#include "kt01/utils/console.h"

namespace {

const QString kExamples = QStringLiteral("/usr/share/doc/fet-data/examples");

// Resets the kernel's peak-RSS mark of this process (Linux 4.0 and later).
void resetPeakMemory()
{
    // The stream is a temporary, so it is closed and the write has reached the kernel when the
    // statement ends. If the file cannot be opened, nothing is reported and the mark stays as it
    // was.
    std::ofstream("/proc/self/clear_refs") << "5";
}

using kt::bench::peakMemoryKb;

// Collects the examples of all subfolders and sorts them by path. QDirIterator promises no order,
// and runCorpus deals files out by position, so separate shard processes must see the same list.
QList<QFileInfo> examplesIn(const QString& folder)
{
    QList<QFileInfo> files;
    QDirIterator it(folder, {QStringLiteral("*.fet")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QFileInfo(it.next()));
    std::sort(
        files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) { return a.filePath() < b.filePath(); });
    return files;
}

// Whole milliseconds for each step, filled in the order of the fields.
struct Steps {
    qint64 parseMs = 0;
    qint64 mapMs = 0;
    qint64 serializeMs = 0;
    qint64 checkMs = 0;
};

// The conversion's steps one by one, to show where the time goes.
Steps timeSteps(const QString& path)
{
    Steps steps;
    QElapsedTimer timer;
    timer.start();
    // Reading the file from disk counts as part of the parse time.
    const kt::FetData data = kt::FetXmlParser::parse(kt::xml_import::readInputFile(path));
    // restart() returns the time since the last start and begins anew, so each step is measured
    // without the ones before it.
    steps.parseMs = timer.restart();
    kt::ImporterResult result = kt::FetImporter().build(data, QStringLiteral("bench"));
    steps.mapMs = timer.restart();
    // The school is moved out of the result, so result.school must not be read after this.
    // Building the envelope is timed together with the writing.
    const QByteArray document = kt::xml_import::serialize(
        kt::xml_import::documentEnvelope(std::move(result.school), QStringLiteral("fet-xml")));
    steps.serializeMs = timer.restart();
    kt::checkImportedDocumentOpens(document);
    steps.checkMs = timer.restart();
    return steps;
}

// Converts each of the largest files twice: once as a whole, for the time and the peak, then step
// by step through timeSteps. An exception from either run replaces the file's row with a failure
// row.
void runLargest(int count, const QString& folder, const QString& output)
{
    QList<QFileInfo> files = examplesIn(folder);
    std::sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) { return a.size() > b.size(); });
    // A count beyond the number of files simply keeps them all.
    files = files.mid(0, count);
    std::printf("%-9s %7s %8s %9s %8s | %6s %6s %6s %6s | %s\n", "input kB", "ms", "peak MB", "output kB", "sessions",
        "parse", "map", "write", "check", "file");
    for (const QFileInfo& file : files) {
        // Reset for each file, as the mark only rises and one large file would otherwise hide the
        // peaks of those after it.
        resetPeakMemory();
        QElapsedTimer timer;
        timer.start();
        try {
            const kt::ImportConversionResult result = kt::FetConverterService::convertFileNow(file.filePath(), output);
            const qint64 ms = timer.elapsed();
            // Read before timeSteps runs, so that the second conversion does not count towards the
            // peak.
            const double peakMb = peakMemoryKb() / 1024.0;
            const Steps steps = timeSteps(file.filePath());
            // Sizes are divided as integers, so 1,500 bytes print as 1 kB. The QFileInfo of the
            // output is made anew for each file, because one object may keep an earlier size
            // cached.
            std::printf("%-9lld %7lld %8.1f %9lld %8lld | %6lld %6lld %6lld %6lld | %s\n", file.size() / 1024, ms,
                peakMb, QFileInfo(output).size() / 1024, result.count(u"placed") + result.count(u"unplaced"),
                steps.parseMs, steps.mapMs, steps.serializeMs, steps.checkMs,
                qPrintable(file.filePath().mid(folder.size() + 1)));
        } catch (const kt::KTException& error) {
            std::printf("%-10lld failed: %s (%s)\n", file.size() / 1024, qPrintable(error.message()),
                qPrintable(file.filePath()));
        }
    }
}

// The activities a warning says were left out ("...: 3 activities, ids 4, 7, 9."); warnings
// about activities that were kept say neither "not imported" nor "skipped".
int droppedActivities(const QStringList& warnings)
{
    // Captures the number before "activity, id" or "activities, ids": "...: 3 activities, ids 4,
    // 7, 9." gives 3. Being static, the pattern is built only once.
    static const QRegularExpression count(QStringLiteral(": (\\d+) activit(y|ies), ids? "));
    int dropped = 0;
    for (const QString& warning : warnings) {
        // The pattern alone is not enough, since a warning about activities that were kept may
        // carry the same count and ids.
        if (!warning.contains(QStringLiteral("not imported")) && !warning.contains(QStringLiteral("skipped")))
            continue;
        const QRegularExpressionMatch match = count.match(warning);
        if (match.hasMatch())
            dropped += match.captured(1).toInt();
    }
    return dropped;
}

// A failed file counts in files, failures and milliseconds but adds nothing to the other sums, so
// kept and activities compare converted files only.
struct CorpusTotals {
    int files = 0;
    int failures = 0;
    long long activities = 0;
    long long kept = 0;
    long long sessions = 0;
    long long unmapped = 0;
    std::vector<qint64> milliseconds;
};

// Converts one example, prints its line and adds it to the totals. The sums are touched only after
// the last conversion step, so a file that throws midway leaves no partial figures behind.
void convertExample(const QFileInfo& file, const QString& folder, const QString& output, CorpusTotals& totals)
{
    ++totals.files;
    const QString name = file.filePath().mid(folder.size() + 1);
    QElapsedTimer timer;
    timer.start();
    try {
        // Passed to prepare, which fills it with the parsed file. The number of activities before
        // any were dropped is taken from it.
        kt::FetData data;
        kt::PreparedConversion prepared =
            kt::FetConverterService::prepare(kt::xml_import::readInputFile(file.filePath()), file.filePath(), &data);
        // Only the document is moved away here; the import result is another member of prepared
        // and is still read below.
        kt::import_conversion::finish(std::move(prepared.document), output);
        // Covers reading, converting and finishing the document, but not the counting that
        // follows.
        const qint64 ms = timer.elapsed();
        const kt::ImporterResult& imported = prepared.importResult;
        const int activities = static_cast<int>(data.activities.size());
        // With 120 activities and two warnings that dropped 3 and 2, 115 are kept.
        const int kept = activities - droppedActivities(imported.warnings);
        const int sessions = imported.count(u"placed") + imported.count(u"unplaced");
        long long unmapped = 0;
        for (const auto& entry : imported.unmappedConstraints)
            unmapped += entry.second;
        totals.activities += activities;
        totals.kept += kept;
        totals.sessions += sessions;
        totals.unmapped += unmapped;
        totals.milliseconds.push_back(ms);
        std::printf("%7lld %6d %6d %8d %8lld  %s\n", ms, kept, activities, sessions, unmapped, qPrintable(name));
    } catch (const kt::KTException& error) {
        ++totals.failures;
        totals.milliseconds.push_back(timer.elapsed());
        std::printf("failed: %s (%s)\n", qPrintable(error.message()), qPrintable(name));
    }
    // Shows each line at once even when the output goes to a pipe or a file, so a long run can be
    // followed and an abort loses no finished lines.
    std::fflush(stdout);
}

// Shards are numbered from 0, and shards must be at least 1 because it is used as a divisor; main
// sees to both.
void runCorpus(const QString& folder, int shard, int shards, const QString& output)
{
    const QList<QFileInfo> files = examplesIn(folder);
    CorpusTotals totals;
    std::printf("%7s %6s %6s %8s %8s  %s\n", "ms", "kept", "acts", "sessions", "unmapped", "file");
    for (qsizetype i = 0; i < files.size(); ++i) {
        // With 3 shards, shard 1 takes the files at 1, 4, 7 and so on, so each file falls to
        // exactly one shard.
        if (i % shards == shard)
            convertExample(files[i], folder, output, totals);
    }
    // Sorted in place, which loses the file order; nothing needs that order any more.
    std::vector<qint64>& ms = totals.milliseconds;
    std::sort(ms.begin(), ms.end());
    // For an even number of files this is the upper of the two middle values: 10, 20, 30, 40 gives
    // index 2, thus 30. With no files both figures are 0.
    const qint64 median = ms.empty() ? 0 : ms[ms.size() / 2];
    const qint64 longest = ms.empty() ? 0 : ms.back();
    std::printf("files %d, failed %d, activities kept %lld of %lld, sessions %lld, unmapped constraints %lld, "
                "median %lld ms, max %lld ms\n",
        totals.files, totals.failures, totals.kept, totals.activities, totals.sessions, totals.unmapped, median,
        longest);
}

// The XML of a FET file: the week, then the lists given.
QByteArray fetText(int days, int hours, const QByteArray& lists)
{
    QByteArray text = "<fet version=\"6\"><Days_List>";
    for (int day = 0; day < days; ++day)
        text += "<Day><Name>D" + QByteArray::number(day) + "</Name></Day>";
    text += "</Days_List><Hours_List>";
    for (int hour = 0; hour < hours; ++hour)
        text += "<Hour><Name>H" + QByteArray::number(hour) + "</Name></Hour>";
    return text + "</Hours_List>" + lists + "</fet>";
}

// Joins the texts that element returns for 0 up to count - 1.
QByteArray repeated(int count, const std::function<QByteArray(int)>& element)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += element(i);
    return text;
}

// One lesson of one hour with a single teacher, subject and student set. The texts are not
// escaped, so they must hold no XML special characters.
QByteArray activity(int id, const QByteArray& teacher, const QByteArray& subject, const QByteArray& students)
{
    return "<Activity><Id>" + QByteArray::number(id) + "</Id><Teacher>" + teacher + "</Teacher><Subject>" + subject
        + "</Subject><Students>" + students + "</Students><Duration>1</Duration></Activity>";
}

// Each level costs 7 bytes for its two tags, so the file is only about 420 kB; the load lies in
// the depth, not the size.
QByteArray nestedName()
{
    constexpr int kLevels = 60'000;
    return fetText(5, 8,
        "<Institution_Name>" + QByteArray("<a>").repeated(kLevels) + "x" + QByteArray("</a>").repeated(kLevels)
            + "</Institution_Name>");
}

// The week has 64 x 288 = 18,432 cells, which makes nearly 37 million pairs of teacher and cell.
// There are no activities, so the cost comes from the week and the teachers alone.
QByteArray crowdedWeek()
{
    return fetText(64, 288, "<Teachers_List>" + repeated(2000, [](int i) {
        return "<Teacher><Name>T" + QByteArray::number(i) + "</Name></Teacher>";
    }) + "</Teachers_List>");
}

// Every activity has the subject S that the rule names, so the rule joins 5,000 rooms with 1,000
// activities, or 5 million pairs. Group numbers repeat after 100, so activities 1 and 101 both go
// to G0 and each group gets ten.
QByteArray largeRoomRule()
{
    const auto room = [](int i) { return "R" + QByteArray::number(i); };
    return fetText(5, 8,
        "<Teachers_List><Teacher><Name>T</Name></Teacher></Teachers_List><Students_List><Year><Name>Y</Name>"
            + repeated(100, [](int i) { return "<Group><Name>G" + QByteArray::number(i) + "</Name></Group>"; })
            + "</Year></Students_List><Rooms_List>"
            + repeated(5000, [&](int i) { return "<Room><Name>" + room(i) + "</Name></Room>"; })
            + "</Rooms_List><Activities_List>"
            + repeated(1000, [](int i) { return activity(i + 1, "T", "S", "G" + QByteArray::number(i % 100)); })
            + "</Activities_List><Space_Constraints_List><ConstraintSubjectPreferredRooms><Subject>S</Subject>"
            + repeated(5000, [&](int i) { return "<Preferred_Room>" + room(i) + "</Preferred_Room>"; })
            + "</ConstraintSubjectPreferredRooms></Space_Constraints_List>");
}

// Each group has one activity. The 200 teachers get 100 activities each and the 10 subjects 2,000
// each.
QByteArray largeYear()
{
    constexpr int kGroups = 20'000;
    return fetText(5, 8,
        "<Teachers_List>"
            + repeated(200, [](int i) { return "<Teacher><Name>T" + QByteArray::number(i) + "</Name></Teacher>"; })
            + "</Teachers_List><Students_List><Year><Name>Y</Name>"
            + repeated(kGroups, [](int i) { return "<Group><Name>G" + QByteArray::number(i) + "</Name></Group>"; })
            + "</Year></Students_List><Activities_List>"
            + repeated(kGroups,
                [](int i) {
                    return activity(i + 1, "T" + QByteArray::number(i % 200), "S" + QByteArray::number(i % 10),
                        "G" + QByteArray::number(i));
                })
            + "</Activities_List>");
}

void runWorst(const QTemporaryDir& dir, const QString& output)
{
    // Holds the generator rather than its text, so each large document is built only when its turn
    // comes.
    struct Case {
        const char* name;
        QByteArray (*text)();
    };
    const Case cases[] = {
        {"institution name nested 60,000 deep", nestedName},
        {"2,000 teachers on a week of 64 x 288", crowdedWeek},
        {"one rule of 5,000 rooms over 1,000 activities", largeRoomRule},
        {"a year of 20,000 groups", largeYear},
    };
    std::printf("%-9s %7s %8s  %s\n", "input kB", "ms", "peak MB", "case: outcome");
    for (const Case& c : cases) {
        const QString input = dir.filePath(QStringLiteral("worst.fet"));
        {
            // The inner block destroys the QFile, which flushes and closes it before the converter
            // opens the same path. Each case overwrites the file of the one before.
            QFile file(input);
            if (!file.open(QIODevice::WriteOnly) || file.write(c.text()) < 0) {
                std::printf("cannot write %s\n", qPrintable(input));
                return;
            }
        }
        // Comes after the input is written, so building the text does not count towards the peak.
        resetPeakMemory();
        QElapsedTimer timer;
        timer.start();
        QString outcome;
        try {
            const kt::ImportConversionResult result = kt::FetConverterService::convertFileNow(input, output);
            outcome = QStringLiteral("%1 sessions").arg(result.count(u"placed") + result.count(u"unplaced"));
        } catch (const kt::KTException& error) {
            // A refused file is an outcome like any other here: its message takes the place of the
            // session count, and the time and peak are still printed.
            outcome = error.message();
        }
        const qint64 ms = timer.elapsed();
        std::printf("%-9lld %7lld %8.1f  %s: %s\n", QFileInfo(input).size() / 1024, ms, peakMemoryKb() / 1024.0, c.name,
            qPrintable(outcome));
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    // Drops the console's messages, which would otherwise mix with the printed table.
    kt::Console::setSink([](const QString&) {});
    // Holds the converted documents and the generated inputs; the folder is deleted with its
    // contents when main returns.
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("bench.ktt"));
    if (!arguments.isEmpty() && arguments.first() == QStringLiteral("worst")) {
        runWorst(dir, output);
        return 0;
    }
    const bool corpus = !arguments.isEmpty() && arguments.first() == QStringLiteral("corpus");
    const QStringList rest = corpus ? arguments.mid(1) : arguments;
    // The folder stands first after "corpus" but second, behind the count, without it: "corpus
    // /data 1/4" and "10 /data" both use /data.
    const QString folder = corpus ? rest.value(0, kExamples) : rest.value(1, kExamples);
    if (!QFileInfo(folder).isDir()) {
        std::printf("no examples at %s (install fet-data)\n", qPrintable(folder));
        // Missing examples are not a failure, so a machine without the package still ends with 0.
        return 0;
    }
    if (corpus) {
        const QStringList shard = rest.value(1, QStringLiteral("0/1")).split(u'/');
        // "2/8" means shard 2 of 8. Without a slash the second part is empty and reads as 0, which
        // is raised to one shard holding every file.
        const int shards = std::max(1, shard.value(1).toInt());
        // Brings the shard into range, so "9/4" runs shard 3, the last one.
        runCorpus(folder, std::clamp(shard.value(0).toInt(), 0, shards - 1), shards, output);
        return 0;
    }
    // A count that is no number reads as 0 and is raised to 1.
    runLargest(std::max(1, rest.value(0, QStringLiteral("5")).toInt()), folder, output);
    return 0;
}
