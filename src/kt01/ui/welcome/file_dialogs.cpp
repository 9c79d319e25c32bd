/*
 * Asks for files and folders through awaitable tasks, with a replaceable provider behind
 * FileDialogs::current. The desktop provider sets up a QFileDialog for each question and leaves
 * the waiting and the reading of the result to chosenPath. The scripted provider shows nothing: it
 * logs each question and takes its replies from a queue. In both, an empty optional means that no
 * path was chosen.
 */
#include "kt01/ui/welcome/file_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

#include "kt01/ui/dialogs/dialog_answer.h"
#include "kt01/ui/dialogs/start_folder.h"

namespace kt {

namespace {

class DesktopFileDialogs : public FileDialogs {
public:
    QCoro::Task<std::optional<QString>> pickDocument(QWidget* parent) override
    {
        auto* dialog = new QFileDialog(
            parent, QString(), documentStartFolder(), QStringLiteral("Kestrune Timetable (*.ktt *.KTT)"));
        dialog->setFileMode(QFileDialog::ExistingFile);
        // Not a coroutine itself: the dialog is set up during the call, and the task from
        // chosenPath is handed on.
        return chosenPath(dialog);
    }

    QCoro::Task<std::optional<QString>> pickFile(QWidget* parent, QString title, QStringList filters) override
    {
        auto* dialog = new QFileDialog(parent, title, documentStartFolder());
        dialog->setFileMode(QFileDialog::ExistingFile);
        if (!filters.isEmpty())
            dialog->setNameFilters(filters);
        return chosenPath(dialog);
    }

    QCoro::Task<std::optional<QString>> pickFolder(QWidget* parent, QString title) override
    {
        auto* dialog = new QFileDialog(parent, title, documentStartFolder());
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        return chosenPath(dialog);
    }

    QCoro::Task<std::optional<QString>> pickSavePath(
        QWidget* parent, QString title, QString proposedPath, QString extension) override
    {
        const QFileInfo proposed(proposedPath);
        // A bare name such as "plan.ktt" would resolve against the working directory, so only a
        // proposal with a slash sets the folder: "/home/u/plan.ktt" opens in "/home/u".
        const QString folder =
            proposedPath.contains(QLatin1Char('/')) ? proposed.absolutePath() : documentStartFolder();
        auto* dialog = new QFileDialog(parent, title, folder, QStringLiteral("*.") + extension);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->selectFile(proposed.fileName());
        return chosenPath(dialog);
    }
};

// Not owned; null selects the desktop dialogs.
FileDialogs* g_current = nullptr;

}  // namespace

FileDialogs& FileDialogs::current()
{
    static DesktopFileDialogs desktop;
    return g_current ? *g_current : desktop;
}

// Returns the previous provider so that the caller can put it back. The new one must outlive its
// time as current, because only the pointer is kept.
FileDialogs* FileDialogs::setCurrent(FileDialogs* dialogs)
{
    FileDialogs* previous = g_current;
    g_current = dialogs;
    return previous;
}

QCoro::Task<std::optional<QString>> chosenPath(QFileDialog* dialog, std::function<void(QDialog*)> opened)
{
    // The dialog can be destroyed while this coroutine is suspended, for instance with its parent;
    // the guard then turns null.
    QPointer<QFileDialog> guard(dialog);
    QCoro::Task<std::optional<int>> answering = answerOf(dialog, opened);
    const std::optional<int> result = co_await std::move(answering);
    // An empty result compares unequal to Accepted, so it ends here just like a cancel.
    if (result != QDialog::Accepted || !guard)
        co_return std::nullopt;
    const QStringList files = guard->selectedFiles();
    if (files.isEmpty() || files.front().isEmpty())
        co_return std::nullopt;
    co_return files.front();
}

std::optional<QString> ScriptedFileDialogs::answer(const QString& question)
{
    // Counted and logged before the queue is checked, so questions that find no reply left are
    // recorded too and answered as a cancel.
    ++asked;
    questions << question;
    if (answers.empty())
        return std::nullopt;
    const std::optional<QString> next = answers.front();
    answers.pop_front();
    return next;
}

QCoro::Task<std::optional<QString>> ScriptedFileDialogs::pickDocument(QWidget*)
{
    co_return answer(QStringLiteral("document"));
}

QCoro::Task<std::optional<QString>> ScriptedFileDialogs::pickFile(QWidget*, QString title, QStringList)
{
    co_return answer(QStringLiteral("file:") + title);
}

QCoro::Task<std::optional<QString>> ScriptedFileDialogs::pickFolder(QWidget*, QString title)
{
    co_return answer(QStringLiteral("folder:") + title);
}

QCoro::Task<std::optional<QString>> ScriptedFileDialogs::pickSavePath(
    QWidget*, QString title, QString proposedPath, QString extension)
{
    // The multi-argument arg fills all places in one pass, so a "%2" inside the title stays as
    // text.
    co_return answer(QStringLiteral("save:%1|%2|%3").arg(title, proposedPath, extension));
}

}  // namespace kt
