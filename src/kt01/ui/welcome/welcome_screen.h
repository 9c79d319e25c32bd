// The screen shown while no document is open: open a document, create an empty one, build a demo
// school, reopen a recent file, restore the last session, recover backups that hold unsaved work
// and read the open-source notices. It owns no document: every action goes through the workspace,
// which opens the document and its window; the root then replaces this screen by the canvas.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QPixmap>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "kt01/environment/demo_school_builder.h"
#include "kt01/environment/school_system_data.h"
#include "kt01/utils/notifier.h"

class QLabel;
class QPushButton;
class QVBoxLayout;
class QFrame;
class QScrollArea;

namespace kt {

struct AppTheme;
class WelcomeBackgroundSync;
class WelcomeWorkspace;

class WelcomeScreen : public QWidget {
    Q_OBJECT
public:
    // The dialogs of the screen; tests replace them. They open over the screen's window, not
    // the screen: a document that arrives while one is open replaces the screen, and the
    // question stays and is answered over the document.
    struct Dialogs {
        // The recovery question: true Recover, false Ignore, none dismissed or gone.
        std::function<QCoro::Task<std::optional<bool>>(QWidget* parent, QStringList lines)> askRecovery;
        // The quick setup: the chosen years, empty when cancelled.
        std::function<QCoro::Task<std::vector<SchoolYear>>(QWidget* parent)> askQuickSetup;
        // Completes once the summary is closed.
        std::function<QCoro::Task<>(QWidget* parent, DemoSchoolResult result)> showSetupDone;
        // Shown without waiting.
        std::function<void(QWidget* parent, const QString& text)> showOpenError;
        std::function<void(QWidget* parent)> showLicenses;
        static Dialogs modal();
    };

    // `background` may be null (no pictures).
    WelcomeScreen(WelcomeWorkspace& workspace, Dialogs dialogs = Dialogs::modal(),
        std::unique_ptr<WelcomeBackgroundSync> background = {}, QWidget* parent = nullptr);
    ~WelcomeScreen() override;

    // The actions, each awaitable so tests can wait for them.
    QCoro::Task<> openFile();
    QCoro::Task<> openRecentFile(QString path);
    QCoro::Task<> createNewDocument();
    QCoro::Task<> quickSchoolSetup();
    QCoro::Task<> restoreLastSession();
    QCoro::Task<> checkForRecoverableFiles();
    void clearRecentFiles();

    const QStringList& recentFiles() const { return m_recentFiles; }
    QString appVersion() const { return m_appVersion; }
    bool showsRestoreButton() const;
    bool showsRecentFiles() const;
    QPushButton* openButton() const { return m_openButton; }
    QPushButton* newButton() const { return m_newButton; }
    QPushButton* quickSetupButton() const { return m_quickSetupButton; }
    QPushButton* restoreButton() const { return m_restoreButton; }
    QFrame* card() const { return m_card; }
    void setBackgroundPicture(const QPixmap& picture);

    // The path of a new untitled document in the temporary folder.
    static QString newDocumentPath();
    // Below this height the card's air is halved.
    static constexpr int kCompactHeight = 900;
    // The scroll area sits this far inside the card's edge (top, right, bottom), so that its
    // scroll bar stays clear of the card's rounded corners and right edge.
    static constexpr int kScrollInset = 12;
    bool isCompact() const { return m_compact.value_or(false); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The card in the middle of the screen: the product's title, the ways into a document, the
    // recent files and the version, built in that order.
    QWidget* buildCard();
    QScrollArea* _buildCardFrame(QFrame& card, const AppTheme& theme);
    void _addCardTitle(QVBoxLayout& column, const AppTheme& theme);
    void _addCardActions(QVBoxLayout& column, const AppTheme& theme);
    void _addRecentSection(QVBoxLayout& column, const AppTheme& theme);
    void _addCardFooter(QVBoxLayout& column, const AppTheme& theme);
    void rebuildRecentFiles();
    void updateRestoreBlock();
    void showPicture(const std::optional<QString>& url);
    QCoro::Task<> startBackground();
    // Opens the document at the path with a window of its own and reports the outcome; an error
    // is logged under `action` and described by `describeFailure`.
    QCoro::Task<> openDocument(
        QString path, QString action, QString (*describeFailure)(const std::exception_ptr& error));
    void placeCard();
    // A gap of the card's column, halved in a low window.
    QWidget* spacing(int height, QWidget* parent);
    void applySpacing(bool compact);

    WelcomeWorkspace& m_workspace;
    Dialogs m_dialogs;
    std::unique_ptr<WelcomeBackgroundSync> m_background;
    QStringList m_recentFiles;
    QString m_appVersion;
    Subscription m_subscription;
    bool m_recoveryChecked = false;
    QPixmap m_picture;
    QPixmap m_logo;

    std::vector<std::pair<QWidget*, int>> m_gaps;
    std::optional<bool> m_compact;
    QVBoxLayout* m_cardColumn = nullptr;
    QVBoxLayout* m_recentColumn = nullptr;
    QFrame* m_card = nullptr;
    QWidget* m_cardContent = nullptr;
    QPushButton* m_openButton = nullptr;
    QPushButton* m_newButton = nullptr;
    QPushButton* m_quickSetupButton = nullptr;
    QPushButton* m_restoreButton = nullptr;
    QWidget* m_restoreGap = nullptr;
    QWidget* m_recentSection = nullptr;
    QVBoxLayout* m_recentList = nullptr;
    QLabel* m_versionLabel = nullptr;
};

}  // namespace kt
