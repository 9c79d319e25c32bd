/*
 * Runs the welcome screen against an in-memory workspace and scripted dialog answers, then checks
 * what the screen asked for. Control goes from the test into a screen method, from there to the
 * workspace or a dialog callback, and comes back as recorded paths, windows, prompts, message
 * titles and console lines. The screen keeps using the workspace and the script, so both are
 * declared before it and outlive it. Actions are coroutines, which tests drive with QCoro::waitFor
 * or by processing events. The last tests build real widgets and measure their layout, and one
 * test talks to a local HTTPS server.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorotask.h>

#include "kt01/environment/data_environment.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/school.h"
#include "kt01/services/online/http_client.h"
#include "kt01/services/online/support/test_https_server.h"
#include "kt01/services/storage/preference_store.h"
#include "kt01/ui/support/app_language.h"
#include "kt01/ui/support/layout_checks.h"
#include "kt01/ui/support/screenshot.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/welcome/file_dialogs.h"
#include "kt01/ui/welcome/welcome_background.h"
#include "kt01/ui/welcome/welcome_screen.h"
#include "kt01/ui/welcome/welcome_workspace.h"
#include "kt01/utils/clock.h"
#include "kt01/workspace/app_preferences_service.h"
#include "kt01/workspace/user_message.h"
#include "support/console_capture.h"

using namespace kt;

namespace {

// A workspace in memory: documents open from a table of readable paths; calls are recorded.
class FakeWorkspace : public WelcomeWorkspace {
public:
    // The members are already constructed when this body runs, so the preferences can be bound to
    // the store here. Nothing is read from disk, and each workspace starts with its own empty
    // store.
    FakeWorkspace() { prefs.initialize(store); }
    // The panel is disposed while the other members still exist; their own destruction starts
    // after this body.
    ~FakeWorkspace() override { panel.disposePanel(); }

    QStringList getRecentFiles() override { return recent; }
    void clearRecentFiles() override { recent.clear(); }
    bool hasSessionToRestore() override { return sessionStored; }
    QCoro::Task<bool> restoreLastSession() override
    {
        // Runs inside the caller's await, before the result is known, so a test can change the
        // world in the middle of a restore, for example delete the screen that asked for it.
        if (duringRestore)
            duringRestore();
        co_return sessionRestores;
    }
    std::vector<DataEnvironment*> dataEnvironments() override
    {
        // The pointers in the returned list do not own anything; the documents stay with the
        // workspace.
        std::vector<DataEnvironment*> all;
        for (const auto& document : documents)
            all.push_back(document.get());
        return all;
    }
    bool isFileOpen(const QString& path) override { return find(path) != nullptr; }
    QCoro::Task<DataEnvironment*> openFile(const QString& path) override
    {
        // Recorded before the outcome is known, so the list holds attempts: a path that throws
        // below appears in it too.
        opened << path;
        if (unreadable.contains(path))
            throw FileSystemException(QStringLiteral("Cannot read the file"), path);
        // A path that is already open gives back the existing document, so one path never gets a
        // second entry through this method.
        if (DataEnvironment* open = find(path))
            co_return open;
        documents.push_back(std::make_unique<DataEnvironment>(path, std::make_unique<School>(QStringLiteral("S"))));
        co_return documents.back().get();
    }
    QCoro::Task<DataEnvironment*> openBackup(const QString& path) override
    {
        // The path is that of the document, not of its backup; the ".bak" suffix is added for the
        // check below.
        openedBackups << path;
        if (!QFileInfo::exists(path + ".bak"))
            throw PathNotFoundException(QStringLiteral("No backup found"), path + ".bak");
        documents.push_back(std::make_unique<DataEnvironment>(path, std::make_unique<School>(QStringLiteral("S"))));
        // The new document carries the original path although its content stands for the backup,
        // so it is marked as changed: it counts as unsaved work.
        documents.back()->markAsChanged();
        co_return documents.back().get();
    }
    QCoro::Task<> promptForRestore(DataEnvironment* document, bool silent) override
    {
        // Records the request and asks nothing. The flag tells apart a silent restore during
        // recovery (true) from one that asks the user (false).
        restorePrompts.push_back({document->filePath(), silent});
        co_return;
    }
    QCoro::Task<DataEnvironment*> createDataEnvironment(const QString& path, std::unique_ptr<School> school) override
    {
        documents.push_back(std::make_unique<DataEnvironment>(path, std::move(school)));
        co_return documents.back().get();
    }
    QCoro::Task<> createDocumentWindow(DataEnvironment* document, bool autoMaximize) override
    {
        // Thrown after the document was created, since the screen creates the document first. A
        // refused window therefore leaves the document in the table but adds no window.
        if (windowsRefused)
            throw StateError(QStringLiteral("Maximum number of windows reached"));
        windows.push_back({document->filePath(), autoMaximize});
        co_return;
    }
    bool hasDocumentWindows() override { return !windows.empty(); }
    MessagesPanel& messagesPanel() override { return panel; }
    AppPreferencesService& preferences() override { return prefs; }
    Notifier& changes() override { return notifier; }

    // Compares paths as plain strings, without normalising them: "/d/a.ktt" and "/d/./a.ktt" would
    // be two documents. Returns null when nothing matches, which isFileOpen relies on.
    DataEnvironment* find(const QString& path)
    {
        for (const auto& document : documents)
            if (document->filePath() == path)
                return document.get();
        return nullptr;
    }
    // Titles come in the order in which the panel lists its messages, so a test can compare the
    // whole sequence or look at the last one.
    QStringList messageTitles() const
    {
        QStringList titles;
        for (const UserMessage& message : panel.messages())
            titles << message.title();
        return titles;
    }

    QStringList recent;
    bool sessionStored = false;
    // The result restoreLastSession gives back; it is independent of sessionStored, which only
    // decides whether a session is on offer.
    bool sessionRestores = true;
    std::function<void()> duringRestore;
    bool windowsRefused = false;
    // Paths for which openFile throws; paths not listed here open successfully, whether or not a
    // file exists on disk.
    std::set<QString> unreadable;
    // Held through unique_ptr so that growing the vector moves the pointers and not the documents:
    // a raw pointer given out earlier stays valid.
    std::vector<std::unique_ptr<DataEnvironment>> documents;
    QStringList opened;
    QStringList openedBackups;
    std::vector<std::pair<QString, bool>> restorePrompts;
    std::vector<std::pair<QString, bool>> windows;
    // Declared before the preferences that are bound to it. Members are destroyed in reverse
    // order, so the store is still there when the preferences go.
    InMemoryPreferenceStore store;
    AppPreferencesService prefs;
    MessagesPanel panel;
    Notifier notifier;
};

// Dialog answers given by the test, with a record of what was asked.
struct ScriptedDialogs {
    // Three answers are possible: true recovers, false ignores the backups for good, and no value
    // means that the question was dismissed.
    std::optional<bool> recoveryAnswer;
    QStringList recoveryLines;
    int recoveryAsked = 0;
    std::vector<SchoolYear> setupYears;
    int doneShown = 0;
    QStringList errors;

    // The callbacks capture this object's address, so it must neither move nor die before the
    // screen. They read the fields when called, which lets a test change an answer after the
    // screen was built.
    WelcomeScreen::Dialogs dialogs()
    {
        WelcomeScreen::Dialogs d;
        d.askRecovery = [this](QWidget*, QStringList lines) -> QCoro::Task<std::optional<bool>> {
            ++recoveryAsked;
            // Overwritten by each question, while the counter above adds up; together they show
            // what was asked last and how often.
            recoveryLines = lines;
            co_return recoveryAnswer;
        };
        // An empty list stands for a setup that was cancelled.
        d.askQuickSetup = [this](QWidget*) -> QCoro::Task<std::vector<SchoolYear>> { co_return setupYears; };
        d.showSetupDone = [this](QWidget*, DemoSchoolResult) -> QCoro::Task<> {
            ++doneShown;
            co_return;
        };
        d.showOpenError = [this](QWidget*, const QString& text) { errors << text; };
        d.showLicenses = [](QWidget*) {};
        return d;
    }
};

// Puts scripted file dialogs in place for one scope. The constructor keeps the dialogs that were
// current before, and the destructor puts them back, so that a later test does not reach a
// destroyed object.
struct ScopedFileDialogs {
    ScopedFileDialogs()
        : previous(FileDialogs::setCurrent(&scripted))
    {
    }
    ~ScopedFileDialogs() { FileDialogs::setCurrent(previous); }
    // Must stay above the field that follows: fields are initialised in order of declaration, and
    // the initialiser of that one already hands out the address of this one.
    ScriptedFileDialogs scripted;
    FileDialogs* previous;
};

// One exchange of the pictures' download, counted once its reply is in. A coroutine of its own
// with everything it needs in its frame: the screen's download object may be gone by then.
QCoro::Task<HttpOutcome> countedSend(
    std::shared_ptr<HttpClient> client, std::shared_ptr<int> ended, HttpRequest request)
{
    // The client is a by-value parameter and so lives in the coroutine frame; it stays alive until
    // the reply is in, even if the caller that started the exchange is destroyed.
    QCoro::Task<HttpOutcome> sending = client->send(std::move(request));
    HttpOutcome outcome = co_await std::move(sending);
    // Counted before the outcome is handed to whoever awaits it. A test that sees the new count
    // must still process events before it judges what the receiver did with the reply.
    ++*ended;
    co_return outcome;
}

// Creates a small file so that a path exists. A failed assertion in here ends this function and
// marks the test as failed, but does not stop the calling test. The file is closed when it goes
// out of scope.
void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{}");
}

}  // namespace

TEST(WelcomeScreenTest, RecoverSkipsOpenDocumentsRestoresSilentlyAndMaximisesTheFirstWindow)
{
    // The clock is declared first and therefore destroyed last, after the workspace and the screen
    // that may still ask for the time.
    ManualClock clock;
    ScopedClock installed(clock);
    QTemporaryDir dir;
    FakeWorkspace workspace;
    for (const char* name : {"a.ktt", "b.ktt", "c.ktt"}) {
        workspace.recent << dir.filePath(name);
        touch(dir.filePath(name));
        touch(dir.filePath(name) + ".bak");
    }
    // The middle one of the three files is already open, so recovery has to pass over it and still
    // go on to the third.
    workspace.documents.push_back(
        std::make_unique<DataEnvironment>(dir.filePath("b.ktt"), std::make_unique<School>(QStringLiteral("B"))));
    ScriptedDialogs script;
    script.recoveryAnswer = true;
    test::ConsoleCapture console;
    WelcomeScreen screen(workspace, script.dialogs());
    QCoro::waitFor(screen.checkForRecoverableFiles());
    EXPECT_EQ(script.recoveryAsked, 1);
    // The question lists file names without their folder and includes the open document: b.ktt is
    // offered here, yet is missing from the opened paths below.
    EXPECT_EQ(script.recoveryLines, QStringList({"• a.ktt", "• b.ktt", "• c.ktt"}));
    EXPECT_EQ(workspace.opened, QStringList({dir.filePath("a.ktt"), dir.filePath("c.ktt")}));
    ASSERT_EQ(workspace.windows.size(), 2u);
    // Of the two new windows, a.ktt comes first and is maximised; c.ktt follows and is not.
    EXPECT_TRUE(workspace.windows[0].second);
    EXPECT_FALSE(workspace.windows[1].second);
    for (const auto& [path, silent] : workspace.restorePrompts)
        EXPECT_TRUE(silent) << path.toStdString();
    // Three and not two: the backup of the document that was skipped is recorded as dealt with as
    // well.
    EXPECT_EQ(workspace.prefs.getIgnoredBackups().size(), 3u);
    EXPECT_TRUE(console.contains("Found 3 recoverable files: "));
}

// An untitled school was never written to a file: only the saved session names it, and its work
// is in its backup. Recovery offers it with the recent files' backups and reads it from there.
TEST(WelcomeScreenTest, RecoveryOffersTheBackupOfAnUntitledSchoolOfTheLastSession)
{
    ManualClock clock;
    ScopedClock installed(clock);
    QTemporaryDir dir;
    FakeWorkspace workspace;
    const QString untitled = dir.filePath("untitled_1700000000000.ktt");
    const QString titled = dir.filePath("school.ktt");
    // Only the backup is created, not the document itself. The school named beside it gets both
    // files.
    touch(untitled + ".bak");
    touch(titled);
    touch(titled + ".bak");
    workspace.recent = {titled};
    SessionState session;
    session.savedAt = clock.now();
    // The titled school is also in the recent list, yet the question below shows it once: a path
    // from both sources is offered a single time, with the recent files first.
    session.openFilePaths = {titled, untitled};
    workspace.prefs.saveSession(session);
    ScriptedDialogs script;
    script.recoveryAnswer = true;
    test::ConsoleCapture console;
    WelcomeScreen screen(workspace, script.dialogs());
    QCoreApplication::processEvents();  // the question comes after the first frame
    EXPECT_EQ(script.recoveryAsked, 1);
    EXPECT_EQ(script.recoveryLines, QStringList({"• school.ktt", "• untitled_1700000000000.ktt"}));
    EXPECT_EQ(workspace.opened, QStringList({titled}));
    EXPECT_EQ(workspace.openedBackups, QStringList({untitled}));
    // One prompt for two recovered documents: the untitled school was read from its backup
    // already, so there is nothing left to restore into it.
    ASSERT_EQ(workspace.restorePrompts.size(), 1u);
    EXPECT_EQ(workspace.restorePrompts[0].first, titled);
    ASSERT_EQ(workspace.windows.size(), 2u);
    EXPECT_EQ(workspace.windows[1].first, untitled);
    EXPECT_EQ(workspace.prefs.getIgnoredBackups().size(), 2u);
}

TEST(WelcomeScreenTest, IgnoreRecordsAndOpensNothingWhileDismissRecordsNothing)
{
    ManualClock clock;
    ScopedClock installed(clock);
    QTemporaryDir dir;
    const QString document = dir.filePath("school.ktt");
    // The document itself does not exist on disk. The ignored entry expected further down shows
    // that a backup beside a recent path is enough for the question.
    touch(document + ".bak");
    for (const std::optional<bool> answer : {std::optional<bool>(), std::optional<bool>(false)}) {
        FakeWorkspace workspace;
        workspace.recent << document;
        ScriptedDialogs script;
        script.recoveryAnswer = answer;
        test::ConsoleCapture console;
        WelcomeScreen screen(workspace, script.dialogs());
        QCoro::waitFor(screen.checkForRecoverableFiles());
        EXPECT_TRUE(workspace.opened.isEmpty());
        // The condition tests whether there is an answer, not what it says: an optional holding
        // false counts as true here. Ignoring thus expects one record and dismissing expects none,
        // so a dismissed question can come back.
        EXPECT_EQ(workspace.prefs.getIgnoredBackups().size(), answer ? 1u : 0u);
    }
}

TEST(WelcomeScreenTest, RecoveryContinuesAfterAFailedFile)
{
    ManualClock clock;
    ScopedClock installed(clock);
    QTemporaryDir dir;
    FakeWorkspace workspace;
    // The unreadable file comes first, so the second can only get its window if the loop survives
    // the exception thrown for the first.
    workspace.recent = {dir.filePath("bad.ktt"), dir.filePath("good.ktt")};
    for (const char* name : {"bad.ktt", "bad.ktt.bak", "good.ktt", "good.ktt.bak"})
        touch(dir.filePath(name));
    workspace.unreadable.insert(dir.filePath("bad.ktt"));
    ScriptedDialogs script;
    script.recoveryAnswer = true;
    test::ConsoleCapture console;
    WelcomeScreen screen(workspace, script.dialogs());
    QCoro::waitFor(screen.checkForRecoverableFiles());
    ASSERT_EQ(workspace.windows.size(), 1u);
    EXPECT_EQ(workspace.windows[0].first, dir.filePath("good.ktt"));
    EXPECT_TRUE(console.contains("Error recovering " + dir.filePath("bad.ktt") + ": "));
}

TEST(WelcomeScreenTest, OpenFileOnAnOpenDocumentSaysSoAndOpensNothing)
{
    ManualClock clock;
    ScopedClock installed(clock);
    FakeWorkspace workspace;
    // The path equals the scripted answer below character by character, which is what the
    // workspace compares.
    workspace.documents.push_back(std::make_unique<DataEnvironment>("/d/open.ktt", std::make_unique<School>()));
    ScopedFileDialogs files;
    files.scripted.answers = {QStringLiteral("/d/open.ktt")};
    ScriptedDialogs script;
    test::ConsoleCapture console;
    WelcomeScreen screen(workspace, script.dialogs());
    QCoro::waitFor(screen.openFile());
    // The workspace would have recorded an attempt, so an empty list proves that the screen checks
    // for an open document before it calls openFile.
    EXPECT_TRUE(workspace.opened.isEmpty());
    EXPECT_EQ(workspace.messageTitles(), QStringList({"File is already open"}));
}

TEST(WelcomeScreenTest, OpenFileOpensPromptsAndMaximises)
{
    ManualClock clock;
    ScopedClock installed(clock);
    FakeWorkspace workspace;
    ScopedFileDialogs files;
    // Answers are used up in order: the first call gets no path, as if the dialog was cancelled,
    // and the second gets a file.
    files.scripted.answers = {std::nullopt, QStringLiteral("/d/school.ktt")};
    ScriptedDialogs script;
    WelcomeScreen screen(workspace, script.dialogs());
    QCoro::waitFor(screen.openFile());  // cancelled
    EXPECT_TRUE(workspace.opened.isEmpty());
    QCoro::waitFor(screen.openFile());
    EXPECT_EQ(workspace.opened, QStringList({"/d/school.ktt"}));
    ASSERT_EQ(workspace.restorePrompts.size(), 1u);
    // Opening by hand asks the user about a backup, unlike recovery, where the user has already
    // agreed.
    EXPECT_FALSE(workspace.restorePrompts[0].second);
    ASSERT_EQ(workspace.windows.size(), 1u);
    EXPECT_TRUE(workspace.windows[0].second);
    EXPECT_EQ(workspace.messageTitles(), QStringList({"Opened: school.ktt"}));
}

TEST(WelcomeScreenTest, OpenFailureShowsTheErrorDialogAndMessage)
{
    ManualClock clock;
    ScopedClock installed(clock);
    FakeWorkspace workspace;
    workspace.unreadable.insert("/d/broken.ktt");
    ScopedFileDialogs files;
    files.scripted.answers = {QStringLiteral("/d/broken.ktt")};
    ScriptedDialogs script;
    test::ConsoleCapture console;
    WelcomeScreen screen(workspace, script.dialogs());
    QCoro::waitFor(screen.openFile());
    EXPECT_EQ(workspace.messageTitles(), QStringList({"Error opening file"}));
    ASSERT_EQ(script.errors.size(), 1);
    // The dialog text has two parts, the readable explanation and, after an empty line, the
    // original error. The message panel is checked by its title alone.
    EXPECT_TRUE(script.errors[0].contains("\n\nRaw error: ")) << script.errors[0].toStdString();
    EXPECT_TRUE(workspace.windows.empty());
}

TEST(WelcomeScreenTest, NewDocumentGetsAnUntitledTemporaryPath)
{
    ManualClock clock;
    ScopedClock installed(clock);
    FakeWorkspace workspace;
    ScriptedDialogs script;
    test::ConsoleCapture console;
    WelcomeScreen screen(workspace, script.dialogs());
    QCoro::waitFor(screen.createNewDocument());
    const QStringList steps{"[WelcomeScreen] Debug: Creating new document",
        "[WelcomeScreen] Debug: Creating data environment with school: New School",
        "[WelcomeScreen] Debug: Creating document window",
        "[WelcomeScreen] Debug: Document window created successfully"};
    // Starts at -1 so that index 0 is accepted for the first step. A missing line also gives -1,
    // which is never greater than the previous index, so both absence and wrong order fail. Lines
    // must match in full, not in part.
    qsizetype previous = -1;
    for (const QString& step : steps) {
        const qsizetype at = console.lines().indexOf(step);
        EXPECT_GT(at, previous) << step.toStdString();
        previous = at;
    }
    ASSERT_EQ(workspace.documents.size(), 1u);
    DataEnvironment& document = *workspace.documents[0];
    EXPECT_FALSE(document.hasUnsavedChanges()) << "an empty school holds nothing to lose";
    EXPECT_TRUE(document.isTemporaryFilePath());
    // The section after the last slash is the file name, so the check does not depend on the
    // temporary folder of the machine.
    EXPECT_TRUE(document.filePath().section('/', -1).startsWith("untitled_"));
    EXPECT_EQ(workspace.messageTitles(), QStringList({"Created new document: New School"}));
}

// A new school is named in the interface language, so that its exports have a title and its
// tree a name, before anyone thinks of naming it.
TEST(WelcomeScreenTest, ANewSchoolIsNamedInTheInterfaceLanguage)
{
    ManualClock clock;
    ScopedClock installed(clock);
    const std::pair<const char*, const char*> cases[] = {
        {"en", "New School"}, {"de", "Neue Schule"}, {"fr", "Nouvel établissement"}};
    for (const auto& [code, name] : cases) {
        // Set before the screen is built and undone at the end of each round, so one language does
        // not leak into the next.
        test::ScopedAppLanguage language(QString::fromLatin1(code));
        FakeWorkspace workspace;
        ScriptedDialogs script;
        test::ConsoleCapture console;
        WelcomeScreen screen(workspace, script.dialogs());
        QCoro::waitFor(screen.createNewDocument());
        ASSERT_EQ(workspace.documents.size(), 1u) << code;
        // The expected names are decoded as UTF-8 because the French one contains an accented
        // letter, which Latin-1 decoding would turn into two characters.
        EXPECT_EQ(workspace.documents[0]->school().name(), QString::fromUtf8(name)) << code;
    }
}

TEST(WelcomeScreenTest, QuickSetupBuildsTheDemoSchoolOrNothing)
{
    ManualClock clock;
    ScopedClock installed(clock);
    FakeWorkspace workspace;
    ScriptedDialogs script;
    WelcomeScreen screen(workspace, script.dialogs());
    QCoro::waitFor(screen.quickSchoolSetup());
    // No years were scripted yet, so the first call must leave neither a document nor a
    // confirmation behind.
    EXPECT_TRUE(workspace.documents.empty());
    EXPECT_EQ(script.doneShown, 0);

    SchoolYear year;
    year.name = "1A";
    year.lectures = {"Maths", "History"};
    // Takes effect on the existing screen, since the dialog callback reads this field at the time
    // of the call.
    script.setupYears = {year};
    QCoro::waitFor(screen.quickSchoolSetup());
    ASSERT_EQ(workspace.documents.size(), 1u);
    EXPECT_EQ(script.doneShown, 1);
    EXPECT_EQ(workspace.documents[0]->school().getName(), "My School");
    // The school is in no file yet: closing it asks, as for any unsaved work.
    EXPECT_TRUE(workspace.documents[0]->hasUnsavedChanges());
    ASSERT_EQ(workspace.windows.size(), 1u);
    EXPECT_TRUE(workspace.windows[0].second);
}

// A document that cannot get its window is logged under the action's name and shown with the
// action's own title; the new empty document adds the suggestion, the demo school does not.
TEST(WelcomeScreenTest, AFailedNewDocumentOrDemoSchoolIsLoggedAndShown)
{
    ManualClock clock;
    ScopedClock installed(clock);
    FakeWorkspace workspace;
    // Documents can still be created; just the window step throws, so both actions fail late,
    // after their school exists.
    workspace.windowsRefused = true;
    ScriptedDialogs script;
    SchoolYear year;
    year.name = "1A";
    year.lectures = {"Maths"};
    script.setupYears = {year};
    test::ConsoleCapture console;
    WelcomeScreen screen(workspace, script.dialogs());
    QCoro::waitFor(screen.createNewDocument());
    QCoro::waitFor(screen.quickSchoolSetup());
    EXPECT_TRUE(console.contains("[WelcomeScreen] Error in createNewDocument: "));
    EXPECT_TRUE(console.contains("[WelcomeScreen] Error in quickSchoolSetup: "));
    const std::vector<UserMessage> shown = workspace.panel.messages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].title(), "Error creating document");
    // The first sentence pair comes from the error, and the suggestion follows after an empty
    // line. The demo school below has the same error text without that suffix.
    EXPECT_EQ(shown[0].description(),
        "Operation failed due to invalid state. Please try again.\n\nRestart the application and try again.");
    EXPECT_EQ(shown[1].title(), "Could not create the demo school.");
    EXPECT_EQ(shown[1].description(), "Operation failed due to invalid state. Please try again.");
    EXPECT_TRUE(workspace.windows.empty());
}

TEST(WelcomeScreenTest, RestoreSessionReportsSuccessOrFailure)
{
    ManualClock clock;
    ScopedClock installed(clock);
    FakeWorkspace workspace;
    workspace.sessionStored = true;
    ScriptedDialogs script;
    test::ConsoleCapture console;
    WelcomeScreen screen(workspace, script.dialogs());
    EXPECT_TRUE(screen.showsRestoreButton());
    QCoro::waitFor(screen.restoreLastSession());
    EXPECT_EQ(workspace.messageTitles(), QStringList({"Session restored"}));
    // The same screen is used for the second attempt; the earlier success message remains in the
    // panel, hence the look at the last title.
    workspace.sessionRestores = false;
    QCoro::waitFor(screen.restoreLastSession());
    EXPECT_EQ(workspace.messageTitles().last(), "Could not restore session");

    workspace.sessionStored = false;
    // Changing the flag alone tells the screen nothing; it looks for a stored session again when
    // the workspace notifies its listeners.
    workspace.notifier.notifyListeners();
    EXPECT_FALSE(screen.showsRestoreButton());
}

// The screen goes when the first document opens, while its pictures may still be on their way:
// neither the list nor a picture that arrives afterwards touches the screen or its download, and
// nothing more is fetched.
TEST(WelcomeScreenTest, ADownloadEndingAfterTheScreenWentDoesNothingMore)
{
    ManualClock clock;
    ScopedClock installed(clock);
    for (const bool duringPicture : {false, true}) {
        SCOPED_TRACE(duringPicture ? "the screen goes during the first picture" : "during the list");
        test::ConsoleCapture console;
        test::TestHttpsServer server;
        QPointer<WelcomeScreen> screen;
        // The QPointer becomes null when the screen is deleted, so a repeated call would delete a
        // null pointer, which does nothing.
        const auto leave = [&screen] { delete screen.data(); };
        // Both places marked %1 are filled by the single arg call, as Qt replaces all occurrences
        // of the lowest marker. Two pictures are listed so that a missing second request can be
        // noticed.
        const QByteArray list = QStringLiteral(R"({"changed": true, "updatedAt": "v2", "images": [)"
                                               R"({"url": "%1/pictures/1.png"}, {"url": "%1/pictures/2.png"}]})")
                                    .arg(server.origin())
                                    .toUtf8();
        server.route("GET", "/app-config/welcome-background", [&](const test::RecordedRequest&) {
            // The screen is deleted while the request is being answered, so the reply is sent to
            // an exchange whose starter is already gone.
            if (!duringPicture)
                leave();
            return test::TestReply::json(200, list);
        });
        server.route("GET", "/pictures/1.png", [&](const test::RecordedRequest&) {
            leave();
            return test::TestReply::text(200, "picture one");
        });
        server.route("GET", "/pictures/2.png", test::TestReply::text(200, "picture two"));

        FakeWorkspace workspace;
        ScriptedDialogs script;
        QTemporaryDir cache;
        // Shared with the coroutines that send, so that deleting the screen in the middle of an
        // exchange does not take the client away from it.
        const auto client = std::make_shared<HttpClient>(test::TestPki::instance().clientTrustingTestCa());
        const auto ended = std::make_shared<int>(0);
        screen = new WelcomeScreen(workspace, script.dialogs(),
            std::make_unique<WelcomeBackgroundSync>(workspace.store, server.origin(), cache.path(),
                [client, ended](HttpRequest request) { return countedSend(client, ended, std::move(request)); }));
        // The list alone makes one exchange; the list and the first picture make two. The second
        // picture is never requested in either case.
        const int exchanges = duringPicture ? 2 : 1;
        ASSERT_TRUE(QTest::qWaitFor([&] { return *ended == exchanges; }, 10000));
        EXPECT_TRUE(screen.isNull());
        // Gives a continuation that wrongly goes on the chance to run, before the counts are
        // compared again.
        QCoreApplication::processEvents();
        EXPECT_EQ(*ended, exchanges);
        EXPECT_EQ(server.requests().size(), exchanges);
        // The list answered before the screen went is kept for the next start; nothing after.
        EXPECT_EQ(workspace.store.getString(WelcomeBackgroundSync::kUpdatedAtKey),
            duringPicture ? std::optional<QString>("v2") : std::nullopt);
        // Even the picture whose reply arrived in full is not written, because its screen had gone
        // by then.
        EXPECT_TRUE(QDir(cache.path()).isEmpty(QDir::Files | QDir::NoDotAndDotDot));
    }
}

// The first restored window replaces the screen: the backups of the restored documents are still
// offered, and the outcome still told.
TEST(WelcomeScreenTest, RestoringTheSessionGoesOnWhenTheScreenGoes)
{
    ManualClock clock;
    ScopedClock installed(clock);
    for (const bool restores : {true, false}) {
        FakeWorkspace workspace;
        workspace.sessionStored = true;
        workspace.sessionRestores = restores;
        ScriptedDialogs script;
        test::ConsoleCapture console;
        QPointer<WelcomeScreen> screen = new WelcomeScreen(workspace, script.dialogs());
        // Runs while the screen's own coroutine waits for the workspace. From here on that
        // coroutine may use nothing that belongs to the screen.
        workspace.duringRestore = [&] {
            workspace.documents.push_back(
                std::make_unique<DataEnvironment>("/d/a.ktt", std::make_unique<School>(QStringLiteral("A"))));
            delete screen.data();
        };
        QCoro::waitFor(screen->restoreLastSession());
        EXPECT_TRUE(screen.isNull());
        if (restores) {
            ASSERT_EQ(workspace.restorePrompts.size(), 1u);
            // The backup prompt is not silent, as the user agreed to restore the session and not
            // to take over a backup.
            EXPECT_EQ(workspace.restorePrompts[0], std::make_pair(QString("/d/a.ktt"), false));
            EXPECT_EQ(workspace.messageTitles(), QStringList({"Session restored"}));
        } else {
            // The callback added a document in this round too, but a restore that reports failure
            // offers no backups.
            EXPECT_TRUE(workspace.restorePrompts.empty());
            EXPECT_EQ(workspace.messageTitles(), QStringList({"Could not restore session"}));
        }
    }
}

TEST(WelcomeScreenTest, RecentFilesListAndClear)
{
    ManualClock clock;
    ScopedClock installed(clock);
    FakeWorkspace workspace;
    ScriptedDialogs script;
    {
        test::ConsoleCapture console;
        WelcomeScreen empty(workspace, script.dialogs());
        EXPECT_FALSE(empty.showsRecentFiles());
    }
    // Filled without a notification, so the second screen is built afterwards and reads the list
    // for itself.
    workspace.recent = {"/d/one.ktt", "/d/two.ktt"};
    WelcomeScreen screen(workspace, script.dialogs());
    EXPECT_TRUE(screen.showsRecentFiles());
    EXPECT_EQ(screen.recentFiles(), workspace.recent);
    screen.clearRecentFiles();
    EXPECT_FALSE(screen.showsRecentFiles());
    // Clearing reaches the workspace and does not just hide the list on the screen.
    EXPECT_TRUE(workspace.recent.isEmpty());
}

// In an 800-pixel window (752 under the toolbar) the card with a recent file and the restore
// button shows everything without scrolling; a tall window keeps the full air.
TEST(WelcomeScreenTest, TheCardFitsALowWindowWithoutScrolling)
{
    ManualClock clock;
    ScopedClock installed(clock);
    for (const QSize size : {QSize(1280, 752), QSize(1600, 952)}) {
        SCOPED_TRACE(size.height());
        FakeWorkspace workspace;
        workspace.recent = {"/home/teacher/Documents/Lycee Victor Hugo 2026.ktt"};
        workspace.sessionStored = true;
        ScriptedDialogs script;
        // Declared after the workspace and the script, and therefore destroyed before them. The
        // window owns the screen as its child, so the screen also goes while both still exist.
        QWidget window;
        AppTheme::attach(&window, AppTheme::light());
        window.resize(size);
        // The empty third argument leaves out the background download, so no picture is requested.
        auto* screen = new WelcomeScreen(workspace, script.dialogs(), {}, &window);
        screen->resize(window.size());
        window.show();
        // Several rounds, because a layout pass can post further events; the sizes are measured
        // once these have been handled.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        // Compared with the screen's own constant, so the expectation follows if that limit is
        // changed.
        EXPECT_EQ(screen->isCompact(), size.height() < WelcomeScreen::kCompactHeight);
        const auto* scroll = screen->card()->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        // A maximum of 0 means that the content is no taller than the visible area and there is
        // nothing to scroll.
        EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
        if (size.height() < WelcomeScreen::kCompactHeight) {
            EXPECT_TRUE(test::saveScreenshot(window, "welcome_1280x800", window.size()));
        }
    }
}

// Ten recent files make the card scroll; its scroll bar stays inside the card's rounded edge
// instead of covering it.
TEST(WelcomeScreenTest, TenRecentFilesScrollInsideTheCardsEdge)
{
    ManualClock clock;
    ScopedClock installed(clock);
    for (const QString& code : {QStringLiteral("en"), QStringLiteral("de")}) {
        test::ScopedAppLanguage language(code);
        FakeWorkspace workspace;
        for (int i = 1; i <= 10; ++i)
            workspace.recent << QStringLiteral("/home/teacher/Documents/Timetable %1.ktt").arg(i);
        workspace.sessionStored = true;
        ScriptedDialogs script;
        QWidget window;
        AppTheme::attach(&window, AppTheme::light());
        window.resize(1280, 752);
        auto* screen = new WelcomeScreen(workspace, script.dialogs(), {}, &window);
        screen->resize(window.size());
        window.show();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        const auto* scroll = screen->card()->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        const QScrollBar* bar = scroll->verticalScrollBar();
        // Makes sure that the card really overflows; without this the position checks below would
        // measure a bar that is not in use.
        ASSERT_GT(bar->maximum(), 0) << "ten files need scrolling";
        ASSERT_TRUE(bar->isVisible());
        // The bar is nested inside the scroll area, so its corner is converted into the card's
        // coordinates before it is compared with the card's edges.
        const QRect inCard(bar->mapTo(screen->card(), QPoint(0, 0)), bar->size());
        // QRect::right() is the last pixel inside, left + width - 1: a bar that starts at 100 and
        // is 10 wide gives 109. The same holds for bottom() below.
        EXPECT_LE(inCard.right(), screen->card()->width() - WelcomeScreen::kScrollInset);
        EXPECT_GE(inCard.top(), WelcomeScreen::kScrollInset);
        EXPECT_LE(inCard.bottom(), screen->card()->height() - WelcomeScreen::kScrollInset);
        EXPECT_TRUE(kt::test::saveScreenshot(window, "welcome_ten_recent_" + code, window.size()));
    }
}

TEST(WelcomeScreenTest, Screenshots)
{
    ManualClock clock;
    ScopedClock installed(clock);
    // Both themes get the same content, so a difference between the two pictures comes from the
    // theme.
    for (bool dark : {false, true}) {
        FakeWorkspace workspace;
        workspace.recent = {"/home/teacher/Documents/Lycee Victor Hugo 2026.ktt", "/home/teacher/Documents/draft.ktt"};
        workspace.sessionStored = true;
        ScriptedDialogs script;
        QWidget window;
        AppTheme::attach(&window, dark ? AppTheme::dark() : AppTheme::light());
        window.resize(1200, 900);
        auto* screen = new WelcomeScreen(workspace, script.dialogs(), {}, &window);
        screen->resize(window.size());
        window.show();
        EXPECT_TRUE(test::saveScreenshot(window, dark ? "welcome_dark" : "welcome_light", window.size()));
        // An empty fault list is the expected value, so that a failure compares against it the
        // widgets that were found cut off; the contrast check works the same way.
        EXPECT_EQ(test::clippedWidgets(window), test::WidgetFaults());
        EXPECT_EQ(test::textsAgainstTheContrastRule(window), test::WidgetFaults());
    }
}
