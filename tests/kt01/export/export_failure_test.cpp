// The sentences the user reads for a failed export: the catalogue's words for what went wrong and
// the system's reason, whatever wraps the error, never a class name or a category.
#include "kt01/export/export_failure.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

#include <QLocale>

#include <gtest/gtest.h>

#include "generated/messages.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/export/export_models.h"
#include "kt01/export/pdf/pdf_generation_exception.h"
#include "kt01/services/localization/message_lookup.h"

namespace kt {
namespace {

// The code picks the language, as "en", "de" or "fr" does below. The caller owns the catalogue;
// where a test dereferences the returned pointer on the spot, the catalogue lives only until the
// end of that statement, so nothing may keep a reference to it.
std::unique_ptr<S> failureCatalogue(const char* code)
{
    return lookupS(QLocale(QString::fromLatin1(code)));
}

// Makes the innermost error, the one that carries a path and an errno value. It comes back as an
// exception_ptr, so a row can use it directly or hand it to another exception as the cause.
std::exception_ptr failedFileError(const QString& path, int errorNumber)
{
    // The message is the system's own text for the number, in the local 8-bit encoding. The row
    // for EIO builds its expected text in the same way, so the test does not depend on how a
    // platform words it.
    return std::make_exception_ptr(
        FileSystemException(QString::fromLocal8Bit(std::strerror(errorNumber)), path, errorNumber));
}

// The outer error chooses the sentence and the inner one supplies path and reason. A configuration
// error around a file error on /srv/exports with ENOSPC speaks of the folder and the full disk; a
// generation error around one on Ada.pdf with EFBIG speaks of that file. Without a file error
// behind it, a configuration error asks for a base folder, a data error reports the missing time
// grid, and a generation error falls back to the unexpected failure.
TEST(ExportFailure, EachErrorGetsTheCataloguesSentence)
{
    // The same catalogue gives the expected fixed sentences and is passed to the function under
    // test. Sentences with a path or a reason are spelled out instead, so a change to their
    // wording in the catalogue has to be made here as well.
    const auto en = failureCatalogue("en");
    const QString folder = QStringLiteral("/srv/exports");
    const QString file = QStringLiteral("/srv/exports/Ada.pdf");
    // One row: a label that is printed when the row fails, the error as the export would throw it,
    // and the whole sentence expected for it.
    struct Case {
        const char* what;
        std::exception_ptr error;
        QString sentence;
    };
    // The bundle folder errors carry their folder and errno value themselves, without a nested
    // cause: notWritable with EACCES must read exactly like the configuration error that wraps a
    // file error with EACCES.
    const Case cases[] = {
        {"a full disk under the save location's probe",
            std::make_exception_ptr(PDFGenerationException::configuration(
                QStringLiteral("Cannot write to the save location"), failedFileError(folder, ENOSPC))),
            QStringLiteral("The files cannot be saved in the folder /srv/exports: the disk is full.")},
        {"a folder that cannot be made",
            std::make_exception_ptr(PDFGenerationException::configuration(
                QStringLiteral("Cannot create save location"), failedFileError(folder, EACCES))),
            QStringLiteral("The files cannot be saved in the folder /srv/exports: you have no permission to write "
                           "there.")},
        {"a blank save location",
            std::make_exception_ptr(
                PDFGenerationException::configuration(QStringLiteral("Save location cannot be empty"))),
            en->exportSelectBaseFolder()},
        {"no usable time grid",
            std::make_exception_ptr(PDFGenerationException::data(QStringLiteral("TimeCollection is missing"))),
            en->exportNoTimeGrid()},
        {"a PDF cut short, wrapped as unexpected",
            std::make_exception_ptr(PDFGenerationException::generation(
                QStringLiteral("An unexpected error occurred during PDF generation"), failedFileError(file, EFBIG))),
            QStringLiteral("The file /srv/exports/Ada.pdf could not be written: the file is too large.")},
        {"a web bundle's step on a full disk",
            std::make_exception_ptr(ExportError(ExportErrorType::fileSystem,
                QStringLiteral("Failed to generate timetables: No space left on device"),
                failedFileError(QStringLiteral("/srv/exports/Web/timetables/tt_sg_1.json"), ENOSPC))),
            QStringLiteral(
                "The file /srv/exports/Web/timetables/tt_sg_1.json could not be written: the disk is full.")},
        {"a web bundle's refusal of a folder no export wrote",
            std::make_exception_ptr(BundleFolderError(FolderProblem::notAnExport, QStringLiteral("/srv/Web"),
                QStringLiteral("The folder \"/srv/Web\" already exists"))),
            QStringLiteral("The folder /srv/Web already exists and was not made by a timetable export. Choose another "
                           "folder name; nothing in that folder was changed.")},
        {"a web bundle's folder name that is no folder name",
            std::make_exception_ptr(
                BundleFolderError(FolderProblem::badName, QStringLiteral(".."), QStringLiteral("The folder name"))),
            QStringLiteral(".. cannot be a folder name: give one name, not \".\" or \"..\", without \"/\", \"\\\" or "
                           "control characters.")},
        {"a web bundle without a base folder",
            std::make_exception_ptr(
                BundleFolderError(FolderProblem::noBaseFolder, QString(), QStringLiteral("No base folder"))),
            en->exportSelectBaseFolder()},
        {"a web bundle's folder that cannot be made, with the system's reason",
            std::make_exception_ptr(BundleFolderError(
                FolderProblem::notWritable, folder, QStringLiteral("Cannot create the folder"), EACCES)),
            QStringLiteral("The files cannot be saved in the folder /srv/exports: you have no permission to write "
                           "there.")},
        {"a web bundle's error without a cause",
            std::make_exception_ptr(
                ExportError(ExportErrorType::templateNotFound, QStringLiteral("index.html not found"))),
            en->exportUnexpectedFailure()},
        {"a workbook on a read-only disk", failedFileError(QStringLiteral("/srv/t.xlsx"), EROFS),
            QStringLiteral("The file /srv/t.xlsx could not be written: the disk is read-only.")},
        {"a reason the catalogue has no words for", failedFileError(file, EIO),
            QStringLiteral("The file /srv/exports/Ada.pdf could not be written: ")
                + QString::fromLocal8Bit(std::strerror(EIO)) + QStringLiteral(".")},
        {"a file-system error without a number",
            std::make_exception_ptr(FileSystemException(QStringLiteral("Cannot create directory"), file)),
            QStringLiteral("The file /srv/exports/Ada.pdf could not be written: the system gave no reason.")},
        {"anything else", std::make_exception_ptr(std::runtime_error("std::bad_function_call")),
            en->exportUnexpectedFailure()},
        {"a generation error without a file behind it",
            std::make_exception_ptr(
                PDFGenerationException::generation(QStringLiteral("Failed to generate individual timetable for Ada"),
                    std::make_exception_ptr(StateError(QStringLiteral("no layout"))))),
            en->exportUnexpectedFailure()},
    };
    for (const Case& c : cases) {
        // The exception is passed as a pointer and not thrown here, so one loop can serve rows of
        // unrelated exception types.
        const QString sentence = exportFailureMessage(*en, c.error);
        EXPECT_EQ(sentence, c.sentence) << c.what;
        // The equality check already fixes the text; this one also catches an expected sentence
        // that itself holds technical words. The runtime_error row has "std::" in its message, so
        // passing that message on would fail here.
        for (const char* technical : {"Exception", "ErrorCategory", "std::"})
            EXPECT_FALSE(sentence.contains(QLatin1String(technical))) << c.what;
    }
}

// Both the sentence and the reason set into it must come from the catalogue that is passed in. An
// English reason inside a German sentence would fail, and so would a colon joined on in one fixed
// style, since the French text has a space before it and the German has none.
TEST(ExportFailure, TheSentenceAndTheReasonSpeakTheCataloguesLanguage)
{
    // An exception_ptr can be examined repeatedly, so one error serves both languages.
    const std::exception_ptr full = std::make_exception_ptr(PDFGenerationException::configuration(
        QStringLiteral("Cannot write to the save location"), failedFileError(QStringLiteral("/srv/exports"), ENOSPC)));
    EXPECT_EQ(exportFailureMessage(*failureCatalogue("de"), full),
        QStringLiteral(
            "Die Dateien können nicht im Ordner /srv/exports gespeichert werden: der Datenträger ist voll."));
    EXPECT_EQ(exportFailureMessage(*failureCatalogue("fr"), full),
        QStringLiteral("Les fichiers ne peuvent pas être enregistrés dans le dossier /srv/exports : le disque est "
                       "plein."));
}

// Tests the reason alone, without the sentence around it. A reason has no full stop of its own,
// because the sentence ends with one.
TEST(ExportFailure, ReasonsByErrorNumber)
{
    const auto en = failureCatalogue("en");
    // Zero stands for an error that came without a number. EACCES and EPERM share one reason, as
    // do ENOENT and ENOTDIR. EMFILE has no words in the catalogue, so the system's own text is
    // expected.
    const std::pair<int, QString> cases[] = {
        {0, QStringLiteral("the system gave no reason")},
        {ENOSPC, QStringLiteral("the disk is full")},
        {EDQUOT, QStringLiteral("your disk quota is used up")},
        {EACCES, QStringLiteral("you have no permission to write there")},
        {EPERM, QStringLiteral("you have no permission to write there")},
        {EROFS, QStringLiteral("the disk is read-only")},
        {EFBIG, QStringLiteral("the file is too large")},
        {ENOENT, QStringLiteral("the folder does not exist")},
        {ENOTDIR, QStringLiteral("the folder does not exist")},
        {EMFILE, QString::fromLocal8Bit(std::strerror(EMFILE))},
    };
    // The number is printed with a failure, since two rows can expect the same reason.
    for (const auto& [number, reason] : cases)
        EXPECT_EQ(fileFailureReason(*en, number), reason) << number;
}

}  // namespace
}  // namespace kt
