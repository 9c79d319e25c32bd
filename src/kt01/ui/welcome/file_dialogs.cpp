#include "kt01/ui/welcome/file_dialogs.h"

#include <QFileDialog>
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
        QPointer<QFileDialog> guard(dialog);
        QCoro::Task<std::optional<int>> answering = answerOf(dialog);
        const std::optional<int> result = co_await std::move(answering);
        if (result != QDialog::Accepted || !guard || guard->selectedFiles().isEmpty())
            co_return std::nullopt;
        co_return guard->selectedFiles().front();
    }
};

FileDialogs* g_current = nullptr;

}  // namespace

FileDialogs& FileDialogs::current()
{
    static DesktopFileDialogs desktop;
    return g_current ? *g_current : desktop;
}

FileDialogs* FileDialogs::setCurrent(FileDialogs* dialogs)
{
    FileDialogs* previous = g_current;
    g_current = dialogs;
    return previous;
}

QCoro::Task<std::optional<QString>> ScriptedFileDialogs::pickDocument(QWidget*)
{
    ++asked;
    if (answers.empty())
        co_return std::nullopt;
    const std::optional<QString> answer = answers.front();
    answers.pop_front();
    co_return answer;
}

}  // namespace kt
