/*
 * Drives the application widget inside a real main window and checks how it reacts to what comes
 * from outside: files sent by the host, toolbar commands, language and theme choices, lifecycle
 * changes and a closing window. Most tests start from an AppFixture, which starts a workspace,
 * hands its services to the app and makes the app the window's central widget. Much of the work
 * ends only when the event loop runs, so a test triggers an action, waits with qWaitFor for its
 * effect, and only then checks. Effects are read from the workspace, the message panel, the
 * captured console, the preference store and the window itself.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "channel/file_open_channel.h"
#include "generated/messages.h"
#include "kt01/services/localization/localization_service.h"
#include "kt01/services/localization/message_lookup.h"
#include "kt01/services/update/update_service.h"
#include "kt01/ui/dialogs/export_dialog.h"
#include "kt01/ui/document/document_window_content.h"
#include "kt01/ui/import/import_wizard_dialog.h"
#include "kt01/ui/root/file_open_handler.h"
#include "kt01/ui/root/kestrune_app.h"
#include "kt01/ui/root/message_toaster.h"
#include "kt01/ui/root/root_test_support.h"
#include "kt01/ui/root/snack_bar_host.h"
#include "kt01/ui/support/app_language.h"
#include "kt01/ui/support/dialog_driver.h"
#include "kt01/ui/support/screenshot.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/toolbar/account_menu_button.h"
#include "kt01/ui/toolbar/canvas_toolbar.h"
#include "kt01/ui/toolbar/dialog_launcher.h"
#include "kt01/workspace/user_message.h"
#include "support/posted_events.h"

using namespace kt;
using test::waitForTask;

// Opening documents reads and checks whole files; under the sanitizers on a busy machine that
// takes seconds, and the wait ends as soon as the answer is there.
constexpr int kOpenWaitMs = 30000;

namespace {

// The app under test together with what it depends on. The base class is constructed first, so
// workspace, store and prompts already exist when the members here are built, and they outlive
// these members when the fixture is destroyed.
struct AppFixture : test::StartedWorkspace {
    // With withChannel false the app is given a null channel instead of the member. The update
    // service is only pointed to: a test that passes one declares it before the fixture, so that
    // it is still there while the app is torn down.
    explicit AppFixture(bool withChannel = true, UpdateService* updates = nullptr)
    {
        languages.initialize();
        window.resize(1200, 800);
        // The services are filled in by position, so a field added in the middle of Services would
        // shift the ones after it. Two slots are null for each fixture; updates is null as well
        // unless a test passes one.
        KestruneApp::Services services{
            workspace, languages, store, nullptr, withChannel ? &channel : nullptr, &prompts, nullptr, updates};
        app = new KestruneApp(services, WelcomeScreen::Dialogs{}, &window);
        // From here the window owns the app, while the fixture keeps a plain pointer to it.
        window.setCentralWidget(app);
    }
    // The body runs before the members are destroyed, so the app goes while languages, channel,
    // window and the base's workspace are still alive. Deleting a child widget also takes it out
    // of its parent, so the window does not delete it a second time.
    ~AppFixture() { delete app; }

    // Sends "openFiles" from the host's end and waits for its answer.
    void hostOpens(const QVariantList& files)
    {
        bool answered = false;
        // What the answer says is ignored; that it came is enough. The tests look at the workspace
        // as soon as this helper returns, so they rely on the answer being sent after the files
        // have been dealt with.
        channel.host().invokeMethod(QStringLiteral("openFiles"), files, [&](const MethodResult&) { answered = true; });
        // A fatal assertion leaves only this helper. After a timeout the test is marked as failed,
        // but the calling test goes on with its next line.
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, kOpenWaitMs));
    }
    // Counts the windows of the document at path. No open document gives 0, and so does a document
    // open without a window, so tests that must tell the two apart also look at dataEnvironments()
    // or getEnvironmentByFilePath().
    std::size_t windowsOf(const QString& path)
    {
        DataEnvironment* document = workspace.getEnvironmentByFilePath(path);
        return document ? workspace.getWindowsForEnvironment(*document).size() : 0;
    }

    // Takes the base's store, so a language chosen through this service can be read back from
    // f.store.
    LocalizationService languages{store};
    FileOpenChannel channel;
    QMainWindow window;
    KestruneApp* app = nullptr;
};

}  // namespace

// Only ".ktt" paths open, whatever the letter case; anything else in the list is passed over.
TEST(KestruneAppTest, OpenFilesOpensEachDocumentPathWithAMaximisedWindow)
{
    AppFixture f;
    const QString a = f.writeDocument("a.ktt");
    const QString b = f.writeDocument("b.KTT");
    const QString text = f.dir.filePath("notes.txt");
    // Four entries, two documents: 7 is not a path at all, and notes.txt has another ending and is
    // not even written to disk. The count of 2 below shows that neither of them became a document
    // or stopped the list.
    f.hostOpens({a, b, 7, text});
    EXPECT_EQ(f.workspace.dataEnvironments().size(), 2u);
    EXPECT_EQ(f.windowsOf(a), 1u);
    EXPECT_EQ(f.windowsOf(b), 1u);
    EXPECT_EQ(f.workspace.getEnvironmentByFilePath(text), nullptr);
}

// One document starts with a window and the other without. After the host has sent both, each has
// exactly one window and there are still two documents, so neither file was loaded a second time.
TEST(KestruneAppTest, AnOpenDocumentGetsNoSecondWindowAndAWindowlessOneGetsOne)
{
    AppFixture f;
    const QString shown = f.writeDocument("shown.ktt");
    const QString hidden = f.writeDocument("hidden.ktt");
    f.openWithWindow(shown);
    // openFile loads the document without giving it a window, unlike openWithWindow. The assertion
    // after it makes sure the test really starts from 0 windows, since otherwise the final 1 would
    // prove nothing.
    waitForTask(f.workspace.openFile(hidden));
    ASSERT_EQ(f.windowsOf(hidden), 0u);
    f.hostOpens({shown, hidden});
    EXPECT_EQ(f.windowsOf(shown), 1u);
    EXPECT_EQ(f.windowsOf(hidden), 1u);
    EXPECT_EQ(f.workspace.dataEnvironments().size(), 2u);
}

TEST(KestruneAppTest, AFileThatCannotBeOpenedIsLoggedAndTheNextOneStillOpens)
{
    AppFixture f;
    const QString good = f.writeDocument("good.ktt");
    // The missing file comes first on purpose: if its failure ended the loop, good.ktt would be
    // left without a window.
    f.hostOpens({f.dir.filePath("missing.ktt"), good});
    EXPECT_EQ(f.windowsOf(good), 1u);
    EXPECT_TRUE(f.console.contains("Error opening file via channel: "));
    // The user is told, not only the log.
    const std::vector<UserMessage> shown = f.workspace.messagesPanel().messages();
    // front() on an empty vector is undefined behaviour, so the test has to stop here when no
    // message was shown.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().title(), appStrings()->guiEnvFileNotFound());
    EXPECT_EQ(shown.front().type(), MessageType::error);
    EXPECT_TRUE(shown.front().description()->contains(QStringLiteral("missing.ktt")));
}

// Documents the host received before the application was ready are asked for once, after the
// first frame.
TEST(KestruneAppTest, PendingFilesAreAskedForOnceAfterTheFirstFrame)
{
    AppFixture f;
    const QString pending = f.writeDocument("pending.ktt");
    int asked = 0;
    // The handler is installed after the app has been built. That is early enough because the app
    // asks only once events run, which first happens in the wait below.
    f.channel.host().setMethodCallHandler([&](const MethodCall& call, FileOpenChannel::ReplyCallback reply) {
        // Only this one method is counted and answered with a path. Other calls get
        // notImplemented, so they are answered too and cannot be mistaken for a second request.
        if (call.method == QLatin1String("getPendingFiles")) {
            ++asked;
            reply(MethodResult::success(QVariantList{pending}));
            return;
        }
        reply(MethodResult::notImplemented());
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.windowsOf(pending) == 1u; }, kOpenWaitMs));
    // The wait ends as soon as the window exists. Running what is still queued gives a second
    // request the chance to arrive before the count is checked.
    test::runPostedEvents();
    EXPECT_EQ(asked, 1);
}

TEST(KestruneAppTest, AnErrorAnsweringPendingFilesIsOnlyLogged)
{
    AppFixture f;
    // Each call is answered with an error made of a code and a message. The console line expected
    // below has the message, "host busy", right behind its prefix, without the code in between.
    f.channel.host().setMethodCallHandler([&](const MethodCall&, FileOpenChannel::ReplyCallback reply) {
        reply(MethodResult::error(QStringLiteral("UNAVAILABLE"), QStringLiteral("host busy")));
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.console.contains("Error getting pending files: host busy"); }, 5000));
    // An error brings no paths, so the workspace must stay as empty as it started.
    EXPECT_TRUE(f.workspace.dataEnvironments().empty());
}

// The toolbar and its account menu open the dialogs of the application's one launcher; until a
// dialog is registered its command stays disabled. The import wizard and the export dialog are
// registered from the start.
TEST(KestruneAppTest, TheToolbarOpensTheDialogsOfTheApplicationsLauncher)
{
    AppFixture f;
    const QString path = f.writeDocument("school.ktt");
    f.openWithWindow(path);
    // qobject_cast gives null when the root's toolbar is some other kind of widget, and the
    // assertion then stops the test before the pointer is used.
    auto* toolbar = qobject_cast<CanvasToolbar*>(f.app->multiWindowRoot()->toolbar());
    ASSERT_NE(toolbar, nullptr);
    // Builds a new menu on each call, so the answer reflects the launcher at that moment and not
    // at an earlier one. The menu gets no parent, so the unique_ptr is its only owner.
    const auto menuEntryEnabled = [toolbar](const QString& value) {
        std::unique_ptr<QMenu> menu(toolbar->accountButton()->buildMenu(nullptr));
        for (QAction* action : menu->actions()) {
            if (action->data().toString() == value)
                return action->isEnabled();
        }
        // Returning false alone would satisfy the EXPECT_FALSE checks below even if the entry had
        // vanished from the menu, so a missing entry is recorded as a failure of its own.
        ADD_FAILURE() << "no menu entry " << value.toStdString();
        return false;
    };
    // Each dialog is paired with the data value of its account menu entry. An empty value marks
    // the two dialogs that are opened by a toolbar button and are skipped where the menu is
    // tested.
    const std::vector<std::pair<LaunchedDialog, QString>> dialogs = {
        {LaunchedDialog::importWizard, QString()},
        {LaunchedDialog::exportDialog, QString()},
        {LaunchedDialog::profile, QStringLiteral("profile")},
        {LaunchedDialog::checkUpdates, QStringLiteral("check_updates")},
        {LaunchedDialog::signIn, QStringLiteral("sign_in")},
    };
    EXPECT_TRUE(toolbar->button(CanvasToolbar::Command::import)->isEnabled());
    EXPECT_FALSE(toolbar->button(CanvasToolbar::Command::import)->toolTip().endsWith("(not available yet)"));
    EXPECT_TRUE(toolbar->button(CanvasToolbar::Command::reports)->isEnabled());
    for (const auto& [dialog, value] : dialogs) {
        if (!value.isEmpty()) {
            EXPECT_FALSE(menuEntryEnabled(value)) << value.toStdString();
        }
    }

    QStringList opened;
    for (const auto& [dialog, value] : dialogs) {
        // The init-capture copies the structured binding, because the lambda outlives this pass of
        // the loop. Captures belong to the lambda object and not to the coroutine's frame; that is
        // no problem here, as the body reaches co_return without suspending. The loop also covers
        // the import wizard and the export dialog, so that their clicks are recorded as well.
        f.app->dialogLauncher().registerDialog(
            dialog, [&opened, dialog = dialog](QWidget*, DataEnvironment* document) -> QCoro::Task<> {
                // Writes down the dialog's number and the document it was opened for, as in "1:"
                // followed by the path, or "none" when the launcher passed no document.
                opened << QStringLiteral("%1:%2").arg(int(dialog)).arg(document ? document->filePath() : "none");
                co_return;
            });
    }
    toolbar->button(CanvasToolbar::Command::import)->click();
    toolbar->button(CanvasToolbar::Command::reports)->click();
    for (const auto& [dialog, value] : dialogs) {
        if (!value.isEmpty()) {
            EXPECT_TRUE(menuEntryEnabled(value)) << value.toStdString();
            // Hands the entry's value straight to the button, as if it had been picked, so no
            // popup menu has to be shown and clicked.
            toolbar->accountButton()->handleSelection(value);
        }
    }
    // The two clicks come first and the menu entries follow in the order of the table, which gives
    // the numbers 0 to 4. Only the export dialog is handed the active document. Reordering
    // LaunchedDialog or the table would change this list.
    EXPECT_EQ(opened, QStringList({"0:none", "1:" + path, "2:none", "3:none", "4:none"}));
}

// Without an account service there is no profile screen, yet the language is one menu away: the
// account menu's Language entry stores the choice and the workspace redraws in it.
TEST(KestruneAppTest, TheAccountMenusLanguageEntryRedrawsTheWorkspaceOffline)
{
    AppFixture f;
    f.openWithWindow(f.writeDocument("school.ktt"));
    f.window.show();
    // The root is made again in the new language: there may be none for a moment.
    const auto toolbarOf = [&f]() -> CanvasToolbar* {
        // The toolbar is looked up on each call because a kept pointer would dangle once the root
        // has been replaced. A null result in the middle of the change just makes qWaitFor try
        // again.
        MultiWindowRoot* root = f.app->multiWindowRoot();
        return root ? qobject_cast<CanvasToolbar*>(root->toolbar()) : nullptr;
    };
    ASSERT_NE(toolbarOf(), nullptr);
    // findChildren also descends into submenus, so an entry is found wherever it sits in the menu.
    // Entries are matched by their data and not by their text: the code "de" looks for
    // "language:de".
    const auto languageEntry = [](QMenu& menu, const QString& code) -> QAction* {
        for (QAction* action : menu.findChildren<QAction*>()) {
            if (action->data().toString() == QStringLiteral("language:") + code)
                return action;
        }
        return nullptr;
    };
    std::unique_ptr<QMenu> menu(toolbarOf()->accountButton()->buildMenu(nullptr));
    QStringList shown;
    for (QAction* action : menu->findChildren<QAction*>()) {
        if (action->data().toString().startsWith(QStringLiteral("language:")))
            shown << action->text();
    }
    // Each language is listed under its own name, so that users can find theirs whatever language
    // is shown now. The comparison covers the order as well as the names.
    EXPECT_EQ(
        shown, QStringList({"English", "Español", "Català", "Français", "Deutsch", "Italiano", "Eesti", "Português"}));
    ASSERT_NE(languageEntry(*menu, QStringLiteral("en")), nullptr);
    EXPECT_TRUE(languageEntry(*menu, QStringLiteral("en"))->isChecked());
    QAction* german = languageEntry(*menu, QStringLiteral("de"));
    ASSERT_NE(german, nullptr);
    EXPECT_TRUE(german->isEnabled());
    german->trigger();
    // The menu came from the current toolbar's account button, so it is released before the waits
    // below let the redraw replace that toolbar.
    menu.reset();

    // The stored choice and the redraw are awaited separately, so a failure shows which of the two
    // did not happen.
    ASSERT_TRUE(QTest::qWaitFor(
        [&f] { return f.store.getString(LocalizationService::kPreferenceKey) == QStringLiteral("de"); }, 2000));
    // The German strings are fetched directly and not through the app, so the expected label does
    // not depend on the language the app happens to be in.
    const std::unique_ptr<S> deutsch = lookupS(QLocale(QStringLiteral("de")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            CanvasToolbar* toolbar = toolbarOf();
            return toolbar
                && toolbar->button(CanvasToolbar::Command::check)->text() == deutsch->canvasToolbarLabelCheck();
        },
        2000));
    // If the label were the same in both languages, the wait above would have succeeded without
    // any redraw.
    EXPECT_NE(deutsch->canvasToolbarLabelCheck(), lookupS(QLocale(QStringLiteral("en")))->canvasToolbarLabelCheck());
    EXPECT_EQ(f.app->locale().language(), QLocale::German);
    // The document stayed open through the redraw.
    EXPECT_EQ(f.workspace.dataEnvironments().size(), 1u);
    // Built from the new toolbar, so the check mark shows that the replaced root took over the
    // choice.
    menu.reset(toolbarOf()->accountButton()->buildMenu(nullptr));
    EXPECT_TRUE(languageEntry(*menu, QStringLiteral("de"))->isChecked());
    EXPECT_TRUE(test::saveScreenshot(*menu, QStringLiteral("account_menu_language_de"), std::nullopt));
    menu.reset();
    EXPECT_TRUE(test::saveScreenshot(f.window, QStringLiteral("workspace_after_language_de"), QSize(1200, 800)));
    // The choice also reaches the process-wide default locale, as
    // LocaleResolvesToASupportedLanguage checks, so English is put back for the tests that run
    // after this one.
    f.languages.setLocale(QLocale(QStringLiteral("en")));
}

// Without an account service or an address for updates the account menu says so and greys what
// cannot work, instead of offering a sign-in that is "not available yet" and a check that fails.
TEST(KestruneAppTest, AnOfflineAccountMenuSaysWhatIsNotSetUp)
{
    // Declared before the fixture, which is only given a pointer, so the service is destroyed
    // after the app that uses it.
    UpdateService updates{QString(), QStringLiteral("1.0.0")};
    AppFixture f(true, &updates);
    EXPECT_FALSE(f.app->dialogLauncher().canOpen(LaunchedDialog::checkUpdates));
    auto* toolbar = qobject_cast<CanvasToolbar*>(f.app->multiWindowRoot()->toolbar());
    ASSERT_NE(toolbar, nullptr);
    std::unique_ptr<QMenu> menu(toolbar->accountButton()->buildMenu(nullptr));
    // The list copies pointers to actions that belong to the menu. They, and the entry lambda that
    // reads them, may be used only until menu.reset() below.
    const QList<QAction*> actions = menu->actions();
    ASSERT_FALSE(actions.isEmpty());
    EXPECT_EQ(actions.front()->text(), appStrings()->canvasToolbarNoAccountService());
    EXPECT_FALSE(actions.front()->isEnabled());
    const auto entry = [&actions](const QString& value) -> QAction* {
        for (QAction* action : actions) {
            if (action->data().toString() == value)
                return action;
        }
        return nullptr;
    };
    // Each greyed entry is listed with the reason expected as its tooltip. The two account entries
    // share one reason, and the update check has its own.
    const std::vector<std::pair<QString, QString>> greyed = {
        {QStringLiteral("profile"), appStrings()->canvasToolbarNoAccountService()},
        {QStringLiteral("sign_in"), appStrings()->canvasToolbarNoAccountService()},
        {QStringLiteral("check_updates"), appStrings()->canvasToolbarNoUpdateFeed()},
    };
    for (const auto& [value, why] : greyed) {
        QAction* action = entry(value);
        ASSERT_NE(action, nullptr) << value.toStdString();
        EXPECT_FALSE(action->isEnabled()) << value.toStdString();
        EXPECT_EQ(action->toolTip(), why) << value.toStdString();
    }
    f.window.show();
    EXPECT_TRUE(test::saveScreenshot(*menu, QStringLiteral("account_menu_offline"), std::nullopt));
    menu.reset();
    test::ScopedAppLanguage german(QStringLiteral("de"));
    // The same button builds the menu a second time and its first entry is now German, which shows
    // that the texts are looked up when the menu is built and not when the toolbar is.
    menu.reset(toolbar->accountButton()->buildMenu(nullptr));
    ASSERT_FALSE(menu->actions().isEmpty());
    EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("Kein Kontodienst eingerichtet"));
    EXPECT_TRUE(test::saveScreenshot(*menu, QStringLiteral("account_menu_offline_de"), std::nullopt));
}

TEST(KestruneAppTest, TheToolbarsReportsOpensTheExportDialogOfTheActiveDocument)
{
    AppFixture f;
    f.openWithWindow(f.writeDocument("school.ktt"));
    auto* toolbar = qobject_cast<CanvasToolbar*>(f.app->multiWindowRoot()->toolbar());
    ASSERT_NE(toolbar, nullptr);
    toolbar->button(CanvasToolbar::Command::reports)->click();
    ExportDialog* dialog = nullptr;
    // The dialog does not have to be open when click() returns. The lambda stores what it finds
    // while it waits, so dialog points at the open dialog once the assertion has passed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = test::openDialog<ExportDialog>()) != nullptr; }, 2000));
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(dialog->state().format, ExportFormat::html);
    dialog->closeButton()->click();
    // The dialog may be deleted after the click on its close button, so the check searches for an
    // open one again and does not touch the old pointer.
    EXPECT_TRUE(QTest::qWaitFor([] { return test::openDialog<ExportDialog>() == nullptr; }, 2000));
}

TEST(KestruneAppTest, TheToolbarsImportOpensTheImportWizard)
{
    AppFixture f;
    f.openWithWindow(f.writeDocument("school.ktt"));
    auto* toolbar = qobject_cast<CanvasToolbar*>(f.app->multiWindowRoot()->toolbar());
    ASSERT_NE(toolbar, nullptr);
    toolbar->button(CanvasToolbar::Command::import)->click();
    ImportWizardDialog* wizard = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (wizard = test::openDialog<ImportWizardDialog>()) != nullptr; }, 2000));
    EXPECT_TRUE(wizard->isModal());
    // The choice is open to the user right after the wizard appears, before anything else has been
    // selected.
    EXPECT_TRUE(wizard->choice("fet")->isEnabled());
    wizard->cancelButton()->click();
    // As with the export dialog, the wizard pointer is not used after the click that closes it.
    EXPECT_TRUE(QTest::qWaitFor([] { return test::openDialog<ImportWizardDialog>() == nullptr; }, 2000));
}

TEST(KestruneAppTest, WindowTitleFollowsTheActiveDocument)
{
    AppFixture f;
    EXPECT_EQ(f.window.windowTitle(), "Kestrune Timetable");
    DataEnvironment* document = f.openWithWindow(f.writeDocument("school.ktt"));
    EXPECT_EQ(f.window.windowTitle(), "Kestrune Timetable - school.ktt");
    // The document's window shows its content on the canvas.
    f.window.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.app->findChild<DocumentWindowContent*>() != nullptr; }, 2000));
    EXPECT_TRUE(test::saveScreenshot(f.window, "app_document_open", f.window.size()));
    // The listeners are notified by hand after each change of state and before the title is read.
    // While there are unsaved changes a star stands in front of the file name, and it is gone
    // again after the save.
    document->markAsChanged();
    document->notifyListeners();
    EXPECT_EQ(f.window.windowTitle(), "Kestrune Timetable - * school.ktt");
    waitForTask(document->saveToFile());
    document->notifyListeners();
    EXPECT_EQ(f.window.windowTitle(), "Kestrune Timetable - school.ktt");
}

// Hidden, suspended and quitting back up the active document's unsaved changes; losing the
// focus does not.
TEST(KestruneAppTest, PauseAndDetachBackUpTheUnsavedActiveDocument)
{
    // Pairs Qt's application states with the app's own. Hidden and suspended both become paused,
    // so the two take the same path to a backup. The mapping is static and is checked before any
    // app exists.
    struct Case {
        Qt::ApplicationState state;
        AppLifecycleState expected;
    };
    for (const Case& c : {Case{Qt::ApplicationActive, AppLifecycleState::resumed},
             Case{Qt::ApplicationInactive, AppLifecycleState::inactive},
             Case{Qt::ApplicationHidden, AppLifecycleState::paused},
             Case{Qt::ApplicationSuspended, AppLifecycleState::paused}})
        EXPECT_EQ(KestruneApp::lifecycleStateFor(c.state), c.expected);

    AppFixture f;
    // No document is open yet, so the pause has nothing to back up, but it must still be logged
    // and must not fail.
    f.app->didChangeAppLifecycleState(AppLifecycleState::paused);
    EXPECT_TRUE(f.console.contains("=== SAVING SESSION DUE TO LIFECYCLE STATE: AppLifecycleState.paused"));
    DataEnvironment* document = f.openWithWindow(f.writeDocument("school.ktt"));
    const QString backup = document->backup().backupFilePath();
    // A clean document has nothing to lose: no backup, which would be offered at the next start.
    // The backup is written before the state change returns (the loop below sees it at once), so
    // once what the change queued has run, a missing file means none was started.
    f.app->didChangeAppLifecycleState(AppLifecycleState::paused);
    test::runPostedEvents();
    EXPECT_FALSE(QFile::exists(backup));
    document->markAsChanged();
    // The document now has unsaved changes, so a backup missing after this call is due to the
    // state and not to a clean document.
    f.app->didChangeAppLifecycleState(AppLifecycleState::inactive);
    test::runPostedEvents();
    EXPECT_FALSE(QFile::exists(backup));
    for (const AppLifecycleState state : {AppLifecycleState::paused, AppLifecycleState::detached}) {
        // Removed before each state, since otherwise the file left by paused would make the check
        // for detached succeed.
        QFile::remove(backup);
        f.app->didChangeAppLifecycleState(state);
        EXPECT_TRUE(QFile::exists(backup)) << KestruneApp::lifecycleStateName(state).toStdString();
    }
}

// Closing the window asks the workspace first: a cancelled question keeps it open.
TEST(KestruneAppTest, TheWindowClosesOnlyWhenTheWorkspaceAgrees)
{
    AppFixture f;
    f.window.show();
    const QString path = f.writeDocument("school.ktt");
    DataEnvironment* document = f.openWithWindow(path);
    document->markAsChanged();
    const QString lockFile = DocumentLock::lockPathFor(path);
    EXPECT_TRUE(QFile::exists(lockFile));
    // The prompts take their answers from this queue, so the answer has to be there before close()
    // raises the question.
    f.prompts.choices.push_back(kChoiceCancel);
    f.window.close();
    // The question is still being dealt with when close() returns. The console line marks the
    // point where the cancel has taken effect, and only then does a visible window mean anything.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return f.console.contains("Main: User cancelled quit, keeping window open"); }, 2000));
    EXPECT_TRUE(f.window.isVisible());
    EXPECT_FALSE(f.app->closeAllowed());
    // The document is still open, so its lock must still be held after the cancelled quit.
    EXPECT_TRUE(QFile::exists(lockFile));

    // The same document is asked about a second time, which shows that a cancelled quit does not
    // block a later one.
    f.prompts.choices.push_back(kChoiceDiscard);
    f.window.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.window.isVisible(); }, 2000));
    EXPECT_TRUE(f.app->closeAllowed());
    EXPECT_TRUE(f.console.contains("Main: Safe to quit, destroying window"));
    // The quit leaves no lock file beside the document.
    EXPECT_FALSE(QFile::exists(lockFile));
}

TEST(KestruneAppTest, LocaleResolvesToASupportedLanguage)
{
    // No device locale and an unsupported one both fall back to English, while a region is
    // dropped: de_AT gives de and pt_BR gives pt.
    struct Case {
        std::optional<QLocale> device;
        QString expected;
    };
    for (const Case& c : {Case{std::nullopt, "en"}, Case{QLocale("de_AT"), "de"}, Case{QLocale("pt_BR"), "pt"},
             Case{QLocale("ja_JP"), "en"}, Case{QLocale("ca"), "ca"}})
        EXPECT_EQ(KestruneApp::resolveLocale(c.device).name().left(2), c.expected);

    AppFixture f;
    EXPECT_EQ(f.app->locale().language(), QLocale::English);
    f.languages.setLocale(QLocale("fr"));
    EXPECT_EQ(f.app->locale().language(), QLocale::French);
    // QLocale() without arguments is the process-wide default, so this checks that code formatting
    // without the app's locale follows the choice too.
    EXPECT_EQ(QLocale().language(), QLocale::French);
    EXPECT_NE(f.app->multiWindowRoot(), nullptr);
    // Puts the default locale back to English for the tests that follow.
    f.languages.setLocale(QLocale("en"));
}

// The theme setting chooses; without one the desktop palette's lightness decides.
TEST(KestruneAppTest, ThemeComesFromTheSettingOrTheDesktop)
{
    QPalette darkDesktop;
    // One palette is close to black and the other close to white, so the result does not hang on
    // where exactly the limit between dark and light lies.
    darkDesktop.setColor(QPalette::Window, QColor(30, 30, 30));
    QPalette lightDesktop;
    lightDesktop.setColor(QPalette::Window, QColor(240, 240, 240));
    InMemoryPreferenceStore store;
    EXPECT_TRUE(KestruneApp::chooseTheme(store, darkDesktop).isDark);
    EXPECT_FALSE(KestruneApp::chooseTheme(store, lightDesktop).isDark);
    // Each stored mode is tried against the opposite desktop, so the result can only come from the
    // setting.
    store.setString(KestruneApp::kThemeModeKey, "light");
    EXPECT_FALSE(KestruneApp::chooseTheme(store, darkDesktop).isDark);
    store.setString(KestruneApp::kThemeModeKey, "dark");
    EXPECT_TRUE(KestruneApp::chooseTheme(store, lightDesktop).isDark);
}

TEST(KestruneAppTest, ScreenshotsOfTheWelcomeScreenLightAndDarkAndAToast)
{
    for (const bool dark : {false, true}) {
        test::StartedWorkspace started;
        // The mode is stored before the app is built, so the first theme the app puts on is
        // already the one checked below.
        started.store.setString(KestruneApp::kThemeModeKey, dark ? "dark" : "light");
        LocalizationService languages(started.store);
        QMainWindow window;
        window.resize(1200, 800);
        // Here the channel is null and the fields after the prompts are left out, so they keep
        // their defaults.
        KestruneApp::Services services{started.workspace, languages, started.store, nullptr, nullptr, &started.prompts};
        auto* app = new KestruneApp(services, WelcomeScreen::Dialogs{}, &window);
        window.setCentralWidget(app);
        window.show();
        EXPECT_EQ(AppTheme::of(app).isDark, dark);
        const QString suffix = dark ? "_dark" : "_light";
        EXPECT_TRUE(test::saveScreenshot(window, "app_welcome" + suffix, window.size()));
        started.workspace.messagesPanel().showSuccess("Saved: school.ktt", "Everything is on disk.");
        // The toast does not appear within showSuccess, so the picture has to wait until the host
        // holds a bar.
        ASSERT_TRUE(QTest::qWaitFor([&] { return app->snackBarHost()->currentSnackBar() != nullptr; }, 2000));
        EXPECT_TRUE(test::saveScreenshot(window, "app_toast" + suffix, window.size()));
        // As in AppFixture, the app goes before the services it was given, and its window is left
        // without a child to delete.
        delete app;
    }
}
