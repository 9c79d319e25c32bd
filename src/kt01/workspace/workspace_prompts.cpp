/*
 * Builds the texts of four workspace questions, putting the file name in place of %1.
 */
#include "kt01/workspace/workspace_prompts.h"

namespace kt::prompt_text {

QString unsavedChanges(const QString& fileName)
{
    return QStringLiteral("The document \"%1\" has unsaved changes. Do you want to save them before closing?")
        .arg(fileName);
}

QString pendingSolution(const QString& fileName)
{
    // The compiler joins the adjacent literals into one string; the blank line sets the choice
    // apart from the facts.
    return QStringLiteral("\"%1\" has sessions placed by the solver that have not been confirmed.\n\n"
                          "Fix them as permanent sessions, or ignore and revert?")
        .arg(fileName);
}

QString saveFailed(const QString& fileName)
{
    return QStringLiteral("Failed to save %1. Do you want to quit anyway and lose your changes?").arg(fileName);
}

QString restoreBackup(const QString& fileName)
{
    // The space that ends the first literal keeps "closed" and "without" apart.
    return QStringLiteral("A backup file exists for \"%1\". This usually means the application was closed "
                          "without saving.\n\nDo you want to restore the backup?")
        .arg(fileName);
}

}  // namespace kt::prompt_text
