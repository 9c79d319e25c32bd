// Copies the viewer of a web timetable bundle (page, script, style sheet, icon) from the
// application's resources into the bundle folder. The export orchestrator owns one; tests may
// point it at another source folder.
#pragma once

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace kt {

class TemplateCopier {
public:
    // The viewer files inside the source folder and the bundle, in copy order.
    static QStringList getTemplateFiles();

    explicit TemplateCopier(QString sourceFolder = QStringLiteral(":/assets/html_export"));

    // Writes each viewer file under the export folder, making its subfolders. Raises
    // ExportError (fileSystem) "Failed to copy templates: " and the failing step's error.
    QCoro::Task<> copyTemplates(QString exportPath) const;

private:
    QString m_sourceFolder;
};

}  // namespace kt
