#include "kt01/import_export/import_converter.h"

#include <new>

#include <QFileInfo>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/xml_import.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/utils/console.h"
#include "kt01/utils/worker_task.h"
#include "kt01/workspace/document_lock.h"

namespace kt::import_conversion {

ImportConversionResult finish(PreparedImport prepared, const QString& outputPath)
{
    xml_import::writeCheckedDocument(prepared.document, outputPath);
    Console::print(prepared.summaryLead + outputPath);
    return ImportConversionResult{outputPath, std::move(prepared.warnings), std::move(prepared.counts)};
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

QCoro::Task<ImportConversionResult> convert(std::function<PreparedImport()> prepare, QString outputPath)
{
    // A file whose import asks for more memory than the machine gives is refused like any other:
    // the allocation that failed has been unwound, and nothing was written.
    // Before any work: the import would replace a document open elsewhere.
    const std::unique_ptr<DocumentLock> lock = lockOutput(outputPath);
    try {
        QCoro::Task<PreparedImport> preparing = runInWorker<PreparedImport>(std::move(prepare));
        PreparedImport prepared = co_await std::move(preparing);
        co_return finish(std::move(prepared), outputPath);
    } catch (const std::bad_alloc&) {
        throw FormatException(notEnoughMemoryMessage());
    }
}

ImportConverter fileConverter(PrepareFromBytes prepare)
{
    // Not a coroutine itself: the task it returns holds copies of everything, so the converter
    // may be dropped while the task runs.
    return [prepare = std::move(prepare)](QString inputPath, QString outputPath) {
        return convert([prepare, inputPath]() { return prepare(xml_import::readInputFile(inputPath), inputPath); },
            std::move(outputPath));
    };
}

}  // namespace kt::import_conversion
