/*
 * Runs WorkspaceDialogs against real dialogs and checks both what they show and what the waiting
 * task returns. A test first installs an opened-hook, then starts a question through waitForTask;
 * the hook receives the dialog while the question is pending and clicks, accepts or rejects it,
 * which lets the task finish. Hooks and test bodies share captured variables for the title, text,
 * folder or name that was on screen. The hook therefore has to be in place before the question is
 * asked.
 */
#include "kt01/ui/dialogs/workspace_dialogs.h"

#include <memory>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "kt01/services/localization/app_strings.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "kt01/ui/dialogs/choice_dialog.h"
#include "kt01/ui/dialogs/start_folder.h"
#include "kt01/ui/support/layout_checks.h"
#include "kt01/ui/support/screenshot.h"
#include "support/scoped_env.h"

namespace kt {
namespace {

using test::waitForTask;

// Holds the parent window, the dialogs under test and the texts of the dialog answered last. A
// test may destroy the window early to see how the questions behave without a parent.
class WorkspaceDialogsTest : public ::testing::Test {
protected:
    // Answers every choice dialog by clicking the button with that value (none: closes it).
    void answerWith(std::optional<QString> value)
    {
        // The value is captured by copy because the hook runs after answerWith has returned. A
        // failing ASSERT inside leaves the hook, not the calling test.
        dialogs.setOpenedHook([this, value](QDialog* dialog) {
            auto* choice = dynamic_cast<ChoiceDialog*>(dialog);
            ASSERT_NE(choice, nullptr);
            shownText = choice->text();
            shownTitle = choice->windowTitle();
            if (!value) {
                choice->reject();
                return;
            }
            // The button is found by its choice value rather than its label, so the lookup does
            // not depend on the display language.
            QPushButton* button = choice->buttonFor(*value);
            ASSERT_NE(button, nullptr) << value->toStdString();
            QTest::mouseClick(button, Qt::LeftButton);
        });
    }

    // Declared before dialogs, which takes the raw pointer in its initialiser. Members are
    // destroyed in reverse order, so dialogs goes first and the window after it.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    WorkspaceDialogs dialogs{window.get()};
    // Overwritten by every dialog that answerWith handles, so after several questions it describes
    // the last one.
    QString shownTitle;
    QString shownText;
};

TEST_F(WorkspaceDialogsTest, UnsavedChangesAnswersWithTheClickedButton)
{
    for (const QString& choice : {kChoiceCancel, kChoiceDiscard, kChoiceSave}) {
        answerWith(choice);
        EXPECT_EQ(waitForTask(dialogs.askUnsavedChanges("plan.ktt")), choice);
    }
    EXPECT_EQ(shownTitle, QStringLiteral("Unsaved Changes"));
    EXPECT_EQ(shownText,
        QStringLiteral("The document \"plan.ktt\" has unsaved changes. Do you want to save them before closing?"));
    // Closing the dialog is distinct from clicking Cancel: it yields no value, whereas the button
    // yields kChoiceCancel.
    answerWith(std::nullopt);
    EXPECT_EQ(waitForTask(dialogs.askUnsavedChanges("plan.ktt")), std::nullopt);
}

TEST_F(WorkspaceDialogsTest, PendingSolutionSaveFailedAndRestoreQuestions)
{
    answerWith(kChoiceFix);
    EXPECT_EQ(waitForTask(dialogs.askPendingSolution("plan.ktt")), kChoiceFix);
    EXPECT_EQ(shownText,
        QStringLiteral("\"plan.ktt\" has sessions placed by the solver that have not been confirmed.\n\n"
                       "Fix them as permanent sessions, or ignore and revert?"));
    // The buttons of this question carry the strings "true" and "false", and the task turns the
    // clicked one into a bool.
    answerWith(QStringLiteral("true"));
    EXPECT_TRUE(waitForTask(dialogs.askQuitAfterSaveFailure("plan.ktt")));
    EXPECT_EQ(shownText, QStringLiteral("Failed to save plan.ktt. Do you want to quit anyway and lose your changes?"));
    answerWith(QStringLiteral("false"));
    EXPECT_FALSE(waitForTask(dialogs.askQuitAfterSaveFailure("plan.ktt")));
    // Closing the question without an answer counts as false, so the program is not quit and the
    // changes are not lost.
    answerWith(std::nullopt);
    EXPECT_FALSE(waitForTask(dialogs.askQuitAfterSaveFailure("plan.ktt")));
    answerWith(kChoiceRestore);
    EXPECT_EQ(waitForTask(dialogs.askRestoreBackup("plan.ktt")), kChoiceRestore);
    EXPECT_EQ(shownTitle, QStringLiteral("Restore Backup?"));
}

TEST_F(WorkspaceDialogsTest, TheQuestionsSpeakTheUsersLanguage)
{
    updateAppStrings(QLocale(QStringLiteral("de")));
    const std::unique_ptr<ChoiceDialog> unsaved(WorkspaceDialogs::unsavedChangesDialog("plan.ktt", window.get()));
    const std::unique_ptr<ChoiceDialog> restore(WorkspaceDialogs::restoreBackupDialog("plan.ktt", window.get()));
    // English is restored before the checks, which also proves that a dialog already built keeps
    // the German texts it was created with.
    updateAppStrings(QLocale(QStringLiteral("en")));
    EXPECT_EQ(unsaved->windowTitle(), QStringLiteral("Ungespeicherte Änderungen"));
    EXPECT_EQ(unsaved->buttonFor(kChoiceDiscard)->text(), QStringLiteral("Verwerfen"));
    EXPECT_EQ(restore->buttonFor(kChoiceDiscard)->text(), QStringLiteral("Sicherung verwerfen"));
}

TEST_F(WorkspaceDialogsTest, NothingIsAskedOnceTheWindowIsGone)
{
    bool opened = false;
    dialogs.setOpenedHook([&](QDialog*) { opened = true; });
    // Destroys the parent before anything is asked. The questions must then finish at once with
    // their no-answer results, nullopt or false, since this hook answers nothing.
    window.reset();
    EXPECT_FALSE(dialogs.isMounted());
    EXPECT_EQ(waitForTask(dialogs.askUnsavedChanges("plan.ktt")), std::nullopt);
    EXPECT_FALSE(waitForTask(dialogs.askQuitAfterSaveFailure("plan.ktt")));
    EXPECT_FALSE(opened);
}

TEST_F(WorkspaceDialogsTest, TheSaveDialogSuggestsTheNameAndGivesThePath)
{
    QTemporaryDir dir;
    const QString chosen = dir.filePath("Lyce_Saint-Jean_2024.ktt");
    QString suggested;
    dialogs.setOpenedHook([&](QDialog* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(files->windowTitle(), QStringLiteral("Save Timetable As"));
        EXPECT_EQ(files->acceptMode(), QFileDialog::AcceptSave);
        // The name is read before selectFile replaces the content of the edit. If the dialog has
        // no such child, suggested stays empty and the comparison below fails.
        if (auto* nameEdit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            suggested = nameEdit->text();
        files->setDirectory(dir.path());
        files->selectFile(chosen);
        // QFileDialog declares accept as protected, so it is called by name through the
        // meta-object system.
        QMetaObject::invokeMethod(files, "accept");
    });
    EXPECT_EQ(waitForTask(dialogs.chooseSavePath("Save Timetable As", "Lyce_Saint-Jean_2024", "ktt")), chosen);
    EXPECT_EQ(suggested, QStringLiteral("Lyce_Saint-Jean_2024"));

    dialogs.setOpenedHook([](QDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(waitForTask(dialogs.chooseSavePath("Save Timetable As", "plan", "ktt")), std::nullopt);
}

// The save dialog opens in the user's documents folder (home when there is none), not in the
// folder the program was started from.
TEST_F(WorkspaceDialogsTest, TheSaveDialogStartsInTheDocumentsFolder)
{
    QTemporaryDir home;
    // Both variables are redirected because Qt on Linux finds the documents folder through the
    // user-dirs file in the configuration folder, and falls back on the home folder.
    const test::ScopedEnv homeEnv("HOME", QFile::encodeName(home.path()));
    const test::ScopedEnv configEnv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(".config")));
    const QString documents = home.filePath("Documents");

    // The case without the folder has to come first, since the second pass creates Documents and
    // nothing removes it between passes.
    for (const bool withDocuments : {false, true}) {
        SCOPED_TRACE(withDocuments ? "with Documents" : "without Documents");
        if (withDocuments) {
            ASSERT_TRUE(QDir().mkpath(documents));
        }
        const QString expected = withDocuments ? documents : home.path();
        // Canonical paths are compared so that a temporary folder reached through a symbolic link
        // still matches.
        EXPECT_EQ(QDir(documentStartFolder()).canonicalPath(), QDir(expected).canonicalPath());
        QString shown;
        // Captures a local of this pass by reference, so the hook is installed anew in each pass.
        dialogs.setOpenedHook([&](QDialog* dialog) {
            shown = qobject_cast<QFileDialog*>(dialog)->directory().canonicalPath();
            dialog->reject();
        });
        EXPECT_EQ(waitForTask(dialogs.chooseSavePath("Save Timetable As", "plan", "ktt")), std::nullopt);
        EXPECT_EQ(shown, QDir(expected).canonicalPath());
    }
}

TEST_F(WorkspaceDialogsTest, Screenshots)
{
    struct Shot {
        ChoiceDialog* dialog;
        const char* name;
    };
    const Shot shots[] = {
        {WorkspaceDialogs::unsavedChangesDialog("Lycée Saint-Jean.ktt", nullptr), "unsaved_changes_dialog"},
        {WorkspaceDialogs::pendingSolutionDialog("Lycée Saint-Jean.ktt", nullptr), "pending_solution_dialog"},
        {WorkspaceDialogs::restoreBackupDialog("Lycée Saint-Jean.ktt", nullptr), "restore_backup_dialog"},
    };
    for (const Shot& shot : shots) {
        // The dialogs are created without a parent, so nothing else would delete them; each is
        // owned from here to the end of its pass.
        std::unique_ptr<ChoiceDialog> owned(shot.dialog);
        owned->show();
        EXPECT_TRUE(test::saveScreenshot(*owned, QString::fromLatin1(shot.name), std::nullopt)) << shot.name;
        EXPECT_EQ(test::clippedWidgets(*owned), test::WidgetFaults()) << shot.name;
    }
}

}  // namespace
}  // namespace kt
