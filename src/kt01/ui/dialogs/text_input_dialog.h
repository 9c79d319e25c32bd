// A small form asking for one name: a title, one text field that takes the focus, Cancel and a
// confirm button (Enter confirms too). Used where a list of names grows or a name changes
// (seminars, cycles, diversification topics). Nothing is validated: callers ignore a blank answer.
//
// Ownership: a heap dialog, asked through askText, which deletes it once answered.
#pragma once

#include <optional>

#include <qcoro/qcorotask.h>

#include "kt01/ui/dialogs/object_dialog.h"

namespace kt {

class TextInputDialog : public ObjectDialog {
    Q_OBJECT
public:
    TextInputDialog(const QString& title, const QString& fieldLabel, const QString& initialText,
        const QString& confirmLabel, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }

protected:
    QCoro::Task<bool> save() override;

private:
    QLineEdit* m_field = nullptr;
};

// Opens the dialog over `parent` and completes with the field's text trimmed, or none when it
// was cancelled or its parent went away.
QCoro::Task<std::optional<QString>> askText(QWidget* parent, const QString& title, const QString& fieldLabel,
    const QString& initialText, const QString& confirmLabel);

}  // namespace kt
