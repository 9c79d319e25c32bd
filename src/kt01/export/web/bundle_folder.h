// Where a web timetable bundle is built and where it ends up. The run writes into a hidden work
// folder beside the target and renames it into place only at the end, so a failed or cancelled
// run never leaves a partial bundle and never touches what was there before. An existing target
// is replaced only when it is a bundle an earlier export wrote (it holds the marker file);
// anything else at that path is refused and left as it is. Owned by the run that builds it.
#pragma once

#include <QString>

#include "kt01/export/export_models.h"

namespace kt {

class BundleFolder {
public:
    // The file every bundle holds, so that a later export knows the folder is one of its own.
    static constexpr const char* kMarkerFile = ".kestrune-timetable-export";

    // Checks the folder name (one safe path component) and the target, makes the base folder
    // with its parents, and creates the work folder holding the marker file. Raises ExportError
    // (fileSystem) with a message that names what is wrong.
    static BundleFolder create(const ExportConfig& config);

    const QString& workPath() const { return m_workPath; }
    const QString& targetPath() const { return m_targetPath; }

    // Renames the work folder to the target; an earlier bundle there is moved aside first and
    // removed afterwards (or put back when the rename fails). Raises ExportError (fileSystem).
    void moveIntoPlace();
    // Removes the work folder when it is still there; a failure is only logged.
    void cleanup() const;

private:
    BundleFolder(QString baseFolder, QString workPath, QString targetPath);

    QString m_baseFolder;
    QString m_workPath;
    QString m_targetPath;
};

}  // namespace kt
