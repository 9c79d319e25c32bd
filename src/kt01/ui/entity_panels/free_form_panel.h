// The "comments" tab of the school, the first one it shows: the school's name (taken when the
// field is left or Enter is pressed; it marks the document changed, and the tree and the exports
// follow it), the school's logo (uploaded into the logo store, replaced or removed) and its free
// comments, recorded when the comments area loses the focus. The logo and the comments also write
// the document when it has a file of its own (never a temporary one), and a write that fails is
// shown as an error.
//
// Ownership: built by the panel factory for the document; the school belongs to the document.
#pragma once

#include <qcoro/qcorotask.h>

#include "kt01/import_export/logo_store.h"
#include "kt01/ui/panels/base_panel.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kt {

class PanelFactory;

class FreeFormPanel : public BasePanel {
    Q_OBJECT
public:
    explicit FreeFormPanel(
        DataEnvironment& dataEnvironment, LogoStore logos = LogoStore::applicationStore(), QWidget* parent = nullptr);
    static void registerWithFactory(PanelFactory& factory);

    QLineEdit* nameField() const { return m_name; }
    QPlainTextEdit* commentsArea() const { return m_comments; }
    bool hasUnsavedComments() const { return m_unsavedComments; }
    // The logo frame's picture (empty while the placeholder shows), the upload button and the
    // remove button (none without a logo).
    QLabel* logoPreview() const { return m_preview; }
    QPushButton* uploadButton() const { return m_upload; }
    QPushButton* removeButton() const { return m_remove; }

    // Gives the school the field's name when it differs from the school's own and reports the
    // change; an emptied field leaves the school unnamed (the tree then shows its placeholder).
    void applyName();
    // Records the comments (and writes the document when it has a file); the flag stays set
    // when the write fails.
    QCoro::Task<> saveNotes();
    // Asks for an image, keeps it in the logo store and names it as the school's logo.
    QCoro::Task<> uploadLogo();
    // The school no longer names a logo; the stored file stays.
    void removeLogo();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* nameSection(QWidget* parent);
    QWidget* logoSection(QWidget* parent);
    QWidget* commentsSection(QWidget* parent);
    void redrawLogo();
    // Writes the document when it has a real file; false (and an error shown) when that fails.
    QCoro::Task<bool> writeDocument(QString failureTitle);

    LogoStore m_logos;
    QLineEdit* m_name = nullptr;
    QPlainTextEdit* m_comments = nullptr;
    bool m_unsavedComments = false;
    QLabel* m_preview = nullptr;
    QWidget* m_placeholder = nullptr;
    QWidget* m_buttons = nullptr;
    QPushButton* m_upload = nullptr;
    QPushButton* m_remove = nullptr;
};

}  // namespace kt
