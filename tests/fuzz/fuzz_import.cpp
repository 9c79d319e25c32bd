#include "fuzz_import.h"

#include <QByteArray>
#include <QCoreApplication>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/imported_document_check.h"
#include "kt01/utils/console.h"

namespace kt::fuzz {

namespace {

// The application object the importers find in the program, and a silent console: the summary
// and the reader's progress lines would only slow the fuzzer down.
void setUpOnce()
{
    static int argc = 1;
    static char name[] = "fuzz_import";
    static char* argv[] = {name, nullptr};
    static const QCoreApplication application(argc, argv);
    Console::setSink([](const QString&) {});
}

}  // namespace

int runImport(const std::uint8_t* data, std::size_t size, const QString& inputPath,
    const import_conversion::PrepareFromBytes& prepare)
{
    static const bool ready = (setUpOnce(), true);
    (void)ready;
    // A copy, so that the input ends in a terminator like every QByteArray read from a file.
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const PreparedImport prepared = prepare(bytes, inputPath, CancellationToken());
        if (!prepared.checked)
            checkImportedDocumentOpens(prepared.document);
    } catch (const KTException&) {
        // The importer or the reader refused the input with a message for the user.
    }
    return 0;
}

}  // namespace kt::fuzz
