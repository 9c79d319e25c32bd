// The "comments" tab of the school: the school's logo (uploaded into the logo store, replaced or
// removed) and its free comments, recorded when the comments area loses the focus. Both edits
// mark the document changed; they also write the document when it has a file of its own (never
// a temporary one), and a write that fails is shown as an error.
//
// Ownership: built by the panel factory for the document; the school belongs to the document.
#pragma once

#include <qcoro/qcorotask.h>

#include "kt01/import_export/logo_store.h"
#include "kt01/ui/panels/base_panel.h"

class QLabel;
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

    QPlainTextEdit* commentsArea() const { return m_comments; }
    bool hasUnsavedComments() const { return m_unsavedComments; }
    // The logo frame's picture (empty while the placeholder shows), the upload button and the
    // remove button (none without a logo).
    QLabel* logoPreview() const { return m_preview; }
    QPushButton* uploadButton() const { return m_upload; }
    QPushButton* removeButton() const { return m_remove; }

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
    QWidget* logoSection(QWidget* parent);
    QWidget* commentsSection(QWidget* parent);
    void redrawLogo();
    // Writes the document when it has a real file; false (and an error shown) when that fails.
    QCoro::Task<bool> writeDocument(QString failureTitle);

    LogoStore m_logos;
    QPlainTextEdit* m_comments = nullptr;
    bool m_unsavedComments = false;
    QLabel* m_preview = nullptr;
    QWidget* m_placeholder = nullptr;
    QWidget* m_buttons = nullptr;
    QPushButton* m_upload = nullptr;
    QPushButton* m_remove = nullptr;
};

}  // namespace kt
