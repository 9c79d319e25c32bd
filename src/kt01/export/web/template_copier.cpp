/*
 * Copies a fixed list of viewer files in order, each read whole into memory and then written with
 * writeBundleFile. copyTemplates starts copyAll, which calls copyFile per file and finally checks
 * for the start page. The first failure ends the run and leaves the files already written in
 * place. Errors gain text at each level, with the earlier exception passed along as the cause.
 */
#include "kt01/export/web/template_copier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/export/export_models.h"
#include "kt01/export/web/json_generator.h"
#include "kt01/utils/event_loop_yield.h"

namespace kt {

namespace {

QByteArray readSource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemException(file.errorString(), path);
    return file.readAll();
}

void copyFile(const QString& relativePath, const QString& sourceFolder, const QString& exportPath)
{
    try {
        const QByteArray bytes = readSource(sourceFolder + QLatin1Char('/') + relativePath);
        const QString target = exportPath + QLatin1Char('/') + relativePath;
        // The folder must exist before the write, because writeBundleFile only opens the file. For
        // js/viewer.js this makes the js folder under the export path; mkpath also succeeds when
        // the folder is already there.
        if (!QDir().mkpath(QFileInfo(target).absolutePath()))
            throw FileSystemException(QStringLiteral("Cannot create the folder"), QFileInfo(target).absolutePath());
        writeBundleFile(target, bytes);
    } catch (const std::exception& error) {
        throw ExportError(ExportErrorType::fileSystem,
            QStringLiteral("Failed to copy file ") + relativePath + QStringLiteral(": ") + fileErrorText(error),
            std::current_exception());
    }
}

void copyAll(const QString& sourceFolder, const QString& exportPath)
{
    for (const QString& relativePath : TemplateCopier::getTemplateFiles())
        copyFile(relativePath, sourceFolder, exportPath);
    if (!QFileInfo::exists(exportPath + QStringLiteral("/index.html")))
        throw ExportError(
            ExportErrorType::templateNotFound, QStringLiteral("index.html not found after template copy"));
}

}  // namespace

QStringList TemplateCopier::getTemplateFiles()
{
    // Each path serves for both reading and writing, so a subfolder named here appears in the
    // bundle too.
    return {QStringLiteral("index.html"), QStringLiteral("js/viewer.js"), QStringLiteral("css/styles.css"),
        QStringLiteral("favicon.ico")};
}

TemplateCopier::TemplateCopier(QString sourceFolder)
    : m_sourceFolder(std::move(sourceFolder))
{
}

QCoro::Task<> TemplateCopier::copyTemplates(QString exportPath) const
{
    try {
        copyAll(m_sourceFolder, exportPath);
    } catch (const std::exception& error) {
        // The outer type is fileSystem for every failure, including the templateNotFound raised by
        // copyAll; that one stays reachable through the cause.
        throw ExportError(ExportErrorType::fileSystem, QStringLiteral("Failed to copy templates: ") + errorText(error),
            std::current_exception());
    }
    // The copying above runs on the calling thread without a break, so the event loop gets its
    // turn only here, after the last file.
    QCoro::Task<> turn = yieldToEventLoop();
    co_await std::move(turn);
}

}  // namespace kt
