// Opens document files as the program opens one (read whole, parsed under the document limits,
// then the school read) and prints the time and outcome of each. Run it under /usr/bin/time -v
// for the peak memory of the whole process.
// With --write-short-strings PATH it first writes the document that once took 1.55 GB before it
// was refused: 9.8 million strings of 16 letters under a key the reader does not know (206 MB),
// and then opens it.
// Usage: document_open_bench [--write-short-strings PATH] [FILE ...]
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <QFile>
#include <QString>

#include "bench_support.h"
#include "kt01/environment/document_file.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/document_validator.h"
#include "kt01/objects/school.h"
#include "kt01/utils/console.h"
#include "kt01/utils/json.h"

using namespace kt;
using kt::bench::Clock;
using kt::bench::secondsSince;

namespace {

// Writes the strings in blocks, so that the writer itself holds little memory.
bool writeShortStrings(const QString& path)
{
    constexpr int kStrings = 9800000;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(R"({"document": {"school": {"unknown": [)");
    QByteArray block;
    char entry[32];
    for (int i = 0; i < kStrings; ++i) {
        const int length = std::snprintf(entry, sizeof entry, "%s\"abcdefgh%08d\"", i > 0 ? ",\n " : "", i);
        block.append(entry, length);
        if (block.size() > (1 << 20)) {
            file.write(block);
            block.clear();
        }
    }
    block += "]}}}";
    return file.write(block) == block.size();
}

std::string openDocument(const QString& path)
{
    try {
        const Json envelope = DocumentValidator::parseDocument(DocumentFile::readWhole(path));
        const Json* school = json::member(json::asObject(envelope, QStringLiteral("document")), "school");
        if (!school)
            return "refused: no school";
        const std::unique_ptr<School> read = School::fromJson(*school);
        return "read, " + std::to_string(read->sessions().size()) + " sessions";
    } catch (const std::exception& error) {
        return "refused: " + errorText(error).toStdString();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    Console::setSink([](const QString&) {});
    std::vector<QString> paths;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--write-short-strings") == 0 && i + 1 < argc) {
            paths.push_back(QString::fromLocal8Bit(argv[++i]));
            if (!writeShortStrings(paths.back())) {
                std::fprintf(stderr, "cannot write %s\n", argv[i]);
                return 1;
            }
        } else {
            paths.push_back(QString::fromLocal8Bit(argv[i]));
        }
    }
    std::printf("%10s %10s %10s  %s\n", "MB", "open (s)", "peak MB", "file: outcome");
    for (const QString& path : paths) {
        const Clock::time_point start = Clock::now();
        const std::string outcome = openDocument(path);
        const double seconds = secondsSince(start);
        std::printf("%10.1f %10.3f %10.1f  %s: %s\n", double(QFile(path).size()) / 1e6, seconds,
            double(bench::peakMemoryKb()) / 1024.0, path.toLocal8Bit().constData(), outcome.c_str());
    }
    return 0;
}
