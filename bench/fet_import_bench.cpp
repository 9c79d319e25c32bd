// Converts the largest FET examples of Debian's fet-data package and prints, per file, the time
// of the conversion and the peak memory of the process while it ran. Never fails on time.
//
//   fet_import_bench [count=5] [folder=/usr/share/doc/fet-data/examples]
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/fet/fet_converter_service.h"
#include "kt01/import_export/fet/fet_importer.h"
#include "kt01/import_export/fet/fet_xml_parser.h"
#include "kt01/import_export/imported_document_check.h"
#include "kt01/import_export/text_decoding.h"
#include "kt01/utils/console.h"

namespace {

// Resets the kernel's peak-RSS mark of this process (Linux 4.0 and later).
void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The peak resident memory since the last reset, in kB (VmHWM).
long peakMemoryKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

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
    const kt::FetData data =
        kt::FetXmlParser::parse(kt::text_import::decodeUtf8Lenient(kt::xml_import::readInputFile(path)));
    steps.parseMs = timer.restart();
    kt::FetImportResult result = kt::FetImporter().build(data, QStringLiteral("bench"));
    steps.mapMs = timer.restart();
    const QByteArray document = kt::xml_import::serialize(
        kt::xml_import::documentEnvelope(std::move(result.school), QStringLiteral("fet-xml")));
    steps.serializeMs = timer.restart();
    kt::checkImportedDocumentOpens(document);
    steps.checkMs = timer.restart();
    return steps;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QString folder =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("/usr/share/doc/fet-data/examples");
    if (!QFileInfo(folder).isDir()) {
        std::printf("no examples at %s (install fet-data)\n", qPrintable(folder));
        return 0;
    }
    QList<QFileInfo> files;
    QDirIterator it(folder, {QStringLiteral("*.fet")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QFileInfo(it.next()));
    std::sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) { return a.size() > b.size(); });
    files = files.mid(0, count);

    kt::Console::setSink([](const QString&) {});
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("bench.ktt"));
    std::printf("%-9s %7s %8s %9s %8s | %6s %6s %6s %6s | %s\n", "input kB", "ms", "peak MB", "output kB", "sessions",
        "parse", "map", "write", "check", "file");
    for (const QFileInfo& file : files) {
        resetPeakMemory();
        QElapsedTimer timer;
        timer.start();
        try {
            const kt::FetConversionResult result = kt::FetConverterService::convertFileNow(file.filePath(), output);
            const qint64 ms = timer.elapsed();
            const double peakMb = peakMemoryKb() / 1024.0;
            const Steps steps = timeSteps(file.filePath());
            std::printf("%-9lld %7lld %8.1f %9lld %8d | %6lld %6lld %6lld %6lld | %s\n", file.size() / 1024, ms, peakMb,
                QFileInfo(output).size() / 1024, result.importResult.placed + result.importResult.unplaced,
                steps.parseMs, steps.mapMs, steps.serializeMs, steps.checkMs,
                qPrintable(file.filePath().mid(folder.size() + 1)));
        } catch (const kt::KTException& error) {
            std::printf("%-10lld failed: %s (%s)\n", file.size() / 1024, qPrintable(error.message()),
                qPrintable(file.filePath()));
        }
    }
    return 0;
}
