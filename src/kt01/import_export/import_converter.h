// The one contract between the import wizard and the converter of every foreign format: a
// function from the input path and the output path to a task that writes a new document and
// reports its path, warnings and counts. A conversion parses and maps on a worker thread and
// touches no model object there; its finishing step on the caller's thread reads the document
// back as a school, which draws and raises `IDGenerator` ids (the counters have no lock), then
// writes it. Converters are stateless; every conversion owns what it reads.
#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace kt {

// One count of an import ("teachers", 12), for the summary the wizard may show.
struct ImportCount {
    QString label;
    qint64 value = 0;

    bool operator==(const ImportCount&) const = default;
};

struct ImportConversionResult {
    QString outputPath;
    // One text per warning code, in order of first occurrence.
    QStringList warnings;
    QList<ImportCount> counts;
};

// Raises an error whose message the wizard shows unchanged; on failure no file is left at the
// output path (an existing file there stays as it was).
using ImportConverter = std::function<QCoro::Task<ImportConversionResult>(QString inputPath, QString outputPath)>;

// What a conversion's worker step hands to its finishing step: the serialised document and what
// the result reports. Built without model objects, so on any thread.
struct PreparedImport {
    QByteArray document;
    QStringList warnings;
    QList<ImportCount> counts;
    // The console line up to the output path, which the finishing step appends: every format
    // ends its line with the path ("FetConverterService: imported ... -> ").
    QString summaryLead;
};

class DocumentLock;

namespace import_conversion {

// The lock on the output document that opening it takes, held for as long as the result lives,
// so that an import never replaces a document another window (of this program or another) has
// open. Raises StateError with the "open in another window" text when one holds it; returns
// none where no lock can be made (the write then fails or goes unprotected, as opening does).
std::unique_ptr<DocumentLock> lockOutput(const QString& outputPath);

// The finishing step, on the caller's thread: checks that the document opens, writes it
// atomically to the output path, prints the summary line and returns the result.
ImportConversionResult finish(PreparedImport prepared, const QString& outputPath);

// The refusal of a conversion that ran out of memory.
QString notEnoughMemoryMessage();

// Takes the output's lock (lockOutput), runs prepare on a worker thread, then finish on the
// calling thread. An allocation that fails in either ends the conversion with
// notEnoughMemoryMessage (a FormatException).
QCoro::Task<ImportConversionResult> convert(std::function<PreparedImport()> prepare, QString outputPath);

// The converter of a format read from one file: the worker reads the whole file (raising "File
// not found: <path>" when there is none, and refusing files above the import size cap) and
// prepares the document from its bytes; the rest is convert's.
using PrepareFromBytes = std::function<PreparedImport(const QByteArray& bytes, const QString& inputPath)>;
ImportConverter fileConverter(PrepareFromBytes prepare);

}  // namespace import_conversion
}  // namespace kt
