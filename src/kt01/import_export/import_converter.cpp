#include "kt01/import_export/import_converter.h"

#include <exception>
#include <memory>
#include <new>

#include <QFileInfo>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/imported_document_check.h"
#include "kt01/import_export/xml_import.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/utils/console.h"
#include "kt01/utils/id_generator.h"
#include "kt01/utils/worker_task.h"
#include "kt01/workspace/document_lock.h"

namespace kt {

ImportFaultsException::ImportFaultsException(QString checked, QString intro, QStringList faults, QString message)
    : FormatException(message.isEmpty() ? (QStringList{intro} + faults).join(u'\n') : std::move(message))
    , m_checked(std::move(checked))
    , m_intro(std::move(intro))
    , m_faults(std::move(faults))
{
}

qint64 importCountOf(const QList<ImportCount>& counts, QStringView label)
{
    for (const ImportCount& count : counts) {
        if (count.label == label)
            return count.value;
    }
    return 0;
}

namespace import_conversion {

namespace {

// The failure of a conversion, as the format reports it.
[[noreturn]] void raiseRefusal(const std::exception_ptr& failure, const std::function<void(const QString&)>& refuse)
{
    QString message;
    try {
        std::rethrow_exception(failure);
    } catch (const CancelledException&) {
        // The user stopped it: nothing to report as the format's failure.
        throw;
    } catch (const std::bad_alloc&) {
        // The allocation that failed has been unwound, and nothing was written.
        message = notEnoughMemoryMessage();
        if (!refuse)
            throw FormatException(message);
    } catch (const KTException& error) {
        if (!refuse)
            throw;
        message = error.message();
    } catch (const std::exception& error) {
        if (!refuse)
            throw;
        message = errorText(error);
    }
    refuse(message);
    // A refusal that returned is a fault of its format; the failure is not lost for it.
    std::rethrow_exception(failure);
}

// Hands the pages of the memory freed so far back to the system. A worker thread allocates from
// an allocator arena of its own, which keeps what the conversion freed (its parsed file and its
// school JSON, several times the document) while the calling thread reads the document back
// from fresh pages: without this an import's peak held both.
void releaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace

Completion completed(PreparedImport prepared)
{
    // A completion is copyable; what it hands over is moved out once.
    return [prepared = std::make_shared<PreparedImport>(std::move(prepared))]() { return std::move(*prepared); };
}

ImportConversionResult finish(PreparedImport prepared, const QString& outputPath)
{
    if (prepared.checked)
        xml_import::writeDocument(prepared.document, outputPath);
    else
        xml_import::writeCheckedDocument(prepared.document, outputPath);
    Console::print(prepared.summaryLead + outputPath);
    return ImportConversionResult{outputPath, std::move(prepared.warnings), std::move(prepared.counts)};
}

PreparedImport checkedHere(PreparedImport prepared, Json school, const CancellationToken& cancellation)
{
    const IDGenerator::ThreadScope ownCounters;
    checkImportedDocumentOpens(prepared.document, std::move(school), cancellation);
    prepared.checked = true;
    return prepared;
}

std::unique_ptr<DocumentLock> lockOutput(const QString& outputPath)
{
    auto lock = std::make_unique<DocumentLock>(outputPath);
    switch (lock->lock()) {
    case DocumentLock::Outcome::locked:
        return lock;
    case DocumentLock::Outcome::unavailable:
        return nullptr;
    case DocumentLock::Outcome::heldElsewhere:
        break;
    }
    throw StateError(appStrings()->guiEnvFileOpenElsewhereDetail(QFileInfo(outputPath).fileName()));
}

QString notEnoughMemoryMessage()
{
    return appStrings()->importNotEnoughMemory();
}

QCoro::Task<ImportConversionResult> convert(Conversion conversion, QString outputPath, CancellationToken cancellation)
{
    cancellation.throwIfCancelled();
    if (conversion.start)
        conversion.start();
    // Before any work: the import would replace a document open elsewhere.
    const std::unique_ptr<DocumentLock> lock = lockOutput(outputPath);
    // A file whose import asks for more memory than the machine gives is refused like any other.
    std::exception_ptr failure;
    try {
        // A cancel ends the wait at once: the work stops at its next look at the token and frees
        // what it built on its own thread, and nothing of it is written.
        QCoro::Task<Completion> working = runInWorkerUntilCancelled<Completion>(
            [work = std::move(conversion.work), cancellation]() {
                Completion complete = work(cancellation);
                releaseFreedMemory();
                return complete;
            },
            cancellation);
        const Completion complete = co_await std::move(working);
        // A cancel that came while the worker finished still writes nothing.
        cancellation.throwIfCancelled();
        // Reading the document back builds model objects, which belong to this thread.
        co_return finish(complete(), outputPath);
    } catch (...) {
        failure = std::current_exception();
    }
    raiseRefusal(failure, conversion.refuse);
}

QCoro::Task<ImportConversionResult> convert(Prepare prepare, QString outputPath, CancellationToken cancellation)
{
    Conversion conversion;
    conversion.work = [prepare = std::move(prepare)](
                          const CancellationToken& token) { return completed(prepare(token)); };
    return convert(std::move(conversion), std::move(outputPath), std::move(cancellation));
}

ImportConverter fileConverter(PrepareFromBytes prepare)
{
    // Not a coroutine itself: the task it returns holds copies of everything, so the converter
    // may be dropped while the task runs.
    return [prepare = std::move(prepare)](QString inputPath, QString outputPath, CancellationToken cancellation) {
        return convert(
            [prepare, inputPath](const CancellationToken& token) {
                return prepare(xml_import::readInputFile(inputPath), inputPath, token);
            },
            std::move(outputPath), std::move(cancellation));
    };
}

ImportConverter reportingFileConverter(QString service, QString errorPrefix, CompletionFromBytes work)
{
    return [service = std::move(service), errorPrefix = std::move(errorPrefix), work = std::move(work)](
               QString inputPath, QString outputPath, CancellationToken cancellation) {
        Conversion conversion;
        conversion.start = [service, inputPath]() {
            xml_import::checkInputFile(inputPath);
            Console::print(service + QStringLiteral(": Processing ") + inputPath);
        };
        conversion.work = [work, inputPath](const CancellationToken& token) {
            return work(xml_import::readInputFile(inputPath), inputPath, token);
        };
        conversion.refuse = [service, errorPrefix, inputPath](const QString& message) {
            Console::print(service + QStringLiteral(": Error parsing ") + inputPath + QStringLiteral(": ") + message);
            throw FormatException(errorPrefix + message);
        };
        return convert(std::move(conversion), std::move(outputPath), std::move(cancellation));
    };
}

}  // namespace import_conversion
}  // namespace kt
