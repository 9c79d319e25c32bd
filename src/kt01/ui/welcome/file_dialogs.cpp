#include "kt01/ui/welcome/file_dialogs.h"

#include <QFileDialog>

#include "kt01/ui/dialogs/start_folder.h"

namespace kt {

namespace {

class DesktopFileDialogs : public FileDialogs {
public:
    std::optional<QString> pickDocument(QWidget* parent) override
    {
        const QString path = QFileDialog::getOpenFileName(
            parent, QString(), documentStartFolder(), QStringLiteral("Kestrune Timetable (*.ktt *.KTT)"));
        if (path.isEmpty())
            return std::nullopt;
        return path;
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

std::optional<QString> ScriptedFileDialogs::next()
{
    ++asked;
    if (answers.empty())
        return std::nullopt;
    const bool chosen = answers.front().has_value();
    const QString path = answers.front().value_or(QString());
    answers.pop_front();
    if (!chosen)
        return std::nullopt;
    return path;
}

std::optional<QString> ScriptedFileDialogs::pickDocument(QWidget*)
{
    return next();
}

}  // namespace kt
