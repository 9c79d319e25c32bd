// The one contract between the import wizard and the converter of every foreign format: a
// function from the input path, the output path and a cancellation token to a task that writes a
// new document and reports its path, warnings and counts. A conversion parses and maps on a
// worker thread, looking at the token between records, so that the wizard's Cancel stops it
// within a moment and nothing is written; the
// document is read back as a school to check that it opens, on the worker with id counters of
// its own where the format allows, else on the caller's thread (reading draws and raises
// `IDGenerator` ids, whose process-wide counters have no lock); the finishing step on the
// caller's thread writes it. Converters are stateless; every conversion owns what it reads.
#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <qcoro/qcorotask.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/utils/cancellation_token.h"
#include "kt01/utils/json.h"

namespace kt {

// One count of an import ("teachers", 12), for the summary the wizard may show.
struct ImportCount {
    QString label;
    qint64 value = 0;

    bool operator==(const ImportCount&) const = default;
};

// The value counted under the label; 0 where the counts hold no such label.
qint64 importCountOf(const QList<ImportCount>& counts, QStringView label);

// What every conversion reports, whatever the format.
struct ImportConversionResult {
    QString outputPath;
    // One text per warning code, in order of first occurrence.
    QStringList warnings;
    QList<ImportCount> counts;

    // The value counted under the label; 0 where the format counts no such thing.
    qint64 count(QStringView label) const { return importCountOf(counts, label); }
};

// An input refused for faults the user can mend in the file, each named on a line of its own:
// the wizard lists them under the introduction instead of showing one message, and logs
// "<checked> validation failed" ("template"). The message is the given one, else the
// introduction and the lines, one to a line.
class ImportFaultsException : public FormatException {
public:
    ImportFaultsException(QString checked, QString intro, QStringList faults, QString message = {});

    const QString& checked() const { return m_checked; }
    const QString& intro() const { return m_intro; }
    const QStringList& faults() const { return m_faults; }

private:
    QString m_checked;
    QString m_intro;
    QStringList m_faults;
};

// Raises an error whose message the wizard shows unchanged (ImportFaultsException, listed), or
// CancelledException once the token is cancelled; on failure no file is left at the output path
// (an existing file there stays as it was).
using ImportConverter = std::function<QCoro::Task<ImportConversionResult>(
    QString inputPath, QString outputPath, CancellationToken cancellation)>;

// What a conversion's worker step hands to its finishing step: the serialised document and what
// the result reports. Made on any thread.
struct PreparedImport {
    QByteArray document;
    // Whether the document has been read back as a school where it was made: the finishing
    // step then only writes it.
    bool checked = false;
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

// The prepared document checked on the thread that made it, a worker's included: its school is
// read from the tree it was serialised from (checkImportedDocumentOpens) with id counters of this
// thread's own (IDGenerator::ThreadScope), and the result is marked checked. Raises what the
// check raises, CancelledException once the token is cancelled.
PreparedImport checkedHere(PreparedImport prepared, Json school, const CancellationToken& cancellation);

// The refusal of a conversion that ran out of memory.
QString notEnoughMemoryMessage();

// What the worker hands back to the caller's thread: the last step before the document is checked
// and written. Most formats have it return what the worker prepared; one whose ids come from the
// model's counters (which have no lock) draws them there.
using Completion = std::function<PreparedImport()>;
// The completion that hands over what the worker prepared.
Completion completed(PreparedImport prepared);

// The steps of one conversion, every format's the same:
// - start (may be empty), on the caller's thread before the output is locked: checks the input
//   and announces the work; what it raises reaches the caller as it is;
// - work, on a worker thread: reads, parses and maps, up to the completion, raising
//   CancelledException (throwIfCancelled) between records once the token is cancelled;
// - refuse (may be empty): given the message of any failure once the output is locked (an
//   allocation that failed gives notEnoughMemoryMessage), it raises the error the format reports.
//   Without it a failure is raised as it is, and a failed allocation as a FormatException. A
//   cancelled conversion is no failure: its CancelledException passes refuse by.
struct Conversion {
    std::function<void()> start;
    std::function<Completion(const CancellationToken& cancellation)> work;
    std::function<void(const QString& message)> refuse;
};

// Runs start, takes the output's lock (lockOutput), runs work on a worker thread, then the
// completion and finish on the calling thread. The token is looked at before the lock is taken
// and once more before anything is written: a conversion cancelled at any point before the
// write raises CancelledException and leaves no file.
QCoro::Task<ImportConversionResult> convert(Conversion conversion, QString outputPath, CancellationToken cancellation);

// The same with a worker step that prepares the document itself.
using Prepare = std::function<PreparedImport(const CancellationToken& cancellation)>;
QCoro::Task<ImportConversionResult> convert(Prepare prepare, QString outputPath, CancellationToken cancellation);

// The converter of a format read from one file: the worker reads the whole file (raising "File
// not found: <path>" when there is none, and refusing files above the import size cap) and
// prepares the document from its bytes; the rest is convert's.
using PrepareFromBytes = std::function<PreparedImport(
    const QByteArray& bytes, const QString& inputPath, const CancellationToken& cancellation)>;
ImportConverter fileConverter(PrepareFromBytes prepare);

// The converter of a format that reports itself on the console and wraps its failures: the input
// is checked first ("File not found: <path>" raised as it is), "<service>: Processing <path>"
// printed, and every later failure printed as "<service>: Error parsing <path>: <message>" and
// raised as a FormatException "<errorPrefix><message>". The worker's bytes make a completion,
// for a format that finishes its document on the caller's thread.
using CompletionFromBytes =
    std::function<Completion(const QByteArray& bytes, const QString& inputPath, const CancellationToken& cancellation)>;
ImportConverter reportingFileConverter(QString service, QString errorPrefix, CompletionFromBytes work);

}  // namespace import_conversion

// What every converter service has alike: converter(), the conversion the wizard calls, and
// convertFile, which runs that conversion for a caller that awaits it directly. A format read
// from one file has the converter given here, whose worker step is prepareChecked and writes the
// document it prepares; any other format hides it with its own.
template <typename Service>
class ConverterService {
public:
    static ImportConverter converter() { return import_conversion::fileConverter(&prepareChecked); }

    // The service's `prepare(bytes, inputPath, cancellation)`, its document checked where it was
    // made (import_conversion::checkedHere).
    static PreparedImport prepareChecked(
        const QByteArray& bytes, const QString& inputPath, const CancellationToken& cancellation)
    {
        auto prepared = Service::prepare(bytes, inputPath, cancellation);
        return import_conversion::checkedHere(
            std::move(prepared.document), std::move(prepared.importResult.school), cancellation);
    }

    static QCoro::Task<ImportConversionResult> convertFile(
        QString inputPath, QString outputPath, CancellationToken cancellation = {})
    {
        return Service::converter()(std::move(inputPath), std::move(outputPath), std::move(cancellation));
    }
};

}  // namespace kt
