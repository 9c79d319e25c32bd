/*
 * Runs the whole workspace as a user session would: opening, locking, saving, closing, quitting,
 * restoring sessions and writing backups. Documents are real files in a folder of the test,
 * preferences live in memory, and dialogs are answered from queues that each test fills
 * beforehand. Operations are coroutines that the tests drive to their end one at a time, and time
 * passes only when the manual clock is moved. Results are read from the workspace's lists, its
 * message panel, the stored session and the files on disk.
 */
#include "kt01/workspace/gui_environment.h"

#include <deque>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kt01/environment/data_environment.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/school.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "kt01/validation/timetable_problem.h"
#include "kt01/workspace/lock_holder.h"
#include "support/console_capture.h"

namespace kt {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using test::waitForTask;

// Answers the workspace's questions from queues; an unexpected question fails the test.
class ScriptedPrompts : public WorkspacePrompts {
public:
    // One queue for each kind of question, used from the front. An empty optional as an answer
    // means the dialog was left without a choice.
    std::deque<std::optional<QString>> unsaved, pending, restore, savePaths;
    std::deque<bool> quitAnyway;
    // Every question is noted here in the order it came, so a test can check its wording as well
    // as that nothing else was asked.
    QStringList asked;
    bool mounted = true;

    bool isMounted() const override { return mounted; }
    QCoro::Task<std::optional<QString>> askUnsavedChanges(const QString& fileName) override
    {
        // Noted before the answer is fetched, so an unexpected question also shows up in the list.
        asked << "unsaved " + fileName;
        co_return next(unsaved);
    }
    QCoro::Task<std::optional<QString>> askPendingSolution(const QString& fileName) override
    {
        asked << "pending " + fileName;
        co_return next(pending);
    }
    QCoro::Task<bool> askQuitAfterSaveFailure(const QString& fileName) override
    {
        asked << "save failed " + fileName;
        // This question has a plain yes or no answer and so a queue of its own. Without a prepared
        // answer it says no, which keeps an unplanned quit from going through.
        if (quitAnyway.empty()) {
            ADD_FAILURE() << "unexpected save-failed question";
            co_return false;
        }
        const bool answer = quitAnyway.front();
        quitAnyway.pop_front();
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> askRestoreBackup(const QString& fileName) override
    {
        asked << "restore " + fileName;
        co_return next(restore);
    }
    QCoro::Task<std::optional<QString>> chooseSavePath(
        const QString& title, const QString& suggestedName, const QString& extension) override
    {
        // Title, suggested name and extension are joined into one line, which lets a test pin all
        // three arguments together.
        asked << QStringLiteral("save as %1 %2 %3").arg(title, suggestedName, extension);
        co_return next(savePaths);
    }

private:
    // Takes the next prepared answer. A missing one marks the test as failed but still returns, so
    // the waiting coroutine can finish and the test does not hang.
    static std::optional<QString> next(std::deque<std::optional<QString>>& answers)
    {
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question";
            return std::nullopt;
        }
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

class GUIEnvironmentTest : public ::testing::Test {
protected:
    GUIEnvironmentTest()
    {
        // The manual clock is already in force here, so the periodic backup check counts from the
        // clock's start. Tests about backups rely on that when they add up seconds.
        waitForTask(workspace.initialize(store));
        workspace.setPrompts(&prompts);
    }

    // A saved document with that school name.
    QString writeDocument(const QString& name, const QString& schoolName = QStringLiteral("Test School"))
    {
        const QString path = dir.filePath(name);
        // A separate document object that is gone on return, so the workspace later reads the file
        // from disk and shares nothing with it.
        DataEnvironment document(path, std::make_unique<School>(schoolName));
        waitForTask(document.saveToFile());
        return path;
    }
    QStringList titles()
    {
        QStringList shown;
        for (const UserMessage& message : workspace.messagesPanel().messages())
            shown << message.title();
        return shown;
    }
    // Returns the first message with that title. The result is empty both when there is no such
    // message and when it has no description, so a test that needs the difference must look at the
    // titles too.
    std::optional<QString> descriptionOf(const QString& title)
    {
        for (const UserMessage& message : workspace.messagesPanel().messages()) {
            if (message.title() == title)
                return message.description();
        }
        return std::nullopt;
    }
    // Waits for the opening to finish. An exception thrown inside the task comes out of this call,
    // which the tests for failed openings rely on.
    DataEnvironment* open(const QString& path) { return waitForTask(workspace.openFile(path)); }
    DocumentWindow* newWindow(DataEnvironment& document, bool maximize = false)
    {
        return waitForTask(workspace.createDocumentWindow(document, WindowType::document, maximize));
    }
    // Stores the session as the previous run left it.
    void storeSession(const SessionState& session)
    {
        // A second service on the same store, so the session is written without passing through
        // the workspace under test.
        AppPreferencesService writer;
        writer.initialize(store);
        writer.saveSession(session);
    }
    std::optional<SessionState> storedSession()
    {
        // Reads what the workspace has stored through a service of its own. Loading is not a pure
        // look: a session that cannot be read is removed from the store.
        AppPreferencesService reader;
        reader.initialize(store);
        return reader.loadSession();
    }

    test::ConsoleCapture console;
    ManualClock clock;
    ScopedClock useClock{clock};
    // Outside the temporary directory: documents there count as not saved yet.
    QTemporaryDir dir{QDir::current().filePath(QStringLiteral("workspace-test-XXXXXX"))};
    InMemoryPreferenceStore store;
    ScriptedPrompts prompts;
    // Declared last and so destroyed first, while the store, the prompts and the clock it works
    // with still exist.
    GUIEnvironment workspace;
};

TEST_F(GUIEnvironmentTest, OpeningRegistersTheDocumentAndRemembersIt)
{
    const QString path = writeDocument("school.ktt");
    DataEnvironment* document = open(path);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(workspace.activeDataEnvironment(), document);
    EXPECT_TRUE(workspace.isFileOpen(path));
    EXPECT_FALSE(document->hasUnsavedChanges());
    EXPECT_EQ(titles(), QStringList{"File opened"});
    EXPECT_EQ(descriptionOf("File opened"), QStringLiteral("Successfully opened school.ktt"));
    EXPECT_EQ(workspace.getRecentFiles(), QStringList{path});
    // The clock has not moved since the opening, so the session is already stored by then and not
    // only after a delay.
    EXPECT_EQ(storedSession()->openFilePaths, QStringList{path});

    // A second opening returns the same object with a notice, and adds no second document for one
    // file.
    EXPECT_EQ(open(path), document);
    EXPECT_EQ(descriptionOf("File already open"), QStringLiteral("The file is already open in the application."));
    EXPECT_EQ(workspace.dataEnvironments().size(), 1u);
}

// Opening builds no school of its own that would draw an id: a school opened and saved
// unchanged keeps its bytes, however often this program opens it (its counters included). The
// metadata before it counts the saves.
TEST_F(GUIEnvironmentTest, OpeningAndSavingUnchangedKeepsTheSchoolsBytesInOneRun)
{
    const QString path = writeDocument("school.ktt");
    const auto readBytes = [&] {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        return bytes.mid(bytes.indexOf("\"school\":"));
    };
    // The assertion macro returns from the function around it, here the lambda, which must
    // therefore have no result.
    const auto openSaveClose = [&] {
        DataEnvironment* document = open(path);
        ASSERT_NE(document, nullptr);
        waitForTask(document->saveToFile());
        waitForTask(workspace.closeDataEnvironment(*document));
    };
    openSaveClose();
    // The state after the first round is the reference, so the comparison covers one further
    // opening and saving.
    const QByteArray first = readBytes();
    openSaveClose();
    EXPECT_EQ(readBytes(), first);
    // Shows that the counters are part of the compared bytes, so one that moved on with each
    // opening would be noticed.
    EXPECT_TRUE(first.contains("\"nextTimeCollectionId\""));
}

// A solve notifies on each of its steps: the problems panel takes the findings again only when
// they changed, so thousands of them are not re-read and re-listed at every step.
TEST_F(GUIEnvironmentTest, TheProblemsPanelTakesTheFindingsOnlyWhenTheyChanged)
{
    DataEnvironment* document = open(writeDocument("school.ktt"));
    ASSERT_NE(document, nullptr);
    int updates = 0;
    const Subscription listening = workspace.problemsPanel().subscribe([&updates] { ++updates; });
    // Opening may already have produced findings, so the test counts from what is there instead of
    // from zero.
    const std::size_t before = document->problems().size();

    document->addProblem(TimetableProblem(QStringLiteral("Clash"), QStringLiteral("Two lessons at once"),
        &document->school(), {.severity = ProblemSeverity::error}));
    document->notifyListeners();
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(workspace.problemsPanel().problems().size(), before + 1);

    // Progress alone notifies the document's listeners but leaves the findings as they were, so
    // the panel's count must stay at 1.
    document->updateSolverProgress(QStringLiteral("Solving timetable…"), 0.5);
    document->notifyListeners();
    EXPECT_EQ(updates, 1);

    // Going from some findings to none is a change as well; the panel must not keep the old list.
    document->setProblems({});
    document->notifyListeners();
    EXPECT_EQ(updates, 2);
    EXPECT_TRUE(workspace.problemsPanel().problems().empty());
}

TEST_F(GUIEnvironmentTest, AnOpenDocumentIsFoundUnderEveryFormOfItsPath)
{
    const QString path = writeDocument("school.ktt");
    DataEnvironment* document = open(path);
    const QString folder = QFileInfo(path).absolutePath();
    // Only the extension may differ in letter case. The base name may not, so School.ktt below is
    // another document.
    EXPECT_TRUE(workspace.isFileOpen(folder + "/./school.KTT"));
    EXPECT_EQ(
        workspace.getEnvironmentByFilePath(folder + "/../" + QFileInfo(folder).fileName() + "/school.Ktt"), document);
    EXPECT_FALSE(workspace.isFileOpen(folder + "/School.ktt"));

    // Opening it again under another form of the path gives the open document.
    EXPECT_EQ(open(folder + "/./school.KTT"), document);
    EXPECT_EQ(workspace.dataEnvironments().size(), 1u);

    // There is no such file, so the path is compared by its cleaned text alone.
    DataEnvironment* unsaved = waitForTask(workspace.createDataEnvironment("/a/b.ktt"));
    EXPECT_EQ(workspace.getEnvironmentByFilePath("/a/./b.KTT"), unsaved);
    // The folder step x/.. and the extension's case cancel out, which makes this the path already
    // in use. Creating refuses it with an exception, where opening would return the document.
    EXPECT_THROW(waitForTask(workspace.createDataEnvironment("/a/x/../b.KTT")), StateError);
}

// The workspace's notices speak the user's language.
TEST_F(GUIEnvironmentTest, NoticesComeFromTheCatalogueOfTheUsersLanguage)
{
    updateAppStrings(QLocale(QStringLiteral("de")));
    const QString path = writeDocument("school.ktt");
    open(path);
    EXPECT_THROW(open(dir.filePath("missing.ktt")), FileSystemException);
    // The language is shared by the whole process, so it goes back to English for the tests that
    // follow. The messages keep the words they were made with, which is why the German titles are
    // still found afterwards.
    updateAppStrings(QLocale(QStringLiteral("en")));
    EXPECT_EQ(titles(), QStringList({"Datei geöffnet", "Datei nicht gefunden"}));
    EXPECT_EQ(descriptionOf("Datei geöffnet"), QStringLiteral("school.ktt erfolgreich geöffnet"));
}

TEST_F(GUIEnvironmentTest, AFailedOpenLeavesNothingRegistered)
{
    const QString missing = dir.filePath("missing.ktt");
    EXPECT_THROW(open(missing), FileSystemException);
    EXPECT_EQ(titles(), QStringList{"File not found"});
    EXPECT_EQ(descriptionOf("File not found"),
        QStringLiteral("The file \"%1\" does not exist. It may have been moved or deleted.").arg(missing));

    // A path the system cannot even look at is told apart from a missing file.
    const QString unreadable = dir.filePath(QString(300, QLatin1Char('n')) + ".ktt");
    EXPECT_THROW(open(unreadable), FileSystemException);
    EXPECT_TRUE(
        descriptionOf("Cannot access file").value_or("").startsWith("Unable to access \"" + unreadable + "\": "));
    EXPECT_TRUE(descriptionOf("Cannot access file").value_or("").endsWith(". Check file permissions."));

    const QString other = writeDocument("other.ktt");
    // A document that is already open must come through the failed opening untouched, still
    // registered and still the active one.
    DataEnvironment* kept = open(other);
    const QString broken = dir.filePath("broken.ktt");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{ not json");
    file.close();
    EXPECT_THROW(open(broken), FormatException);
    EXPECT_TRUE(titles().contains("Invalid file format"));
    EXPECT_TRUE(descriptionOf("Invalid file format")
                    .value_or("")
                    .startsWith("The file appears to be corrupted or in an invalid format: "));
    EXPECT_FALSE(workspace.isFileOpen(broken));
    EXPECT_EQ(workspace.dataEnvironments(), std::vector<DataEnvironment*>{kept});
    EXPECT_EQ(workspace.activeDataEnvironment(), kept);
    // Lets work deferred to the next turn run first, so that a late write of the session would be
    // seen too.
    clock.advance(milliseconds(0));
    EXPECT_EQ(storedSession()->openFilePaths, QStringList{other});
    // The file the user tried to open is untouched.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("{ not json"));
}

TEST_F(GUIEnvironmentTest, ADocumentOpenInAnotherProcessIsNotOpenedHere)
{
    const QString path = writeDocument("school.ktt");
    {
        // A separate process plays the other window, since the lock has to work between programs.
        test::LockHolder otherWindow(path);
        ASSERT_TRUE(otherWindow.locked());
        EXPECT_THROW(open(path), StateError);
        EXPECT_EQ(titles(), QStringList{"File open in another window"});
        EXPECT_EQ(descriptionOf("File open in another window"),
            QStringLiteral("The file \"school.ktt\" is open in another Kestrune Timetable window. Close it there "
                           "before opening it here."));
        // A refused file must leave no trace: it is not registered, and it does not enter the
        // recent files either.
        EXPECT_FALSE(workspace.isFileOpen(path));
        EXPECT_TRUE(workspace.dataEnvironments().empty());
        EXPECT_TRUE(workspace.getRecentFiles().isEmpty());

        // The other window ends without a word (a crash): its lock is taken over.
        otherWindow.kill();
        DataEnvironment* document = open(path);
        ASSERT_NE(document, nullptr);
        // The temporary helper tries to take the lock and fails, which shows from outside that the
        // workspace holds it.
        EXPECT_FALSE(test::LockHolder(path).locked()) << "now this window holds it";

        // Closed here, it is free for other windows again, and no lock file stays beside it.
        waitForTask(workspace.closeDataEnvironment(*document));
        EXPECT_FALSE(QFile::exists(DocumentLock::lockPathFor(path)));
    }
    // Another process can lock the file once it has been closed here, so the lock itself is free
    // and not just its file gone.
    EXPECT_TRUE(test::LockHolder(path).locked());
}

// A quit closes no document one by one: the workspace lets go of every lock file at once.
TEST_F(GUIEnvironmentTest, AtTheQuitNoLockFileStaysBesideADocument)
{
    const QString first = writeDocument("first.ktt");
    const QString second = writeDocument("second.ktt");
    open(first);
    open(second);
    for (const QString& path : {first, second})
        EXPECT_TRUE(QFile::exists(DocumentLock::lockPathFor(path)));
    // Lets go of the locks without closing anything: both documents are still registered at the
    // end.
    workspace.releaseDocumentLocks();
    for (const QString& path : {first, second}) {
        EXPECT_FALSE(QFile::exists(DocumentLock::lockPathFor(path)));
        EXPECT_TRUE(test::LockHolder(path).locked());
    }
    EXPECT_EQ(workspace.dataEnvironments().size(), 2u);
}

TEST_F(GUIEnvironmentTest, SaveAsTakesTheNewFilesLockAndFreesTheOldOne)
{
    const QString path = writeDocument("school.ktt");
    DataEnvironment* document = open(path);
    ASSERT_NE(document, nullptr);
    prompts.savePaths = {dir.filePath("plan.ktt")};
    ASSERT_TRUE(waitForTask(workspace.saveDocumentAs(*document)));
    // The lock must follow the document to its new path. Keeping the old one would shut other
    // windows out of a file that is no longer open here.
    EXPECT_TRUE(test::LockHolder(path).locked());
    EXPECT_FALSE(test::LockHolder(dir.filePath("plan.ktt")).locked());
}

TEST_F(GUIEnvironmentTest, OpenFailuresAreToldByKind)
{
    struct Case {
        // Held as an exception pointer so that one table can carry errors of different types.
        std::exception_ptr error;
        const char* title;
        const char* description;
    };
    // The first case is told by its code, as its text does not mention permission. The second has
    // no code and is told by its text, whatever the letter case. The directory error matches
    // neither and gets the general title with its own message.
    const Case cases[] = {
        {std::make_exception_ptr(FileSystemException("Access refused", "/x.ktt", 13)), "Permission denied",
            "You do not have permission to read this file. Please check file permissions."},
        {std::make_exception_ptr(FileSystemException("Permission Denied by policy", "/x.ktt")), "Permission denied",
            "You do not have permission to read this file. Please check file permissions."},
        {std::make_exception_ptr(FileSystemException("Is a directory", "/x.ktt", 21)), "Failed to open file",
            "File system error: Is a directory"},
        {std::make_exception_ptr(FormatException("Invalid JSON format: x")), "Invalid file format",
            "The file appears to be corrupted or in an invalid format: Invalid JSON format: x"},
        {std::make_exception_ptr(StateError("odd")), "Failed to open file", "An unexpected error occurred: odd"},
    };
    for (const Case& c : cases) {
        const auto [title, description] = GUIEnvironment::openFailureMessage(c.error);
        EXPECT_EQ(title, QString::fromUtf8(c.title));
        EXPECT_EQ(description, QString::fromUtf8(c.description));
    }
}

TEST_F(GUIEnvironmentTest, ASecondOpenOfAPathBeingOpenedWaitsForTheFirst)
{
    const QString path = writeDocument("school.ktt");
    DataEnvironment* first = nullptr;
    DataEnvironment* second = nullptr;
    const auto both = [&]() -> QCoro::Task<> {
        // Both openings are started before either is awaited, so the second meets a path that is
        // still being opened. It must wait for the same document; reading the file twice would
        // give two documents for one path.
        auto a = workspace.openFile(path);
        auto b = workspace.openFile(path);
        first = co_await std::move(a);
        second = co_await std::move(b);
    };
    waitForTask(both());
    EXPECT_EQ(first, second);
    EXPECT_EQ(workspace.dataEnvironments().size(), 1u);
}

TEST_F(GUIEnvironmentTest, TenWindowsPerDocumentAndTheFirstOneMaximised)
{
    // Set before any window is made, so that geometry is available as soon as a window exists.
    workspace.canvasWindowManager().setCanvasSize(QSizeF(1200, 800));
    DataEnvironment* document = open(writeDocument("school.ktt"));
    std::vector<DocumentWindow*> windows;
    for (int i = 0; i < 10; ++i)
        windows.push_back(newWindow(*document));
    const auto first = workspace.canvasWindowManager().getWindowGeometry(windows[0]->id());
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isMaximized);
    EXPECT_FALSE(workspace.canvasWindowManager().getWindowGeometry(windows[1]->id())->isMaximized);
    // The eleventh window is refused with a message and an exception, and the count below shows
    // that nothing was added for it.
    EXPECT_THROW(newWindow(*document), StateError);
    EXPECT_EQ(descriptionOf("Window limit reached"), QStringLiteral("Maximum of 10 windows per document reached."));
    EXPECT_EQ(workspace.getWindowsForEnvironment(*document).size(), 10u);
}

TEST_F(GUIEnvironmentTest, AWindowWaitsForTheCanvasToHaveASize)
{
    DataEnvironment* document = open(writeDocument("school.ktt"));
    DocumentWindow* window = newWindow(*document);
    // The first attempt finds a canvas without a size and places nothing. The workspace keeps
    // trying, while the canvas manager by itself tries only once, so a size that arrives 250 ms
    // later is still picked up.
    clock.advance(milliseconds(0));
    EXPECT_FALSE(workspace.canvasWindowManager().getWindowGeometry(window->id()));
    clock.advance(milliseconds(250));
    workspace.canvasWindowManager().setCanvasSize(QSizeF(1200, 800));
    clock.advance(milliseconds(100));
    const auto geometry = workspace.canvasWindowManager().getWindowGeometry(window->id());
    ASSERT_TRUE(geometry);
    // The wait must not lose the wish to maximise the document's first window.
    EXPECT_TRUE(geometry->isMaximized);
}

TEST_F(GUIEnvironmentTest, ClosingTheActiveWindowActivatesTheLastOne)
{
    DataEnvironment* a = open(writeDocument("a.ktt"));
    DocumentWindow* first = newWindow(*a);
    DocumentWindow* second = newWindow(*a);
    DataEnvironment* b = open(writeDocument("b.ktt"));
    DocumentWindow* third = newWindow(*b);
    // Makes the middle window active, so that closing it really calls for a successor, and makes
    // its document the active one.
    workspace.setActiveWindow(second);
    EXPECT_EQ(workspace.activeDataEnvironment(), a);
    waitForTask(workspace.closeDocumentWindow(*second));
    // The last window in the list takes over although it shows the other document. The active
    // document stays a, so the two need not belong together at this point.
    EXPECT_EQ(workspace.activeWindow(), third);
    EXPECT_EQ(workspace.activeDataEnvironment(), a);
    EXPECT_EQ(workspace.getWindowsForEnvironment(*a), std::vector<DocumentWindow*>{first});
    EXPECT_FALSE(a->registeredWindowIds().contains(second->id()) && second->isSubscribed());
}

TEST_F(GUIEnvironmentTest, ClosingTheLastWindowAsksAboutUnsavedChanges)
{
    DataEnvironment* document = open(writeDocument("school.ktt"));
    DocumentWindow* window = newWindow(*document);
    // The question comes only for a changed document, and here the window is the last one showing
    // it.
    document->markAsChanged();
    // Cancelling must stop the closing of the window as well as of the document.
    prompts.unsaved = {kChoiceCancel};
    waitForTask(workspace.requestCloseWindow(prompts, *window));
    EXPECT_EQ(prompts.asked, QStringList{"unsaved school.ktt"});
    EXPECT_EQ(workspace.documentWindows().size(), 1u);
    EXPECT_TRUE(workspace.isFileOpen(document->filePath()));

    int cleared = 0;
    // Counts how often the workspace reports a closed document. It must happen once, for the
    // closing that goes through and not for the cancelled one.
    workspace.setDocumentClosedHook([&] { ++cleared; });
    prompts.unsaved = {kChoiceDiscard};
    waitForTask(workspace.requestCloseWindow(prompts, *window));
    EXPECT_EQ(cleared, 1);
    EXPECT_TRUE(workspace.documentWindows().empty());
    EXPECT_TRUE(workspace.dataEnvironments().empty());
    EXPECT_EQ(workspace.activeDataEnvironment(), nullptr);
    // A discarded document never writes a backup.
    clock.advance(seconds(900));
    EXPECT_FALSE(QFile::exists(dir.filePath("school.ktt.bak")));
}

TEST_F(GUIEnvironmentTest, ACloseThatSavesATemporaryDocumentGoesOnWithTheSavedOne)
{
    // A path in the temporary folder counts as not saved yet, so saving has to ask for a real one.
    DataEnvironment* document = waitForTask(workspace.createDataEnvironment(QDir::temp().filePath("untitled_7.ktt")));
    DocumentWindow* window = newWindow(*document);
    document->markAsChanged();
    prompts.unsaved = {kChoiceSave};
    prompts.savePaths = {dir.filePath("kept.ktt")};
    // Saving under a new path replaces the document by another object. The closing has to go on
    // with that one, or it would stay open after its window was closed.
    waitForTask(workspace.requestCloseWindow(prompts, *window));
    EXPECT_TRUE(QFile::exists(dir.filePath("kept.ktt")));
    EXPECT_TRUE(workspace.dataEnvironments().empty());
    EXPECT_TRUE(workspace.documentWindows().empty());
    EXPECT_FALSE(window->isSubscribed());

    DataEnvironment* other = waitForTask(workspace.createDataEnvironment(QDir::temp().filePath("untitled_8.ktt")));
    other->markAsChanged();
    prompts.unsaved = {kChoiceSave};
    // A path dialog left without a choice cancels the closing too, and the document stays open
    // with its changes.
    prompts.savePaths = {std::nullopt};
    waitForTask(workspace.closeDataEnvironment(*other, &prompts));
    EXPECT_EQ(workspace.dataEnvironments(), std::vector<DataEnvironment*>{other});
}

TEST_F(GUIEnvironmentTest, SuggestedNamesForSaveAs)
{
    struct Case {
        const char* fileName;
        const char* schoolName;
        const char* expected;
        // The interface language: a school without a usable name gets its word for a timetable.
        const char* language = "en";
    };
    // A document named untitled takes its school's name: the space becomes an underscore, the
    // accented letter and the parentheses are dropped. If nothing usable is left, as with the
    // second and the empty names, the word for a timetable in the current language is used. A
    // document with a name of its own keeps it, whatever the school is called.
    const Case cases[] = {
        {"untitled_3.ktt", "Lycée Saint-Jean (2024)", "Lyce_Saint-Jean_2024.ktt"},
        {"untitled_1.ktt", "(((é)))", "timetable.ktt"},
        {"untitled_1.ktt", "", "stundenplan.ktt", "de"},
        {"untitled_1.ktt", "", "emploi_du_temps.ktt", "fr"},
        {"plan.ktt", "Anything", "plan.ktt", "de"},
    };
    for (const Case& c : cases) {
        DataEnvironment document(dir.filePath(c.fileName), std::make_unique<School>(QString::fromUtf8(c.schoolName)));
        updateAppStrings(QLocale(QString::fromLatin1(c.language)));
        const QString suggested = GUIEnvironment::suggestedFileName(document);
        // Set back before the check, so that a failure does not leave another language to the next
        // case or test.
        updateAppStrings(QLocale(QStringLiteral("en")));
        EXPECT_EQ(suggested, QString::fromUtf8(c.expected)) << c.schoolName << " in " << c.language;
    }
}

TEST_F(GUIEnvironmentTest, SaveAsReplacesTheDocumentUnderItsNewPath)
{
    DataEnvironment* old = waitForTask(workspace.createDataEnvironment(
        QDir::temp().filePath("untitled_3.ktt"), std::make_unique<School>(QStringLiteral("Lycée Saint-Jean (2024)"))));
    DocumentWindow* window = newWindow(*old);
    old->markAsChanged();
    // Kept to show that the very same school object moves into the new document. Pointers to it or
    // into it, such as a window's selection, would be lost with a copy.
    School* school = &old->school();
    // Typed without an extension, so .ktt has to be added to the file name.
    prompts.savePaths = {dir.filePath("plan")};
    EXPECT_TRUE(waitForTask(workspace.saveDocumentAs(*old)));
    // The dialog gets the suggested name without its extension, which is passed separately.
    EXPECT_EQ(prompts.asked, QStringList{"save as Save Timetable As Lyce_Saint-Jean_2024 ktt"});
    DataEnvironment* saved = workspace.activeDataEnvironment();
    ASSERT_NE(saved, old);
    EXPECT_EQ(saved->filePath(), dir.filePath("plan.ktt"));
    EXPECT_EQ(saved->metadata().fileName, QStringLiteral("plan.ktt"));
    EXPECT_EQ(&saved->school(), school);
    EXPECT_FALSE(saved->hasUnsavedChanges());
    // The window has to be moved to the new document, because the one it was showing is no longer
    // registered.
    EXPECT_EQ(&window->dataEnvironment(), saved);
    EXPECT_EQ(workspace.dataEnvironments(), std::vector<DataEnvironment*>{saved});
    EXPECT_TRUE(QFile::exists(dir.filePath("plan.ktt")));
    // An empty result alone could also mean that there is no such message. Together with the title
    // check below it says that the message exists and has no description.
    EXPECT_EQ(descriptionOf("Saved as: plan.ktt"), std::nullopt);
    EXPECT_TRUE(titles().contains("Saved as: plan.ktt"));
    EXPECT_EQ(workspace.getRecentFiles().front(), dir.filePath("plan.ktt"));
    // The replaced document writes no backup any more.
    clock.advance(seconds(900));
    EXPECT_FALSE(QFile::exists(QDir::temp().filePath("untitled_3.ktt.bak")));
}

TEST_F(GUIEnvironmentTest, SaveAsPathsAndFailures)
{
    DataEnvironment* document = open(writeDocument("school.ktt"));
    FileDialogService& files = workspace.fileDialogService();
    prompts.savePaths = {dir.filePath("plan.KTT")};
    // An extension already typed counts in any letter case and is kept as written, so nothing is
    // appended to plan.KTT.
    EXPECT_EQ(waitForTask(files.saveDocumentAs("school.ktt", Json::object()))->path, dir.filePath("plan.KTT"));

    prompts.savePaths = {std::nullopt};
    // Removes the notice left by the opening, so that an empty list afterwards proves that the
    // cancelled dialog added nothing.
    workspace.messagesPanel().dismissMessage(workspace.messagesPanel().messages().front().id());
    EXPECT_FALSE(waitForTask(workspace.saveDocumentAs(*document)));
    EXPECT_TRUE(workspace.messagesPanel().messages().empty()) << "a cancelled dialog is silent";

    // The folder is missing, so the service must report the folder itself and return no result.
    prompts.savePaths = {dir.filePath("nowhere/plan.ktt")};
    EXPECT_FALSE(waitForTask(files.saveDocumentAs("school.ktt", Json::object())));
    EXPECT_EQ(descriptionOf("Invalid path"), "The directory does not exist: " + dir.filePath("nowhere"));

    // Replacing the writer brings about a full disk without needing one.
    files.setWriter(
        [](const QString& path, const QByteArray&) { throw FileSystemException("No space left on device", path, 28); });
    prompts.savePaths = {dir.filePath("full.ktt")};
    EXPECT_FALSE(waitForTask(workspace.saveDocumentAs(*document)));
    EXPECT_EQ(descriptionOf("Disk full"), QStringLiteral("No space left on device"));
    // After a failed save the old document must remain in place; it may be replaced only once the
    // new file is written.
    EXPECT_EQ(workspace.activeDataEnvironment(), document);
    EXPECT_EQ(FileDialogService::withoutKttExtension("plan.KtT"), QStringLiteral("plan"));
}

TEST_F(GUIEnvironmentTest, QuitWithNothingToSettleAsksNothing)
{
    // Checked first with no document at all, then with one that has no changes. No answers are
    // prepared, so a question in either case would fail the test.
    EXPECT_TRUE(waitForTask(workspace.canQuitApplication(prompts)));
    open(writeDocument("clean.ktt"));
    EXPECT_TRUE(waitForTask(workspace.canQuitApplication(prompts)));
    EXPECT_TRUE(prompts.asked.isEmpty());
}

TEST_F(GUIEnvironmentTest, QuitWithAPendingSolutionIgnored)
{
    DataEnvironment* document = open(writeDocument("school.ktt"));
    bool pending = true;
    int discarded = 0;
    // The solution comes from outside the workspace, which reaches it only through these three
    // functions. Applying it would fail the test, since the user chose to ignore it.
    workspace.setPendingSolutionHandler({.hasPendingSolution = [&](const DataEnvironment&) { return pending; },
        .applyPendingSolution = [](DataEnvironment&) { ADD_FAILURE() << "not accepted"; },
        .discardPendingSolution =
            [&](DataEnvironment& target) {
                ++discarded;
                pending = false;
                // Discarding marks the document as changed, as undoing a solution may. The user
                // has edited nothing, so the quit must not ask about unsaved changes, and the mark
                // must be gone afterwards.
                target.markAsChanged();
            }});
    prompts.pending = {kChoiceIgnore};
    EXPECT_TRUE(waitForTask(workspace.canQuitApplication(prompts)));
    EXPECT_EQ(discarded, 1);
    EXPECT_EQ(prompts.asked, QStringList{"pending school.ktt"});
    EXPECT_FALSE(document->hasUnsavedChanges());

    pending = true;
    // Cancelling the question about the solution stops the quit.
    prompts.pending = {kChoiceCancel};
    EXPECT_FALSE(waitForTask(workspace.canQuitApplication(prompts)));
}

TEST_F(GUIEnvironmentTest, QuitAfterAFailedSaveOnlyWhenTheUserSaysSo)
{
    // A folder of its own, because the test deletes it while the document is open.
    QTemporaryDir gone{QDir::current().filePath(QStringLiteral("workspace-gone-XXXXXX"))};
    QFile::copy(writeDocument("school.ktt"), gone.filePath("school.ktt"));
    DataEnvironment* document = open(gone.filePath("school.ktt"));
    document->markAsChanged();
    // With the folder gone the document has nowhere to be written, so each choice to save fails.
    gone.remove();
    // Two attempts to quit: both try to save and fail. The first is then told to stay and the
    // second to leave anyway, which gives the results false and true.
    prompts.unsaved = {kChoiceSave, kChoiceSave};
    prompts.quitAnyway = {false, true};
    EXPECT_FALSE(waitForTask(workspace.canQuitApplication(prompts)));
    EXPECT_TRUE(waitForTask(workspace.canQuitApplication(prompts)));
    EXPECT_TRUE(descriptionOf("Save failed").value_or("").startsWith("Could not save school.ktt: "));
    EXPECT_EQ(prompts.asked.count("save failed school.ktt"), 2);
}

TEST_F(GUIEnvironmentTest, QuitWithATemporaryDocumentGoesThroughSaveAs)
{
    DataEnvironment* document = waitForTask(workspace.createDataEnvironment(
        QDir::temp().filePath("untitled_3.ktt"), std::make_unique<School>(QStringLiteral("Lycée Saint-Jean (2024)"))));
    document->markAsChanged();
    prompts.unsaved = {kChoiceSave};
    // The user chooses to save but then leaves the path dialog. That counts as a cancelled quit,
    // not as permission to lose the changes.
    prompts.savePaths = {std::nullopt};
    EXPECT_FALSE(waitForTask(workspace.canQuitApplication(prompts)));
    EXPECT_EQ(
        prompts.asked, (QStringList{"unsaved untitled_3.ktt", "save as Save Timetable As Lyce_Saint-Jean_2024 ktt"}));
    EXPECT_TRUE(document->hasUnsavedChanges());
}

TEST_F(GUIEnvironmentTest, SessionPartiallyRestored)
{
    const QString kept = writeDocument("kept.ktt");
    const QString lost = dir.filePath("lost.ktt");
    SessionState session;
    session.savedAt = clock.now();
    session.openFilePaths = {kept, lost};
    session.activeFilePath = kept;
    // Restored windows get new ids, so the saved active one is not found: the first one is made active.
    session.activeWindowId = "old";
    // Two windows belong to the file that exists and one to the lost file. The message therefore
    // counts 1 file and 2 windows restored, 1 file not found and 1 window failed.
    for (const QString& path : {kept, kept, lost})
        session.windowStates.push_back(
            WindowState{.windowId = "old", .dataEnvironmentFilePath = path, .savedAt = clock.now()});
    session.preferences = Json{{"sessionRestorationEnabled", true}};
    storeSession(session);

    // Restoring a part of the session already counts as success.
    EXPECT_TRUE(waitForTask(workspace.restoreLastSession()));
    EXPECT_EQ(descriptionOf("Session partially restored"),
        QStringLiteral("Restored 1 file(s) and 2 window(s). Issues: 1 file(s) not found, 1 window(s) failed."));
    EXPECT_EQ(workspace.documentWindows().size(), 2u);
    EXPECT_EQ(workspace.activeWindow(), workspace.documentWindows().front());
}

TEST_F(GUIEnvironmentTest, SessionWithoutWindowsGetsOneMaximisedWindowPerDocument)
{
    workspace.canvasWindowManager().setCanvasSize(QSizeF(1200, 800));
    const QString a = writeDocument("a.ktt");
    const QString b = writeDocument("b.ktt");
    SessionState session;
    session.savedAt = clock.now();
    // The session lists files but no windows. Each document must then get a window of its own, or
    // it would be open without being visible.
    session.openFilePaths = {a, b};
    storeSession(session);

    EXPECT_TRUE(waitForTask(workspace.restoreLastSession()));
    EXPECT_EQ(
        descriptionOf("Session restored"), QStringLiteral("Restored 2 file(s) and 2 window(s) from previous session."));
    ASSERT_EQ(workspace.documentWindows().size(), 2u);
    // Each of these windows is the first of its document, so each is maximised.
    for (DocumentWindow* window : workspace.documentWindows())
        EXPECT_TRUE(workspace.canvasWindowManager().getWindowGeometry(window->id())->isMaximized);
}

// An untitled school is never written to a file; after a crash its work is in its backup, which
// the session's restoration reads back, changed and still untitled, without asking about it again.
TEST_F(GUIEnvironmentTest, AnUntitledSchoolOfTheSessionComesBackFromItsBackup)
{
    workspace.canvasWindowManager().setCanvasSize(QSizeF(1200, 800));
    const QString untitled = dir.filePath("untitled_1700000000000.ktt");
    {
        // Plays the run that crashed. It writes its backup and is gone before the session is
        // restored, so only the file on disk can carry the school's name across.
        DataEnvironment crashed(untitled, std::make_unique<School>(QStringLiteral("Lycée Nord")));
        crashed.markAsChanged();
        waitForTask(crashed.doBackup());
    }
    // Makes sure the school can come from nowhere but the backup.
    ASSERT_FALSE(QFile::exists(untitled));
    const QString titled = writeDocument("school.ktt");
    SessionState session;
    session.savedAt = clock.now();
    session.openFilePaths = {untitled, titled};
    storeSession(session);

    EXPECT_TRUE(waitForTask(workspace.restoreLastSession()));
    EXPECT_EQ(
        descriptionOf("Session restored"), QStringLiteral("Restored 2 file(s) and 2 window(s) from previous session."));
    DataEnvironment* document = workspace.getEnvironmentByFilePath(untitled);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->school().name(), QStringLiteral("Lycée Nord"));
    // The restored work exists in no saved file, so it has to count as changed, or closing would
    // drop it without a question.
    EXPECT_TRUE(document->hasUnsavedChanges());
    // The folder is not the temporary one, so it is the untitled name that marks the document as
    // not saved yet.
    EXPECT_TRUE(document->isTemporaryFilePath());
    EXPECT_EQ(document->metadata().fileName, QStringLiteral("untitled_1700000000000.ktt"));
    EXPECT_EQ(workspace.getWindowsForEnvironment(*document).size(), 1u);
    // Its backup is what it holds: it is not offered again (an unexpected question fails).
    waitForTask(workspace.promptForRestore(prompts, *document));
    EXPECT_TRUE(prompts.asked.isEmpty());
    // The backup must stay on disk, since it is still the only stored copy of this work.
    EXPECT_TRUE(QFile::exists(untitled + ".bak"));
}

TEST_F(GUIEnvironmentTest, ABackupThatCannotBeReadOpensNothing)
{
    const QString untitled = dir.filePath("untitled_1.ktt");
    // There is no backup yet, which must be told apart from a backup that cannot be read.
    EXPECT_THROW(waitForTask(workspace.openBackup(untitled)), PathNotFoundException);
    QFile damaged(untitled + ".bak");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("{ not json");
    damaged.close();
    // The kind of exception is left open here. What counts is that the failure leaves no document
    // registered, none active and none listed in the stored session.
    EXPECT_ANY_THROW(waitForTask(workspace.openBackup(untitled)));
    EXPECT_FALSE(workspace.isFileOpen(untitled));
    EXPECT_TRUE(workspace.dataEnvironments().empty());
    EXPECT_EQ(workspace.activeDataEnvironment(), nullptr);
    EXPECT_TRUE(storedSession()->openFilePaths.isEmpty());
}

TEST_F(GUIEnvironmentTest, SessionsThatCannotBeRestored)
{
    SessionState session;
    session.savedAt = clock.now();
    // The only file of the session is missing, so nothing can be restored. The result is false and
    // the session is removed, so it is not tried again.
    session.openFilePaths = {dir.filePath("gone.ktt")};
    storeSession(session);
    EXPECT_FALSE(waitForTask(workspace.restoreLastSession()));
    EXPECT_TRUE(titles().contains("Session restoration incomplete"));
    EXPECT_FALSE(store.contains("session_state"));

    // Unreadable text gets a different message from a session whose files are gone, but it is
    // cleared in the same way.
    store.setString("session_state", "not json");
    EXPECT_FALSE(waitForTask(workspace.restoreLastSession()));
    EXPECT_EQ(descriptionOf("Session data cleared"),
        QStringLiteral("The saved session data was corrupted or missing and has been cleared."));
    EXPECT_FALSE(store.contains("session_state"));
}

TEST_F(GUIEnvironmentTest, ThePeriodicCheckBacksUpOnlyChangedDocuments)
{
    DataEnvironment* clean = open(writeDocument("clean.ktt"));
    DataEnvironment* dirty = open(writeDocument("dirty.ktt"));
    clock.advance(seconds(150));
    // Changed halfway to the periodic check. The change's own wait of 300 s would end at 450 s, so
    // a backup found at 300 s must come from the check.
    dirty->markAsChanged();
    clock.advance(seconds(150));  // the periodic check at 300 s
    EXPECT_TRUE(QFile::exists(dirty->filePath() + ".bak"));
    EXPECT_FALSE(QFile::exists(clean->filePath() + ".bak"));
    // Three more rounds of the check must still leave the unchanged document without a backup.
    clock.advance(seconds(900));
    EXPECT_FALSE(QFile::exists(clean->filePath() + ".bak"));
}

TEST_F(GUIEnvironmentTest, ChangesInQuickSuccessionGiveOneBackupAfterTheLast)
{
    DataEnvironment* document = open(writeDocument("school.ktt"));
    const QString saved = QStringLiteral("BackupService: backup saved → ") + document->filePath() + ".bak";
    // Counts backups by their console lines, since each one overwrites the same file and the disk
    // would not show how many were written.
    const auto backups = [&] { return console.lines().filter(saved).size(); };
    // Three edits of the school 100 s apart, the first 10 s after the workspace started.
    clock.advance(seconds(10));
    // The edits fall at 10, 110 and 210 s. The first two would be due for a backup of their own at
    // 310 and 410 s if later edits did not cancel those waits.
    for (int edit = 0; edit < 3; ++edit) {
        if (edit > 0)
            clock.advance(seconds(100));
        // Changing the school is enough to mark the document as changed; the test does not set the
        // mark itself.
        document->school().setName(QStringLiteral("Name %1").arg(edit));
    }
    ASSERT_TRUE(document->hasUnsavedChanges());
    // At 300 s the periodic check writes one backup of the changed document; the earlier
    // edits' own waits were cancelled by the later ones, so nothing else is written before 300 s
    // have passed since the third edit (at 210 s).
    clock.advance(seconds(89));
    EXPECT_EQ(backups(), 0);
    clock.advance(seconds(1));
    EXPECT_EQ(backups(), 1);
    // 300 + 209 = 509 s. The waits of the first two edits would have ended by now, so a count
    // still at 1 shows that they were cancelled.
    clock.advance(seconds(209));
    EXPECT_EQ(backups(), 1);
    // 510 s is 300 s after the third edit, when its own wait ends and writes the second backup.
    clock.advance(seconds(1));
    EXPECT_EQ(backups(), 2);
    // The backup must hold the name given last, not the state at the first edit.
    const Json backup = *document->backup().restoreBackup();
    EXPECT_EQ(backup["school"]["name"], "Name 2");
    // Saving ends it: neither the periodic check nor a wait writes one again.
    waitForTask(document->saveToFile());
    EXPECT_FALSE(QFile::exists(document->filePath() + ".bak"));
    clock.advance(seconds(900));
    EXPECT_EQ(backups(), 2);
    EXPECT_FALSE(QFile::exists(document->filePath() + ".bak"));
}

TEST_F(GUIEnvironmentTest, RestoringABackupMarksTheDocumentChangedAndAsksWhereToSave)
{
    const QString path = writeDocument("school.ktt", "Before");
    {
        // A second document object on the same path writes a backup with another school name. The
        // file still says Before and its backup After, so the name tells which one was read.
        DataEnvironment edited(path, std::make_unique<School>(QStringLiteral("After")));
        waitForTask(edited.doBackup());
    }
    DataEnvironment* document = open(path);
    // The first prompt is declined and the second accepted. The backup has to survive the refusal,
    // or there would be nothing to offer the second time.
    prompts.restore = {kChoiceIgnore, kChoiceRestore};
    prompts.savePaths = {std::nullopt};
    waitForTask(workspace.promptForRestore(prompts, *document));
    EXPECT_EQ(document->school().name(), QStringLiteral("Before"));
    EXPECT_TRUE(QFile::exists(path + ".bak"));
    waitForTask(workspace.promptForRestore(prompts, *document));
    EXPECT_EQ(document->school().name(), QStringLiteral("After"));
    // The restored content differs from the file until it is saved. The path dialog is cancelled
    // here, so the changed mark must stay.
    EXPECT_TRUE(document->hasUnsavedChanges());
    // The document keeps the file name it was opened under.
    EXPECT_EQ(document->metadata().fileName, QStringLiteral("school.ktt"));
    EXPECT_EQ(descriptionOf("Restored"), QStringLiteral("Restored from backup"));
    EXPECT_EQ(prompts.asked.last(), QStringLiteral("save as Save Timetable As school ktt"));
}

TEST_F(GUIEnvironmentTest, ProblemNavigationSelectsTheSource)
{
    DataEnvironment* document = open(writeDocument("school.ktt"));
    DocumentWindow* window = newWindow(*document);
    // Not part of the opened document: navigation takes the entity from the problem itself and
    // does not look it up in the school.
    Professor professor;
    workspace.handleProblemNavigation(TimetableProblem("t", "d", &professor));
    EXPECT_EQ(window->selectedEntityType(), QStringLiteral("professor"));
    EXPECT_EQ(window->selectedEntities(), std::vector<KTObject*>{&professor});
    // The school is the whole document, so its type is selected without an entity. This also
    // clears the professor selected before.
    workspace.handleProblemNavigation(TimetableProblem("t", "d", &document->school()));
    EXPECT_EQ(window->selectedEntityType(), QStringLiteral("school"));
    EXPECT_TRUE(window->selectedEntities().empty());
    // A problem without a source has nothing to go to and must leave the selection as it is.
    workspace.handleProblemNavigation(TimetableProblem("t", "d"));
    EXPECT_EQ(window->selectedEntityType(), QStringLiteral("school"));

    // Words in mixed case are split with underscores, even unknown ones, so SomethingNew becomes
    // something_new, while a word wholly in capitals such as ROOM is only lowered. The student
    // group is the exception: each of its spellings is shortened to group. An empty name stays
    // empty.
    const std::pair<const char*, const char*> names[] = {{"StudentGroup", "group"}, {"GroupLecture", "group_lecture"},
        {"group_lecture", "group_lecture"}, {"SomethingNew", "something_new"}, {"MeetingSession", "meeting_session"},
        {"School", "school"}, {"", ""}, {"professor", "professor"}, {"Professor", "professor"},
        {"studentgroup", "group"}, {"STUDENT_GROUP", "group"}, {"GROUP_LECTURE", "group_lecture"},
        {"courseMultiLecture", "course_multi_lecture"}, {"Standby", "standby"}, {"ROOM", "room"},
        {"Meeting_Session", "meeting_session"}, {"SESSION", "session"}};
    for (const auto& [raw, normalized] : names)
        EXPECT_EQ(GUIEnvironment::normalizeEntityType(raw), QString::fromLatin1(normalized)) << raw;
}

}  // namespace
}  // namespace kt
