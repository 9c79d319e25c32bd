/*
 * Turns a document's JSON into a file at a place the user has picked. saveDocumentAs goes from the
 * dialog to the path, then to the folder check and the writing, and gives an empty result as soon
 * as one of these stages fails. The writing goes through m_writer, which starts as
 * DocumentFile::writeAtomically and can be replaced with setWriter.
 */
#include "kt01/workspace/file_dialog_service.h"

#include <QDir>
#include <QFileInfo>

#include "kt01/environment/document_file.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/workspace/user_message.h"
#include "kt01/workspace/workspace_prompts.h"

namespace kt {
namespace {

const QString kExtension = QStringLiteral(".ktt");

}  // namespace

FileDialogService::FileDialogService(MessagesPanel& messages)
    : m_messages(messages)
    , m_writer([](const QString& path, const QByteArray& data) { DocumentFile::writeAtomically(path, data); })
{
}

QString FileDialogService::withoutKttExtension(const QString& name)
{
    // The ending goes whatever its case: "plan.KTT" has 8 characters, loses 4 and becomes "plan".
    if (name.endsWith(kExtension, Qt::CaseInsensitive))
        return name.left(name.size() - kExtension.size());
    return name;
}

QCoro::Task<std::optional<SaveAsResult>> FileDialogService::saveDocumentAs(QString defaultFileName, Json data)
{
    const QString suggested = withoutKttExtension(defaultFileName);
    const QByteArray text = QByteArray::fromStdString(data.dump());
    if (!m_prompts)
        co_return std::nullopt;
    std::optional<QString> chosen =
        co_await m_prompts->chooseSavePath(appStrings()->fileDialogSaveTimetableAs(), suggested, QStringLiteral("ktt"));
    // A cancelled dialog is the user's answer: nothing to tell them.
    if (!chosen || chosen->isEmpty())
        co_return std::nullopt;
    QString path = *chosen;
    // "plan.KTT" is kept as chosen rather than becoming "plan.KTT.ktt".
    if (!path.endsWith(kExtension, Qt::CaseInsensitive))
        path += kExtension;
    // absolutePath resolves a relative path against the current directory, so the message names a
    // full folder.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir(folder).exists()) {
        m_messages.showError(appStrings()->fileDialogInvalidPath(), appStrings()->fileDialogDirectoryMissing(folder));
        co_return std::nullopt;
    }
    try {
        m_writer(path, text);
    } catch (const FileSystemException& error) {
        const int code = error.osErrorCode();
        const auto strings = appStrings();
        // Code 28 gets the disk full title, code 13 the permission title and other codes the
        // general one; the detail is the error's own text in each case.
        const QString title = code == 28 ? strings->fileDialogDiskFull()
            : code == 13                 ? strings->guiEnvPermissionDenied()
                                         : strings->fileDialogCannotSaveFile();
        m_messages.showError(title, error.message());
        co_return std::nullopt;
    }
    co_return SaveAsResult{path};
}

}  // namespace kt
