#include "kt01/export/export_failure.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include <QFileInfo>

#include "generated/messages.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/export/export_models.h"
#include "kt01/export/pdf/pdf_generation_exception.h"

namespace kt {

namespace {

// Causes are followed this deep at most: a chain is short, but it is not ours to trust.
constexpr int kMaxCauseDepth = 16;

// What an export's error says once its wrappers (the PDF export's and the web bundle's errors) are
// opened: the PDF export's category, when it raised one, and the file-system error at the bottom
// of the causes, when there is one.
struct FailureParts {
    std::optional<ErrorCategory> category;
    std::optional<FileSystemException> fileSystem;
    // The web bundle's refusal of its folder, or its failure to make or rename one.
    std::optional<BundleFolderError> folder;
};

FailureParts partsOf(const std::exception_ptr& error)
{
    FailureParts parts;
    std::exception_ptr current = error;
    for (int depth = 0; current && depth < kMaxCauseDepth; ++depth) {
        try {
            std::rethrow_exception(current);
        } catch (const PDFGenerationException& pdf) {
            if (!parts.category)
                parts.category = pdf.category();
            current = pdf.cause();
        } catch (const BundleFolderError& folder) {
            parts.folder = folder;
            break;
        } catch (const ExportError& bundle) {
            current = bundle.cause();
        } catch (const FileSystemException& file) {
            parts.fileSystem = file;
            break;
        } catch (...) {
            break;
        }
    }
    return parts;
}

QString fileSystemSentence(const S& strings, const FileSystemException& error, bool aboutTheFolder)
{
    const QString reason = fileFailureReason(strings, error.osErrorCode());
    if (aboutTheFolder || QFileInfo(error.path()).isDir())
        return strings.exportFolderNotWritable(error.path(), reason);
    return strings.exportFileNotWritten(error.path(), reason);
}

QString folderSentence(const S& strings, const BundleFolderError& error)
{
    switch (error.problem()) {
    case FolderProblem::notAnExport:
        return strings.exportFolderNotAnExport(error.path());
    case FolderProblem::badName:
        return strings.exportFolderNameNotAllowed(error.path());
    case FolderProblem::noBaseFolder:
        return strings.exportSelectBaseFolder();
    case FolderProblem::notWritable:
        break;
    }
    return strings.exportFolderNotWritable(error.path(), fileFailureReason(strings, error.osErrorCode()));
}

}  // namespace

QString exportFailureMessage(const S& strings, const std::exception_ptr& error)
{
    const FailureParts parts = partsOf(error);
    if (parts.category == ErrorCategory::data)
        return strings.exportNoTimeGrid();
    // A configuration error concerns the save location, a folder.
    const bool aboutTheFolder = parts.category == ErrorCategory::configuration;
    if (parts.fileSystem)
        return fileSystemSentence(strings, *parts.fileSystem, aboutTheFolder);
    if (parts.folder)
        return folderSentence(strings, *parts.folder);
    // The one configuration error without a file-system cause is a blank location.
    return aboutTheFolder ? strings.exportSelectBaseFolder() : strings.exportUnexpectedFailure();
}

QString fileFailureReason(const S& strings, int errorNumber)
{
    switch (errorNumber) {
    case 0:
        return strings.fileReasonUnknown();
    case ENOSPC:
        return strings.fileReasonDiskFull();
    case EDQUOT:
        return strings.fileReasonQuotaExceeded();
    case EACCES:
    case EPERM:
        return strings.fileReasonPermissionDenied();
    case EROFS:
        return strings.fileReasonReadOnly();
    case EFBIG:
        return strings.fileReasonTooLarge();
    case ENOENT:
    case ENOTDIR:
        return strings.fileReasonFolderMissing();
    default:
        return QString::fromLocal8Bit(std::strerror(errorNumber));
    }
}

}  // namespace kt
