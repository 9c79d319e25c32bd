// The notice of a newer version: a floating card at the top right of the main window, under the
// toolbar, with the version and, when the update feed gives an https release notes link, a
// button that opens it in the browser. The link opens only on the user's click. Non-modal: the
// user goes on working and closes it when done. Owned by the application root, which shows one
// at a time.
#pragma once

#include <optional>

#include <QUrl>
#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace kt {

class DesktopServices;
struct UpdateNotice;

class UpdateNoticeBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 360;
    static constexpr int kMargin = 16;
    // Below the toolbar, whose right end holds the account button.
    static constexpr int kTop = 64;

    // Places itself over `window` and follows its size. The desktop is not owned.
    UpdateNoticeBar(const UpdateNotice& notice, DesktopServices& desktop, QWidget* window);

    // Opens the release notes (https only); false when there is no such link or the desktop
    // could not open it.
    bool openReleaseNotes();

    QLabel* textLabel() const { return m_text; }
    // Null when the notice has no https link.
    QPushButton* notesButton() const { return m_notes; }
    QToolButton* closeButton() const { return m_close; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    DesktopServices& m_desktop;
    std::optional<QUrl> m_notesUrl;
    QLabel* m_text = nullptr;
    QPushButton* m_notes = nullptr;
    QToolButton* m_close = nullptr;
};

}  // namespace kt
