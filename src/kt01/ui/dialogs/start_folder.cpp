/*
 * Picks the start folder by asking Qt for the documents location and checking that it exists on
 * disk.
 */
#include "kt01/ui/dialogs/start_folder.h"

#include <QDir>
#include <QStandardPaths>

namespace kt {

QString documentStartFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir(documents).exists())
        return documents;
    return QDir::homePath();
}

}  // namespace kt
