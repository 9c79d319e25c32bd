/*
 * Draws the start screen and carries out its actions. The constructor builds the card once through
 * buildCard and its helpers; afterwards the recent rows, the restore button's visibility, the
 * spacing and the card's geometry change in place, with placeCard doing the sizing. Button and row
 * clicks start coroutines through runDetached, which get a document from the workspace and then
 * ask it for a window. That window can take the screen away while a coroutine is suspended, so the
 * coroutines that open documents keep the workspace and other needs in locals and test a QPointer
 * before using the screen. The background runs beside this, from cached picture to synced list to
 * downloads.
 */
#include "kt01/ui/welcome/welcome_screen.h"

#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "kt01/environment/data_environment.h"
#include "kt01/objects/school.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/services/online/client_info.h"
#include "kt01/ui/dialogs/dialog_answer.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/theme/icons.h"
#include "kt01/ui/welcome/backup_recovery.h"
#include "kt01/ui/welcome/file_dialogs.h"
#include "kt01/ui/welcome/quick_school_setup_dialog.h"
#include "kt01/ui/welcome/welcome_background.h"
#include "kt01/ui/welcome/welcome_workspace.h"
#include "kt01/utils/console.h"
#include "kt01/utils/detached_task.h"
#include "kt01/utils/error_logger.h"
#include "kt01/utils/license_registry.h"
#include "kt01/workspace/user_message.h"

namespace kt {

namespace {

const QString kContext = QStringLiteral("WelcomeScreen");

// The technical wording of an error, for the console line of a failed recovery and the raw part of
// the open-error dialog; messages for the user come from ErrorLogger instead.
QString describe(const std::exception_ptr& error)
{
    return describeError(error);
}

// The friendly message, then a blank line and the suggestion when there is one.
QString friendlyWithSuggestion(const std::exception_ptr& error)
{
    QString text = ErrorLogger::getUserFriendlyMessage(error);
    if (const auto suggestion = ErrorLogger::getActionableSuggestion(error))
        text += QStringLiteral("\n\n") + *suggestion;
    return text;
}

// Makes a school the screen built into a new document under a temporary path, shown in one
// maximised window. A school with content of the user's making (`unsaved`) is work not yet in any
// file: closing it asks, and it is backed up like any change. The workspace outlives the screen,
// which may go while this runs.
QCoro::Task<> openAsNewDocument(WelcomeWorkspace& workspace, std::unique_ptr<School> school, bool unsaved)
{
    // The school moves into the environment here, so a caller that still needs something from it
    // must copy it first, as createNewDocument does with the name.
    DataEnvironment* document =
        co_await workspace.createDataEnvironment(WelcomeScreen::newDocumentPath(), std::move(school));
    // The mark is set before the window is made, so the window starts with a document that already
    // counts as changed.
    if (unsaved && document)
        document->markAsChanged();
    ErrorLogger::logDebug(kContext, QStringLiteral("Creating document window"));
    co_await workspace.createDocumentWindow(document, true);
}

// Ends one of the screen's actions that failed with the error being handled: logs it under the
// action's name and, while the screen is still there, shows it as an error message with the
// action's title and the description `describeFailure` makes of the error.
void reportFailure(const QPointer<WelcomeScreen>& screen, WelcomeWorkspace& workspace, const QString& action,
    const QString& errorTitle, QString (*describeFailure)(const std::exception_ptr&))
{
    // Must be called from inside a catch block: outside one there is no current exception and the
    // pointer would be null.
    const std::exception_ptr error = std::current_exception();
    ErrorLogger::logError(kContext, action, error);
    // The log entry above is written either way; the message depends on the screen, and the
    // QPointer turns null once the screen is destroyed.
    if (screen)
        workspace.messagesPanel().showError(errorTitle, describeFailure(error));
}

// A list row that reacts to a click anywhere on it.
class ClickableRow : public QFrame {
public:
    using QFrame::QFrame;
    // May be left empty, in which case the row ignores clicks. The base handler still runs on the
    // row after the call, so the function must not delete the row before it returns.
    std::function<void()> onClick;

protected:
    // Acts on release rather than press, and only with the left button inside the row, so pressing
    // and then dragging off the row cancels the click as it does on a button.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick)
            onClick();
        QFrame::mouseReleaseEvent(event);
    }
};

// Makes a real widget rather than a layout spacer, because the gaps are later resized by
// applySpacing and the one above the restore button is hidden along with it.
QWidget* gap(int height, QWidget* parent)
{
    auto* spacer = new QWidget(parent);
    spacer->setFixedHeight(height);
    return spacer;
}

// The recovery question's answers, as the dialog's result codes (0 is a dismissal).
constexpr int kRecover = 1;
constexpr int kIgnore = 2;

// Gives three outcomes: true for Recover, false for Ignore, and nothing when the dialog is closed
// without a button. checkForRecoverableFiles depends on the difference, since it records the
// backups as answered for the first two but not for the third.
QCoro::Task<std::optional<bool>> askRecoveryModal(QWidget* parent, QStringList lines)
{
    const auto strings = appStrings();
    auto* dialog = new QDialog(parent);
    dialog->setWindowTitle(strings->welcomeScreenUnsavedWorkFoundTitle());
    auto* column = new QVBoxLayout(dialog);
    auto* title = new QLabel(strings->welcomeScreenUnsavedWorkFoundTitle(), dialog);
    title->setFont(TextStyles::sized(22));
    column->addWidget(title);
    column->addWidget(new QLabel(strings->welcomeScreenUnsavedBackupDataMessage(), dialog));
    column->addSpacing(8);
    for (const QString& line : lines)
        column->addWidget(new QLabel(line, dialog));
    column->addSpacing(16);
    column->addWidget(new QLabel(strings->welcomeScreenRestoreNowPrompt(), dialog));
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* ignore = new QPushButton(strings->welcomeScreenIgnore(), dialog);
    ignore->setFlat(true);
    auto* recover = new QPushButton(strings->welcomeScreenRecover(), dialog);
    styleFilledButton(recover, AppTheme::of(parent));
    buttons->addWidget(ignore);
    buttons->addWidget(recover);
    column->addLayout(buttons);
    // Both buttons end the dialog with their own code through done(). Escape and the window's
    // close button reject with 0, which matches neither code and so falls through to the empty
    // result.
    QObject::connect(ignore, &QPushButton::clicked, dialog, [dialog] { dialog->done(kIgnore); });
    QObject::connect(recover, &QPushButton::clicked, dialog, [dialog] { dialog->done(kRecover); });
    QCoro::Task<std::optional<int>> answering = answerOf(dialog);
    const std::optional<int> result = co_await std::move(answering);
    if (result == kRecover)
        co_return true;
    if (result == kIgnore)
        co_return false;
    co_return std::nullopt;
}

// An empty vector stands both for a cancelled dialog and for an accepted one with no years chosen;
// quickSchoolSetup stops in either case.
QCoro::Task<std::vector<SchoolYear>> askQuickSetupModal(QWidget* parent)
{
    auto* dialog = new QuickSchoolSetupDialog({}, parent);
    QPointer<QuickSchoolSetupDialog> guard(dialog);
    QCoro::Task<std::optional<int>> answering = answerOf(dialog);
    const std::optional<int> result = co_await std::move(answering);
    // The years are read from the dialog after the wait, so the guard is tested as well: the
    // dialog may have been destroyed with its parent in the meantime.
    if (result != QDialog::Accepted || !guard)
        co_return std::vector<SchoolYear>();
    co_return guard->selectedYears();
}

// The answer is thrown away. The wait matters because quickSchoolSetup opens the new document only
// after this summary is closed.
QCoro::Task<> showSetupDoneModal(QWidget* parent, DemoSchoolResult result)
{
    QCoro::Task<std::optional<int>> answering = answerOf(new QuickSchoolSetupDoneDialog(result, parent));
    co_await std::move(answering);
}

// A plain function rather than a coroutine: openDocument calls it from a catch block, where
// co_await is not allowed, so there is nothing for the caller to wait for.
void showOpenErrorModal(QWidget* parent, const QString& text)
{
    const auto strings = appStrings();
    auto* dialog = new QDialog(parent);
    dialog->setWindowTitle(strings->welcomeScreenErrorOpeningFileTitle());
    auto* column = new QVBoxLayout(dialog);
    column->addWidget(
        new IconLabel(Icons::nameFor(57911), 40, AppColors::of(parent).danger, dialog), 0, Qt::AlignHCenter);
    auto* title = new QLabel(strings->welcomeScreenErrorOpeningFileTitle(), dialog);
    title->setFont(TextStyles::sized(22));
    column->addWidget(title, 0, Qt::AlignHCenter);
    auto* body = new QLabel(text, dialog);
    body->setWordWrap(true);
    // Lets the user select and copy the text, which includes the raw error.
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(body);
    auto* ok = new QPushButton(strings->ok(), dialog);
    styleFilledButton(ok, AppTheme::of(parent));
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    column->addWidget(ok, 0, Qt::AlignRight);
    openOwned(dialog);
}

// Opens the dialog straight away and lets a detached coroutine fill in the text when the license
// list arrives, so a slow list does not hold up the window.
void showLicensesModal(QWidget* parent)
{
    auto* dialog = new QDialog(parent);
    dialog->setWindowTitle(appStrings()->welcomeScreenOssLicenses());
    dialog->resize(640, 520);
    auto* column = new QVBoxLayout(dialog);
    auto* heading = new QLabel(QStringLiteral("Kestrune Timetable %1").arg(ClientInfo::buildVersion()), dialog);
    heading->setFont(TextStyles::sized(18, 600));
    column->addWidget(heading);
    auto* text = new QPlainTextEdit(dialog);
    text->setReadOnly(true);
    column->addWidget(text, 1);
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    // A Close button has the reject role in QDialogButtonBox, so rejected is the signal it sends
    // and accepted would not fire.
    QObject::connect(close, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(close);
    // The text view is handed to the coroutine as a parameter, not a capture. Parameters are
    // copied into the coroutine frame, while captures live in the lambda object, which is gone at
    // the end of this statement, before a suspended coroutine resumes.
    QPointer<QPlainTextEdit> target(text);
    runDetached(
        [](QPointer<QPlainTextEdit> target) -> QCoro::Task<> {
            const QList<LicenseEntry> entries = co_await LicenseRegistry::instance().licenses();
            // The dialog may have been closed while the list was loading; the text view went with
            // it.
            if (!target)
                co_return;
            // The whole text is joined first and set once, so the view is not laid out again for
            // each package.
            QString all;
            for (const LicenseEntry& entry : entries)
                all += entry.packages.join(QStringLiteral(", ")) + QStringLiteral("\n\n") + entry.text
                    + QStringLiteral("\n\n----------------------------------------\n\n");
            target->setPlainText(all);
        }(target),
        QStringLiteral("WelcomeScreen.licenses"));
    openOwned(dialog);
}

// Opens each recovered document with its backup restored silently and a window of its own; a
// document that never had a file (an untitled school) is read from its backup alone. A file that
// fails is logged and the others go on. Needs only the workspace, which outlives the screen.
QCoro::Task<> recoverFiles(WelcomeWorkspace& workspace, QStringList paths)
{
    // The list is a by-value parameter and so lives in the coroutine frame, which keeps the
    // reference to the current path valid across the waits below.
    for (const QString& path : paths) {
        try {
            // A document that is already open is passed over, so its present state is not replaced
            // by a second copy from the backup.
            if (workspace.isFileOpen(path))
                continue;
            DataEnvironment* document = nullptr;
            if (QFileInfo::exists(path)) {
                document = co_await workspace.openFile(path);
                // The backup is applied before the window is made, so the window opens on the
                // recovered content. The true asks for a silent restore; the other callers pass
                // false.
                co_await workspace.promptForRestore(document, true);
            } else {
                document = co_await workspace.openBackup(path);
            }
            // The flag is worked out afresh for each file. With three files and no window open,
            // the first gets true and, once its window is up, the other two get false; if the
            // first file fails, the second takes its place.
            co_await workspace.createDocumentWindow(document, !workspace.hasDocumentWindows());
        } catch (...) {
            Console::print(QStringLiteral("Error recovering %1: %2").arg(path, describe(std::current_exception())));
        }
    }
}

// The colour of the card's secondary lines.
QString mutedStyle(const AppTheme& theme)
{
    return QStringLiteral("color: %1;").arg(theme.colors.textSecondary.name());
}

}  // namespace

// The set of real dialogs. The screen tests each function before calling it, so a set with empty
// entries leaves those steps out: without askQuickSetup the quick setup ends at once, without
// showSetupDone the document opens with no summary.
WelcomeScreen::Dialogs WelcomeScreen::Dialogs::modal()
{
    Dialogs dialogs;
    dialogs.askRecovery = askRecoveryModal;
    dialogs.askQuickSetup = askQuickSetupModal;
    dialogs.showSetupDone = showSetupDoneModal;
    dialogs.showOpenError = showOpenErrorModal;
    dialogs.showLicenses = showLicensesModal;
    return dialogs;
}

// The order of the body matters: the version is needed by the card's footer, the card by the
// subscription and the recent list, and the recent list by the first placing and the recovery
// check.
WelcomeScreen::WelcomeScreen(
    WelcomeWorkspace& workspace, Dialogs dialogs, std::unique_ptr<WelcomeBackgroundSync> background, QWidget* parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_dialogs(std::move(dialogs))
    , m_background(std::move(background))
{
    // A picture that fails to load leaves a null pixmap, and paintEvent then draws the school icon
    // in its place.
    m_logo = QPixmap(QStringLiteral(":/media/logo_transparent.png"));
    if (m_logo.isNull())
        ErrorLogger::logDebug(kContext, QStringLiteral("loadLogoAsset: no logo picture, showing the icon"));
    m_appVersion = ClientInfo::buildVersion();
    // The cast holds because buildCard creates a QFrame and returns it as a plain QWidget.
    m_card = static_cast<QFrame*>(buildCard());
    // Subscribed after the card is built, since the callback shows and hides the restore gap and
    // button.
    m_subscription = m_workspace.changes().subscribe([this] { updateRestoreBlock(); });

    Console::print(QStringLiteral("=== WelcomeScreen._loadRecentFiles() CALLED ==="));
    // The screen keeps its own copy of the list. The change subscription does not refresh it, so
    // the rows stay as they are until clearRecentFiles empties them.
    m_recentFiles = m_workspace.getRecentFiles();
    Console::print(QStringLiteral("  Loaded %1 recent files: %2")
                       .arg(m_recentFiles.size())
                       .arg(QStringLiteral("[") + m_recentFiles.join(QStringLiteral(", ")) + QStringLiteral("]")));
    rebuildRecentFiles();
    placeCard();
    Console::print(QStringLiteral("  State updated with recent files"));
    // A first look at the candidates avoids scheduling the check when there is nothing to examine;
    // which of them can really be recovered is settled in checkForRecoverableFiles.
    if (!recoveryCandidates(m_recentFiles, m_workspace.preferences()).isEmpty()) {
        // After the first frame, so the dialog opens over a drawn screen.
        QPointer<WelcomeScreen> self(this);
        // With the screen as its context object, the timer is dropped if the screen is destroyed
        // before the event loop runs it.
        QTimer::singleShot(0, this, [self] {
            if (self && !self->m_recoveryChecked)
                runDetached(self->checkForRecoverableFiles(), QStringLiteral("WelcomeScreen.recovery"));
        });
    }
    // A QCoro task runs at once up to its first suspension, so a cached picture is already in
    // place when the constructor returns, before the first paint.
    if (m_background)
        runDetached(startBackground(), QStringLiteral("WelcomeScreen.background"));
}

// Defined here, where WelcomeBackgroundSync is a complete type, because destroying the unique_ptr
// that holds it needs the full definition.
WelcomeScreen::~WelcomeScreen() = default;

// Builds a path in the temporary folder and creates no file. The millisecond clock keeps the names
// apart, as in untitled_1700000000000.ktt and, five milliseconds later,
// untitled_1700000000005.ktt.
QString WelcomeScreen::newDocumentPath()
{
    return QDir(QDir::tempPath()).filePath(QStringLiteral("untitled_%1.ktt").arg(QDateTime::currentMSecsSinceEpoch()));
}

// Builds the frame, then the sections from top to bottom. m_cardContent must be set before the
// helpers run, because they use it as the parent of what they add.
QWidget* WelcomeScreen::buildCard()
{
    const AppTheme& theme = AppTheme::of(parentWidget());
    auto* card = new QFrame(this);
    QScrollArea* scroll = _buildCardFrame(*card, theme);
    auto* content = new QWidget(scroll);
    m_cardContent = content;
    // The card follows the content's height as its layout settles.
    content->installEventFilter(this);
    auto* column = new QVBoxLayout(content);
    m_cardColumn = column;
    // The frame's own layout already insets the scroll area at the top, right and bottom, so those
    // margins are reduced by the same amount. Were the inset 8, the margin would be 40 and the air
    // still 48; the left side has no inset and keeps the full 48.
    column->setContentsMargins(48, 48 - kScrollInset, 48 - kScrollInset, 48 - kScrollInset);
    column->setSpacing(0);
    _addCardTitle(*column, theme);
    _addCardActions(*column, theme);
    _addRecentSection(*column, theme);
    _addCardFooter(*column, theme);
    // Takes up surplus height when the viewport is taller than the content, so the sections stay
    // together at the top instead of spreading out.
    column->addStretch(1);
    scroll->setWidget(content);
    // Sets the first visibility of the restore button. m_card is assigned after this function
    // returns, so the placing is left to the constructor.
    updateRestoreBlock();
    return card;
}

// Prepares the rounded, slightly translucent card with its shadow and returns the empty scroll
// area inside it, ready for the content widget.
QScrollArea* WelcomeScreen::_buildCardFrame(QFrame& card, const AppTheme& theme)
{
    card.setObjectName(QStringLiteral("welcomeCard"));
    // Children of a style-sheeted widget take their text colour from the sheet, not the palette.
    card.setStyleSheet(
        QStringLiteral("#welcomeCard { background: %1; border-radius: 24px; } QLabel { color: %2; }")
            .arg(withOpacity(theme.roles.surface, 0.95).name(QColor::HexArgb), theme.colors.textPrimary.name()));
    auto* shadow = new QGraphicsDropShadowEffect(&card);
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 10);
    // The alpha is out of 255: about half strength on a dark theme, where a faint shadow would be
    // lost, and about a tenth on a light one.
    shadow->setColor(QColor(0, 0, 0, theme.isDark ? 128 : 26));
    card.setGraphicsEffect(shadow);
    auto* outer = new QVBoxLayout(&card);
    // Keeps the scroll area clear of the card's rounded edge and puts the scroll bar slightly
    // inwards. The content margins in buildCard and applySpacing and the height in placeCard count
    // on these same insets.
    outer->setContentsMargins(0, kScrollInset, kScrollInset, kScrollInset);
    auto* scroll = new QScrollArea(&card);
    scroll->setFrameShape(QFrame::NoFrame);
    // Makes the content follow the viewport's width, which is why the horizontal scroll bar can be
    // turned off below.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without this the viewport and the content would paint their own background over the card's
    // colour.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    outer->addWidget(scroll);
    return scroll;
}

void WelcomeScreen::_addCardTitle(QVBoxLayout& column, const AppTheme& theme)
{
    auto* title = new QLabel(QStringLiteral("Kestrune Timetable"), m_cardContent);
    QFont titleFont = TextStyles::headline();
    titleFont.setPixelSize(32);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    column.addWidget(title);
    // Gaps are made with spacing() rather than the layout's addSpacing, so that applySpacing can
    // find them again; in a low window this 8 becomes 4 and the 48 under the subtitle becomes 24.
    column.addWidget(spacing(8, m_cardContent));
    auto* subtitle = new QLabel(appStrings()->welcomeScreenSubtitle(), m_cardContent);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setStyleSheet(mutedStyle(theme));
    column.addWidget(subtitle);
    column.addWidget(spacing(48, m_cardContent));
}

void WelcomeScreen::_addCardActions(QVBoxLayout& column, const AppTheme& theme)
{
    const auto strings = appStrings();
    // The icon is drawn in a fixed colour, so it has to be chosen to suit the button: onPrimary on
    // a filled background, primary on an outlined one.
    const auto button = [&](const QString& icon, const QString& text, bool filled) {
        auto* b = new QPushButton(Icons::icon(icon, 20, filled ? theme.roles.onPrimary : theme.roles.primary),
            QStringLiteral(" ") + text, m_cardContent);
        b->setIconSize(QSize(20, 20));
        if (filled)
            styleFilledButton(b, theme, 16);
        else
            styleOutlinedButton(b, theme, 16);
        return b;
    };
    m_openButton = button(QStringLiteral("folder_open"), strings->welcomeScreenOpenFile(), true);
    connect(m_openButton, &QPushButton::clicked, this,
        [this] { runDetached(openFile(), QStringLiteral("WelcomeScreen.openFile")); });
    column.addWidget(m_openButton);
    column.addWidget(spacing(16, m_cardContent));
    m_newButton = button(QStringLiteral("note_add"), strings->welcomeScreenNewDocument(), false);
    connect(m_newButton, &QPushButton::clicked, this,
        [this] { runDetached(createNewDocument(), QStringLiteral("WelcomeScreen.createNewDocument")); });
    column.addWidget(m_newButton);
    column.addWidget(spacing(16, m_cardContent));
    m_quickSetupButton = button(QStringLiteral("auto_awesome"), strings->welcomeScreenQuickSetup(), false);
    connect(m_quickSetupButton, &QPushButton::clicked, this,
        [this] { runDetached(quickSchoolSetup(), QStringLiteral("WelcomeScreen.quickSchoolSetup")); });
    column.addWidget(m_quickSetupButton);
    // This gap is kept in a member so that updateRestoreBlock can hide it with the button;
    // otherwise an empty 16 pixels would remain below the quick setup button.
    m_restoreGap = spacing(16, m_cardContent);
    column.addWidget(m_restoreGap);
    m_restoreButton = button(QStringLiteral("restore"), strings->welcomeScreenRestoreLastSession(), false);
    connect(m_restoreButton, &QPushButton::clicked, this,
        [this] { runDetached(restoreLastSession(), QStringLiteral("WelcomeScreen.restoreLastSession")); });
    column.addWidget(m_restoreButton);
}

void WelcomeScreen::_addRecentSection(QVBoxLayout& column, const AppTheme& theme)
{
    m_recentSection = new QWidget(m_cardContent);
    auto* recent = new QVBoxLayout(m_recentSection);
    m_recentColumn = recent;
    // The space above the section is its own top margin, so it disappears with the section when
    // there are no recent files.
    recent->setContentsMargins(0, 48, 0, 0);
    recent->setSpacing(16);
    auto* heading = new QHBoxLayout();
    auto* recentTitle = new QLabel(appStrings()->welcomeScreenRecentFiles(), m_recentSection);
    recentTitle->setFont(TextStyles::sized(18, 500));
    heading->addWidget(recentTitle);
    heading->addStretch(1);
    auto* clear = new QPushButton(appStrings()->welcomeScreenClear(), m_recentSection);
    clear->setFlat(true);
    clear->setCursor(Qt::PointingHandCursor);
    clear->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; padding: 4px 8px; }").arg(theme.roles.primary.name()));
    connect(clear, &QPushButton::clicked, this, &WelcomeScreen::clearRecentFiles);
    heading->addWidget(clear);
    recent->addLayout(heading);
    auto* list = new QFrame(m_recentSection);
    // The name limits the style sheet to this frame. A rule for QFrame in general would also put
    // the border on the rows and labels inside, which are frames too.
    list->setObjectName(QStringLiteral("recentList"));
    list->setStyleSheet(QStringLiteral("#recentList { border: 1px solid %1; border-radius: 12px; background: %2; }")
                            .arg(theme.roles.divider.name(), theme.roles.surface.name()));
    m_recentList = new QVBoxLayout(list);
    m_recentList->setContentsMargins(0, 4, 0, 4);
    m_recentList->setSpacing(0);
    recent->addWidget(list);
    column.addWidget(m_recentSection);
}

void WelcomeScreen::_addCardFooter(QVBoxLayout& column, const AppTheme& theme)
{
    const auto strings = appStrings();
    column.addWidget(spacing(48, m_cardContent));
    m_versionLabel = new QLabel(strings->welcomeScreenVersion(m_appVersion), m_cardContent);
    m_versionLabel->setAlignment(Qt::AlignCenter);
    m_versionLabel->setFont(TextStyles::bodySmall());
    m_versionLabel->setStyleSheet(mutedStyle(theme));
    column.addWidget(m_versionLabel);
    column.addWidget(spacing(8, m_cardContent));
    auto* notice = new QLabel(strings->welcomeScreenLocalNotice(), m_cardContent);
    notice->setAlignment(Qt::AlignCenter);
    notice->setFont(TextStyles::bodySmall());
    notice->setStyleSheet(mutedStyle(theme));
    column.addWidget(notice);
    auto* licenses = new QPushButton(strings->welcomeScreenOssLicenses(), m_cardContent);
    licenses->setFlat(true);
    licenses->setCursor(Qt::PointingHandCursor);
    licenses->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; text-decoration: underline; padding: 4px; }")
            .arg(theme.roles.primary.name()));
    connect(licenses, &QPushButton::clicked, this, [this] {
        if (m_dialogs.showLicenses)
            m_dialogs.showLicenses(this);
    });
    column.addWidget(licenses, 0, Qt::AlignHCenter);
}

// Throws away the old rows and builds new ones from m_recentFiles. Callers place the card
// afterwards, because the content's height changes.
void WelcomeScreen::rebuildRecentFiles()
{
    while (QLayoutItem* item = m_recentList->takeAt(0)) {
        // A layout item does not own its widget, so the row or divider and the item are deleted
        // separately.
        delete item->widget();
        delete item;
    }
    const AppTheme& theme = AppTheme::of(this);
    for (int i = 0; i < m_recentFiles.size(); ++i) {
        // Copied so that the click handler has a path of its own, independent of later changes to
        // the list.
        const QString path = m_recentFiles[i];
        // Dividers go between rows and not before the first: three files make five widgets in the
        // layout.
        if (i > 0) {
            auto* divider = new QFrame(m_recentSection);
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(theme.roles.divider.name()));
            m_recentList->addWidget(divider);
        }
        auto* row = new ClickableRow(m_recentSection);
        row->setObjectName(QStringLiteral("recentFile"));
        row->setCursor(Qt::PointingHandCursor);
        row->setToolTip(path);
        row->setStyleSheet(
            QStringLiteral("#recentFile { border: none; text-align: left; padding: 6px 12px; background: transparent; }"
                           "#recentFile:hover { background: %1; }")
                .arg(withOpacity(theme.roles.primary, 0.06).name(QColor::HexArgb)));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(12, 6, 12, 6);
        line->setSpacing(16);
        line->addWidget(new IconLabel(QStringLiteral("description"), 24, theme.roles.onSurfaceVariant, row));
        auto* texts = new QVBoxLayout();
        texts->setSpacing(0);
        auto* name = new QLabel(lastPathComponent(path), row);
        name->setFont(TextStyles::bodyMedium());
        auto* whole = new QLabel(row);
        whole->setFont(TextStyles::bodySmall());
        whole->setStyleSheet(QStringLiteral("color: %1;").arg(theme.colors.textSecondary.name()));
        // Cut in the middle so that both the start of the path and the file name stay readable;
        // the tooltip has the full path. The width is measured with the label's font, so the font
        // must be set before this line.
        whole->setText(QFontMetrics(whole->font()).elidedText(path, Qt::ElideMiddle, 420));
        texts->addWidget(name);
        texts->addWidget(whole);
        line->addLayout(texts, 1);
        row->setMinimumHeight(52);
        row->onClick = [this, path] {
            runDetached(openRecentFile(path), QStringLiteral("WelcomeScreen.openRecentFile"));
        };
        m_recentList->addWidget(row);
    }
    m_recentSection->setVisible(!m_recentFiles.isEmpty());
}

// Runs once while the card is built and then on each workspace change. The card is placed again
// because showing or hiding the button changes its wanted height.
void WelcomeScreen::updateRestoreBlock()
{
    const bool show = m_workspace.hasSessionToRestore();
    m_restoreGap->setVisible(show);
    m_restoreButton->setVisible(show);
    if (m_card && m_cardContent)
        placeCard();
}

// Asks isHidden and not isVisible: a child counts as not visible until its whole window is shown,
// whereas isHidden reports what setVisible chose for the button itself.
bool WelcomeScreen::showsRestoreButton() const
{
    return !m_restoreButton->isHidden();
}

bool WelcomeScreen::showsRecentFiles() const
{
    return !m_recentSection->isHidden();
}

// The workspace's list and the screen's copy are separate, and the rows are drawn from the copy,
// so both have to be emptied before the rebuild.
void WelcomeScreen::clearRecentFiles()
{
    m_workspace.clearRecentFiles();
    m_recentFiles.clear();
    rebuildRecentFiles();
    placeCard();
}

QCoro::Task<> WelcomeScreen::checkForRecoverableFiles()
{
    // Asked at most once per creation of the screen.
    if (m_recoveryChecked)
        co_return;
    // Set before the first wait, so a second call made while the question is still open returns at
    // once.
    m_recoveryChecked = true;
    // The question outlives the screen when a document arrives meanwhile: what it needs after
    // the answer is the workspace, which outlives the screen.
    WelcomeWorkspace& workspace = m_workspace;
    // Copied out of the screen with the workspace reference, since members must not be read once
    // the screen may be gone.
    const auto ask = m_dialogs.askRecovery;
    // The kt:: is needed: inside the class the plain name would find this member function, not the
    // free function that examines the backups.
    const RecoveryCheck check = kt::checkForRecoverableFiles(
        recoveryCandidates(m_recentFiles, workspace.preferences()), workspace.preferences());
    if (check.recoverable.isEmpty() || !ask)
        co_return;
    Console::print(QStringLiteral("Found %1 recoverable files: [%2]")
                       .arg(check.recoverable.size())
                       .arg(check.recoverable.join(QStringLiteral(", "))));
    // Opened over the window rather than the screen, so the question is not destroyed with the
    // screen when a document arrives.
    QCoro::Task<std::optional<bool>> asking = ask(window(), recoveryListLines(check.recoverable));
    const std::optional<bool> answer = co_await std::move(asking);
    if (!answer)
        co_return;
    // Reached for both Recover and Ignore. The answer is stored before the recovery starts, so it
    // stands even if a file then fails to open.
    recordAnsweredBackups(workspace.preferences(), check.seen);
    if (*answer)
        co_await recoverFiles(workspace, check.recoverable);
}

QCoro::Task<> WelcomeScreen::openFile()
{
    ErrorLogger::logDebug(kContext, QStringLiteral("Opening file picker"));
    // Over the window: a document that arrives meanwhile replaces the screen, not the picker.
    QCoro::Task<std::optional<QString>> picking = FileDialogs::current().pickDocument(window());
    const std::optional<QString> path = co_await std::move(picking);
    if (!path) {
        ErrorLogger::logDebug(kContext, QStringLiteral("File picker cancelled"));
        co_return;
    }
    ErrorLogger::logDebug(kContext, QStringLiteral("Selected file: ") + *path);
    // A file chosen in the picker gets the friendly message with a suggestion on failure;
    // openRecentFile passes a describer that leaves the suggestion out.
    co_await openDocument(*path, QStringLiteral("openFile"), friendlyWithSuggestion);
}

// Takes the path by value so that it lives in the coroutine frame, whatever becomes of the clicked
// row while the document is opening.
QCoro::Task<> WelcomeScreen::openRecentFile(QString path)
{
    ErrorLogger::logDebug(kContext, QStringLiteral("Opening recent file: ") + path);
    co_await openDocument(path, QStringLiteral("openRecentFile"), ErrorLogger::getUserFriendlyMessage);
}

// The common path of the picker and the recent list: open the file, settle its backup, make the
// window, report. The action is the name used in the log, and the describer makes the text shown
// to the user.
QCoro::Task<> WelcomeScreen::openDocument(
    QString path, QString action, QString (*describeFailure)(const std::exception_ptr&))
{
    QPointer<WelcomeScreen> self(this);
    // The screen may go while the document opens; the workspace outlives it.
    WelcomeWorkspace& workspace = m_workspace;
    const auto showOpenError = m_dialogs.showOpenError;
    const auto strings = appStrings();
    try {
        // An open file is not loaded a second time; the user gets an information message and the
        // call ends there.
        if (workspace.isFileOpen(path)) {
            ErrorLogger::logInfo(kContext, QStringLiteral("File is already open: ") + path);
            workspace.messagesPanel().showInfo(strings->canvasToolbarFileAlreadyOpen());
            co_return;
        }
        DataEnvironment* document = co_await workspace.openFile(path);
        ErrorLogger::logDebug(kContext, QStringLiteral("File opened successfully"));
        // Comes before the window is made, so the window shows whichever version the user chose.
        // The false makes it ask, unlike the silent restore in recoverFiles.
        co_await workspace.promptForRestore(document, false);
        co_await workspace.createDocumentWindow(document, true);
        ErrorLogger::logDebug(kContext, QStringLiteral("Document window created"));
        workspace.messagesPanel().showSuccess(strings->canvasToolbarOpened(document->metadata().fileName));
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        ErrorLogger::logError(kContext, action, error);
        const QString friendly = describeFailure(error);
        // The message panel belongs to the workspace, so this is shown even when the screen has
        // gone; the dialog below needs the screen's window and is left out in that case.
        workspace.messagesPanel().showError(strings->canvasToolbarErrorOpeningFile(), friendly);
        if (self && showOpenError)
            showOpenError(self->window(), friendly + QStringLiteral("\n\nRaw error: ") + describe(error));
    }
}

QCoro::Task<> WelcomeScreen::createNewDocument()
{
    QPointer<WelcomeScreen> self(this);
    // The workspace outlives the screen, which may go while the document is being made.
    WelcomeWorkspace& workspace = m_workspace;
    try {
        ErrorLogger::logDebug(kContext, QStringLiteral("Creating new document"));
        auto school = std::make_unique<School>(appStrings()->welcomeScreenNewSchoolName());
        // Read now because the school is moved away two statements later, while the name is still
        // wanted for the success message.
        const QString name = school->getName();
        ErrorLogger::logDebug(kContext, QStringLiteral("Creating data environment with school: ") + name);
        // The false leaves the document unmarked: an empty school holds no work yet, so closing it
        // need not ask.
        co_await openAsNewDocument(workspace, std::move(school), false);
        ErrorLogger::logDebug(kContext, QStringLiteral("Document window created successfully"));
        // Unlike the message in openDocument, this one is tied to the screen and is left out if
        // the new window has already taken the screen away.
        if (self)
            workspace.messagesPanel().showSuccess(appStrings()->canvasToolbarCreatedNewDocument(name));
    } catch (...) {
        reportFailure(self, workspace, QStringLiteral("createNewDocument"),
            appStrings()->welcomeScreenErrorCreatingDocument(), friendlyWithSuggestion);
    }
}

QCoro::Task<> WelcomeScreen::quickSchoolSetup()
{
    QPointer<WelcomeScreen> self(this);
    // The questions open over the window and are carried out with the workspace, which both
    // outlive the screen.
    WelcomeWorkspace& workspace = m_workspace;
    // The whole set is copied into the coroutine frame, because showSetupDone is called after a
    // wait that the screen may not survive.
    const Dialogs dialogs = m_dialogs;
    // Held weakly, as the window itself can be closed while the question is open; the test after
    // the answer then ends the setup.
    const QPointer<QWidget> parent = window();
    try {
        ErrorLogger::logDebug(kContext, QStringLiteral("Quick school setup"));
        if (!dialogs.askQuickSetup)
            co_return;
        QCoro::Task<std::vector<SchoolYear>> asking = dialogs.askQuickSetup(parent);
        const std::vector<SchoolYear> years = co_await std::move(asking);
        if (years.empty() || !parent)
            co_return;
        auto school = std::make_unique<School>(appStrings()->quickSetupSchoolName());
        // Fills the school in place from the chosen years and returns the figures for the summary
        // dialog.
        const DemoSchoolResult result = DemoSchoolBuilder::build(*school, years);
        if (dialogs.showSetupDone) {
            QCoro::Task<> showing = dialogs.showSetupDone(parent, result);
            co_await std::move(showing);
        }
        // Marked as unsaved because the generated content exists in no file yet; closing the
        // document will ask, and it is backed up.
        co_await openAsNewDocument(workspace, std::move(school), true);
        ErrorLogger::logDebug(kContext, QStringLiteral("Quick school setup completed"));
    } catch (...) {
        reportFailure(self, workspace, QStringLiteral("quickSchoolSetup"), appStrings()->quickSetupError(),
            ErrorLogger::getUserFriendlyMessage);
    }
}

QCoro::Task<> WelcomeScreen::restoreLastSession()
{
    // The screen goes once the first restored window is up; the questions about backups and the
    // messages belong to the workspace, which outlives it.
    WelcomeWorkspace& workspace = m_workspace;
    const auto strings = appStrings();
    try {
        ErrorLogger::logDebug(kContext, QStringLiteral("Restoring last session"));
        // There are two kinds of failure: false leads to a warning with a description, while an
        // exception is logged and shown as an error below.
        const bool restored = co_await workspace.restoreLastSession();
        if (restored) {
            ErrorLogger::logDebug(kContext, QStringLiteral("Session restored successfully"));
            // The backup questions are asked one at a time, each waited for before the next, and
            // the success message comes after the last.
            for (DataEnvironment* document : workspace.dataEnvironments())
                co_await workspace.promptForRestore(document, false);
            workspace.messagesPanel().showSuccess(strings->welcomeScreenSessionRestored());
        } else {
            ErrorLogger::logWarning(kContext, QStringLiteral("Session restoration failed"));
            workspace.messagesPanel().showWarning(strings->welcomeScreenCouldNotRestoreSession(),
                strings->welcomeScreenCouldNotRestoreSessionDescription());
        }
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        ErrorLogger::logError(kContext, QStringLiteral("restoreLastSession"), error);
        workspace.messagesPanel().showError(
            strings->welcomeScreenErrorRestoringSession(), ErrorLogger::getUserFriendlyMessage(error));
    }
}

// On a first start nothing is cached: sync picks a picture, warmCache downloads it, and the last
// step shows it. On a later start a cached picture shows at once, sync returns none, and new
// pictures are just downloaded for the next start.
QCoro::Task<> WelcomeScreen::startBackground()
{
    QPointer<WelcomeScreen> self(this);
    showPicture(m_background->pickCached());
    bool clear = false;
    // The address of the local stays valid during the wait, because locals of a coroutine live in
    // its frame.
    const std::optional<QString> picked = co_await m_background->sync(&clear);
    // The background object belongs to the screen, so m_background must not be touched after a
    // wait until this test has passed.
    if (!self)
        co_return;
    if (clear)
        setBackgroundPicture({});
    co_await m_background->warmCache(m_background->storedList());
    // Shown after the downloads and not before: showPicture reads from the cache folder, where the
    // picture of a new list may not have existed until now.
    if (self && picked)
        showPicture(picked);
}

// Changes the background only if the file can be loaded. No address, a picture not yet downloaded
// or one that cannot be decoded leaves the present background as it is.
void WelcomeScreen::showPicture(const std::optional<QString>& url)
{
    if (!url || !m_background)
        return;
    QPixmap picture(m_background->cachePathFor(*url));
    if (!picture.isNull())
        setBackgroundPicture(picture);
}

// A null pixmap removes the picture and leaves the gradient, which is how startBackground clears
// it.
void WelcomeScreen::setBackgroundPicture(const QPixmap& picture)
{
    m_picture = picture;
    update();
}

// Remembers the spacer with its full height for applySpacing. The spacers must live as long as the
// card, and one added later gets its compact height at the next switch of mode, not at once.
QWidget* WelcomeScreen::spacing(int height, QWidget* parent)
{
    QWidget* spacer = gap(height, parent);
    m_gaps.emplace_back(spacer, height);
    return spacer;
}

// Works from the recorded full heights and not from the present ones, so repeated switching does
// not shrink the gaps: 48 becomes 24 and then 48 again.
void WelcomeScreen::applySpacing(bool compact)
{
    m_compact = compact;
    // Half the air in a low window, so that the card with a recent file or two needs no scrolling.
    const auto scaled = [compact](int height) { return compact ? height / 2 : height; };
    for (const auto& [spacer, height] : m_gaps)
        spacer->setFixedHeight(scaled(height));
    const int margin = compact ? 32 : 48;
    // The scroll area's inset counts as part of the air on its three sides.
    const int inner = margin - kScrollInset;
    m_cardColumn->setContentsMargins(margin, inner, inner, inner);
    m_recentColumn->setContentsMargins(0, scaled(48), 0, 0);
    m_recentColumn->setSpacing(scaled(16));
}

// Centres the card in the screen and gives it its size. It runs whenever the window, the content
// or the restore button changes, and switches the spacing mode first because that alters the
// content's height.
void WelcomeScreen::placeCard()
{
    const bool compact = this->height() < kCompactHeight;
    // The spacing is applied on a change of mode alone, so an ordinary resize leaves the content's
    // layout untouched.
    if (m_compact != compact)
        applySpacing(compact);
    const int margin = compact ? 16 : 32;
    // With a margin of 32, a screen 1000 wide gives a card of 600, and one 500 wide gives 500 - 64
    // = 436.
    const int width = std::min(600, this->width() - 2 * margin);
    // As tall as the content (the scroll area would ask for little), at most the window's height.
    const int wanted = m_cardContent->sizeHint().height() + 2 * kScrollInset + 2;
    // With a margin of 32, content wanting 900 in a screen 800 high gets 736, and the scroll area
    // makes the rest reachable.
    const int height = std::min(wanted, this->height() - 2 * margin);
    // In a very small window the subtraction goes below zero, for example 20 - 2 * 16 = -12, so
    // the size is held at 0 or more.
    m_card->setGeometry(
        (this->width() - width) / 2, (this->height() - height) / 2, std::max(0, width), std::max(0, height));
}

bool WelcomeScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_cardContent && event->type() == QEvent::LayoutRequest) {
        QPointer<WelcomeScreen> self(this);
        // A filter sees the event before the content widget does. The zero timer puts the placing
        // off until the content has handled the request and its size hint is up to date.
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->placeCard();
        });
    }
    // The event is passed on, because the content widget still has to lay itself out.
    return QWidget::eventFilter(watched, event);
}

void WelcomeScreen::showEvent(QShowEvent* event)
{
    // The constructor placed the card against whatever size the screen had then; this places it
    // against the size it is shown with.
    QWidget::showEvent(event);
    placeCard();
}

void WelcomeScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A resize can cross kCompactHeight, so this may change the spacing as well as the position.
    placeCard();
}

// Paints from back to front: gradient, picture, logo. The card is a child widget and so appears
// over all three. The gradient is drawn even under a picture and shows through where the picture
// is transparent.
void WelcomeScreen::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    const std::array<QColor, 3> stops = theme.isDark
        ? std::array<QColor, 3>{QColor(0x212121), QColor(0x263238), QColor(0x424242)}
        : std::array<QColor, 3>{QColor(0xE3F2FD), QColor(0xC5CAE9), QColor(0xF3E5F5)};
    gradient.setColorAt(0.0, stops[0]);
    gradient.setColorAt(0.5, stops[1]);
    gradient.setColorAt(1.0, stops[2]);
    painter.fillRect(rect(), gradient);
    if (!m_picture.isNull()) {
        // Scaled to cover the whole area, centred.
        const QSize scaled = m_picture.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        // A 1600 by 900 picture in a 1000 by 800 screen is scaled to 1422 by 800 and starts at x =
        // -211, so about the same amount is cut off on the left and right.
        const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
        painter.drawPixmap(target, m_picture);
    }
    // The logo's box is a square of 30 percent of the width, 10 pixels from the top and right: at
    // a width of 1000 it is 300 wide and starts at x = 690.
    const int logoSide = static_cast<int>(width() * 0.3);
    const QRect logoBox(width() - 10 - logoSide, 10, logoSide, logoSide);
    if (!m_logo.isNull()) {
        const QPixmap logo = m_logo.scaled(logoBox.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Scaling keeps the proportions, so a tall logo is narrower than the box; subtracting its
        // width aligns it to the right edge rather than the left.
        painter.drawPixmap(logoBox.topRight() - QPoint(logo.width(), 0), logo);
    } else {
        painter.drawPixmap(width() - 10 - 64, 10,
            Icons::pixmap(QStringLiteral("school"), 64, theme.roles.primary, devicePixelRatioF()));
    }
}

}  // namespace kt
