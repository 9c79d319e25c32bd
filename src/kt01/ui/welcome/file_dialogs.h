// The file dialogs of the workflows behind one interface, so tests answer them from a script: the
// document to open, the foreign file or folder to import and the path to write an import to.
#pragma once

#include <deque>
#include <functional>
#include <optional>

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

class QDialog;
class QFileDialog;
class QWidget;

namespace kt {

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // Every question answers none when cancelled or when the parent went away meanwhile.

    // A document to open (".ktt").
    virtual QCoro::Task<std::optional<QString>> pickDocument(QWidget* parent) = 0;
    // One existing file; `filters` as the platform dialog takes them ("FET (*.fet)"), none for
    // files of any type.
    virtual QCoro::Task<std::optional<QString>> pickFile(QWidget* parent, QString title, QStringList filters) = 0;
    // One existing folder.
    virtual QCoro::Task<std::optional<QString>> pickFolder(QWidget* parent, QString title) = 0;
    // A path to write to: opens in the folder of `proposedPath` (the documents folder when it names
    // none) with its file name filled in, and lists the files with the extension ("ktt"). The
    // answer is the path as chosen: no extension is added.
    virtual QCoro::Task<std::optional<QString>> pickSavePath(
        QWidget* parent, QString title, QString proposedPath, QString extension) = 0;

    // The dialogs in use: the desktop's unless a test installed others.
    static FileDialogs& current();
    // Installs `dialogs` (null restores the desktop's); returns the previous ones.
    static FileDialogs* setCurrent(FileDialogs* dialogs);
};

// Opens the platform dialog window-modally, calls `opened` with it, and completes with its one
// chosen path, or none when it was cancelled or destroyed first.
QCoro::Task<std::optional<QString>> chosenPath(QFileDialog* dialog, std::function<void(QDialog*)> opened = {});

// Answers from a queue given by the test; an empty queue answers "cancelled". Every question is
// recorded: "document", "file:<title>", "folder:<title>", "save:<title>|<proposed path>|<extension>".
class ScriptedFileDialogs : public FileDialogs {
public:
    std::deque<std::optional<QString>> answers;
    int asked = 0;
    QStringList questions;

    QCoro::Task<std::optional<QString>> pickDocument(QWidget* parent) override;
    QCoro::Task<std::optional<QString>> pickFile(QWidget* parent, QString title, QStringList filters) override;
    QCoro::Task<std::optional<QString>> pickFolder(QWidget* parent, QString title) override;
    QCoro::Task<std::optional<QString>> pickSavePath(
        QWidget* parent, QString title, QString proposedPath, QString extension) override;

private:
    std::optional<QString> answer(const QString& question);
};

}  // namespace kt
