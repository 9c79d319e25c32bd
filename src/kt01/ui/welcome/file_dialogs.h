// The open-document dialog of the workflows behind one interface, so tests answer it from a script.
#pragma once

#include <deque>
#include <optional>

#include <QString>
#include <qcoro/qcorotask.h>

class QWidget;

namespace kt {

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // A document to open (".ktt"); none when cancelled or when the parent went away meanwhile.
    virtual QCoro::Task<std::optional<QString>> pickDocument(QWidget* parent) = 0;

    // The dialogs in use: the desktop's unless a test installed others.
    static FileDialogs& current();
    // Installs `dialogs` (null restores the desktop's); returns the previous ones.
    static FileDialogs* setCurrent(FileDialogs* dialogs);
};

// Answers from a queue given by the test; an empty queue answers "cancelled".
class ScriptedFileDialogs : public FileDialogs {
public:
    std::deque<std::optional<QString>> answers;
    int asked = 0;

    QCoro::Task<std::optional<QString>> pickDocument(QWidget* parent) override;
};

}  // namespace kt
