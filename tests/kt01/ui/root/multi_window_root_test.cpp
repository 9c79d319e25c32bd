/*
 * Exercises the root widget, which shows the welcome screen while no document window is open and
 * otherwise the work area with the problems rail, and which saves the active document. Tests open
 * and close documents through the workspace and then look at what the root has built. The root
 * replaces whole parts of itself and the old ones go by deferred deletion, so those deletions have
 * to be flushed before the widget tree is searched. Answers to questions are queued in the prompts
 * beforehand, except in the last test, which works with a real dialog.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QFile>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTest>

#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/problems/problems_rail.h"
#include "kt01/ui/root/multi_window_root.h"
#include "kt01/ui/root/root_test_support.h"
#include "kt01/ui/support/screenshot.h"
#include "kt01/ui/theme/app_theme.h"

using namespace kt;
using test::waitForTask;

namespace {

// Leaves the dialogs of the welcome screen unset. The recovery test passes
// WelcomeScreen::Dialogs::modal() instead, because it needs a real question on the screen.
WelcomeScreen::Dialogs noDialogs()
{
    return {};
}

// A root in a visible window with the light theme, on top of a started workspace. The window and
// the root it owns are members, so they are destroyed before the workspace and the prompts in the
// base, which the root was given.
struct RootFixture : test::StartedWorkspace {
    explicit RootFixture(WelcomeScreen::Dialogs dialogs = noDialogs())
    {
        window.resize(1200, 800);
        AppTheme::attach(&window, AppTheme::light());
        // The options are filled in by position. The last one builds the toolbar and is empty
        // here; AToolbarSitsAboveBothLayouts supplies one.
        root = new MultiWindowRoot(workspace, prompts, {std::move(dialogs), {}, {}, {}}, &window);
        root->resize(window.size());
        window.show();
    }
    void settle()
    {
        // Outside a running event loop processEvents() leaves deleteLater() requests pending, so
        // they are sent by hand. Without this, widgets that have been replaced would still turn up
        // in findChildren().
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // Presses the key combination in the window, as the keyboard would.
    void press(Qt::KeyboardModifiers modifiers)
    {
        // A shortcut normally fires only in the active window, so the window is activated before
        // the key is sent.
        window.activateWindow();
        QTest::keyClick(&window, Qt::Key_S, modifiers);
        QCoreApplication::processEvents();
    }

    QWidget window;
    MultiWindowRoot* root = nullptr;
};

}  // namespace

// The first document window replaces the welcome screen by the work area and the rail; closing
// the last window brings the welcome screen back. The rail keeps its flag while windows change.
TEST(MultiWindowRootTest, LayoutFollowsWhetherAnyDocumentWindowIsOpen)
{
    RootFixture f;
    EXPECT_EQ(f.root->currentLayout(), MultiWindowRoot::Layout::welcome);
    ASSERT_NE(f.root->welcomeScreen(), nullptr);
    EXPECT_EQ(f.root->problemsRail(), nullptr);

    DataEnvironment* first = f.openWithWindow(f.writeDocument("first.ktt"));
    f.settle();
    EXPECT_EQ(f.root->currentLayout(), MultiWindowRoot::Layout::workArea);
    EXPECT_EQ(f.root->welcomeScreen(), nullptr);
    ASSERT_NE(f.root->problemsRail(), nullptr);
    ASSERT_NE(f.root->workArea(), nullptr);
    // The canvas gives the workspace its size and shows the document's window.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.workspace.canvasWindowManager().hasValidCanvasSize(); }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.root->workArea()->stackedSubWindows().size() == 1u; }, 2000));
    f.root->problemsRail()->setOpen(false);
    // The rail has just been collapsed and its pointer is kept. After the second document the same
    // object must still be in place and still collapsed; a rail that was built anew would have
    // lost the flag.
    ProblemsRail* rail = f.root->problemsRail();

    DataEnvironment* second = f.openWithWindow(f.writeDocument("second.ktt"));
    f.settle();
    EXPECT_EQ(f.root->problemsRail(), rail);
    EXPECT_FALSE(rail->isOpen());

    // Both documents are closed before the next look at the root, so what is checked is the way
    // back from the last window.
    waitForTask(f.workspace.closeDataEnvironment(*second));
    waitForTask(f.workspace.closeDataEnvironment(*first));
    f.settle();
    EXPECT_EQ(f.root->currentLayout(), MultiWindowRoot::Layout::welcome);
    EXPECT_NE(f.root->welcomeScreen(), nullptr);
    EXPECT_EQ(f.root->problemsRail(), nullptr);
}

TEST(MultiWindowRootTest, TheWorkAreaHasBothSaveShortcutsAndTheWelcomeScreenNone)
{
    RootFixture f;
    EXPECT_TRUE(f.root->findChildren<QShortcut*>().isEmpty());
    f.openWithWindow(f.writeDocument("school.ktt"));
    f.settle();
    QList<QKeySequence> keys;
    for (const QShortcut* shortcut : f.root->findChildren<QShortcut*>())
        keys << shortcut->key();
    // The whole tree below the root is searched, so a shortcut added anywhere in it changes this
    // count.
    EXPECT_EQ(keys.size(), 2);
    EXPECT_TRUE(keys.contains(QKeySequence(Qt::CTRL | Qt::Key_S)));
    EXPECT_TRUE(keys.contains(QKeySequence(Qt::META | Qt::Key_S)));
}

// Control+S and Meta+S save the active document's unsaved changes to its own file and say so.
TEST(MultiWindowRootTest, SaveShortcutWritesUnsavedChangesAndReportsIt)
{
    for (const Qt::KeyboardModifiers modifiers :
        {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers(Qt::MetaModifier)}) {
        RootFixture f;
        const QString path = f.writeDocument("school.ktt");
        DataEnvironment* document = f.openWithWindow(path);
        f.settle();
        // The new name goes into the saved file, where the end of the test looks for it.
        // markAsChanged() is called as well, because handleSave() writes only when there are
        // unsaved changes.
        document->school().setName(QStringLiteral("Renamed School"));
        document->markAsChanged();
        ASSERT_TRUE(document->hasUnsavedChanges());
        waitForTask(f.root->handleSave());
        EXPECT_FALSE(document->hasUnsavedChanges());
        EXPECT_TRUE(f.messageTitles().contains("Saved: school.ktt"));

        // The keyboard reaches the same save.
        document->markAsChanged();
        f.press(modifiers);
        // The key press starts a save that the test has no task for, so it waits for the flag to
        // clear before it reads the file.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !document->hasUnsavedChanges(); }, 2000));
        QFile saved(path);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_TRUE(saved.readAll().contains("Renamed School"));
    }
}

TEST(MultiWindowRootTest, SaveDoesNothingWithoutAnActiveDocumentOrWithNothingUnsaved)
{
    RootFixture f;
    waitForTask(f.root->handleSave());
    EXPECT_TRUE(f.messageTitles().isEmpty());
    DataEnvironment* document = f.openWithWindow(f.writeDocument("school.ktt"));
    f.settle();
    // The titles and the version are noted before the call. A save that did run would show as a
    // further message or a changed version, even though the content stayed the same.
    const QStringList before = f.messageTitles();
    const qint64 version = document->metadata().version;
    waitForTask(f.root->handleSave());
    EXPECT_EQ(f.messageTitles(), before);
    EXPECT_EQ(document->metadata().version, version);
    EXPECT_TRUE(f.prompts.asked.isEmpty());
}

// A document that still has its temporary path goes through Save As, dirty or not.
TEST(MultiWindowRootTest, SaveOfADocumentWithATemporaryPathAsksWhereToSave)
{
    RootFixture f;
    // The document is created at the temporary path that the welcome screen uses for new
    // documents, and it is not marked as changed, so this covers the clean case.
    DataEnvironment* created = waitForTask(f.workspace.createDataEnvironment(
        WelcomeScreen::newDocumentPath(), std::make_unique<School>(QStringLiteral("My School"))));
    waitForTask(f.workspace.createDocumentWindow(*created, WindowType::document, true));
    f.settle();
    const QString target = f.dir.filePath("my school.ktt");
    // Queued before the save, because handleSave() takes the answer to its question from here.
    f.prompts.savePaths.push_back(target);
    waitForTask(f.root->handleSave());
    ASSERT_EQ(f.prompts.asked.size(), 1);
    EXPECT_TRUE(f.prompts.asked.first().startsWith("save as "));
    EXPECT_TRUE(QFile::exists(target));
    ASSERT_NE(f.workspace.activeDataEnvironment(), nullptr);
    // The document is asked for again through the workspace and not through created, so the test
    // does not depend on the old object surviving Save As.
    EXPECT_EQ(f.workspace.activeDataEnvironment()->filePath(), target);
}

TEST(MultiWindowRootTest, AFailedSaveIsReportedWithTheErrorText)
{
    RootFixture f;
    DataEnvironment* document = f.openWithWindow(f.writeDocument("school.ktt"));
    f.settle();
    // Replaces the real write by one that throws, which gives a failing disk without needing one.
    document->setFileWriter([](const QString&, const QByteArray&) { throw std::runtime_error("disk full"); });
    document->markAsChanged();
    waitForTask(f.root->handleSave());
    // The flag must survive the failure, since the changes would otherwise count as saved and
    // could be lost on closing.
    EXPECT_TRUE(document->hasUnsavedChanges());
    EXPECT_TRUE(f.messageTitles().contains("Error saving document"));
}

TEST(MultiWindowRootTest, ScreenshotsOfTheWorkAreaWithTheRailOpenAndCollapsed)
{
    for (const bool dark : {false, true}) {
        RootFixture f;
        // Replaces the light theme that the fixture attached, before any document is open.
        AppTheme::attach(&f.window, dark ? AppTheme::dark() : AppTheme::light());
        f.openWithWindow(f.writeDocument("school.ktt"));
        f.settle();
        // The picture is taken only when the canvas holds the document's window; otherwise it
        // would show an empty work area.
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.root->workArea()->stackedSubWindows().size() == 1u; }, 2000));
        const QString suffix = dark ? "_dark" : "_light";
        EXPECT_TRUE(test::saveScreenshot(f.window, "root_work_area_rail_open" + suffix, f.window.size()));
        f.root->problemsRail()->setOpen(false);
        EXPECT_TRUE(test::saveScreenshot(f.window, "root_work_area_rail_collapsed" + suffix, f.window.size()));
    }
}

// Both layouts show a toolbar above the page, built afresh for each.
TEST(MultiWindowRootTest, AToolbarSitsAboveBothLayouts)
{
    test::StartedWorkspace started;
    QWidget window;
    window.resize(1200, 800);
    int built = 0;
    // Counts its calls, so the test can tell a toolbar built anew from one that was kept. It
    // refers to a local variable, which is declared before the window and so outlives the root.
    MultiWindowRoot::Options options{{}, {}, {}, [&](QWidget* parent) {
                                         ++built;
                                         return new QWidget(parent);
                                     }};
    auto* root = new MultiWindowRoot(started.workspace, started.prompts, std::move(options), &window);
    const auto toolbarOnTop = [root] {
        // Exactly two items, toolbar first and page second. An old page or toolbar left in the
        // layout would raise the count and fail here.
        return root->toolbar() && root->layout()->count() == 2
            && root->layout()->itemAt(0)->widget() == root->toolbar();
    };
    EXPECT_EQ(built, 1);
    EXPECT_TRUE(toolbarOnTop());
    started.openWithWindow(started.writeDocument("school.ktt"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // One build for the welcome screen and one for the work area.
    EXPECT_EQ(built, 2);
    EXPECT_TRUE(toolbarOnTop());
    EXPECT_EQ(root->layout()->itemAt(1)->widget()->findChild<ProblemsRail*>(), root->problemsRail());
}

namespace {

// Searches below the window at any depth and gives null when nothing fits. A closed dialog can
// remain a child until it is deleted, so only visible ones count.
QDialog* openDialogTitled(const QWidget& window, const QString& title)
{
    for (QDialog* dialog : window.findChildren<QDialog*>()) {
        if (dialog->isVisible() && dialog->windowTitle() == title)
            return dialog;
    }
    return nullptr;
}

// Compares the whole label and gives the first match or null. The labels come from the app's
// strings, so the test does not tie itself to one wording.
QPushButton* buttonLabelled(const QWidget& parent, const QString& text)
{
    for (QPushButton* button : parent.findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

}  // namespace

// The program was killed with unsaved work, and a document arrives (a double-click on a file)
// while the welcome screen asks whether to recover it: the root replaces the screen, the
// question stays over the window and its answer is still carried out.
TEST(MultiWindowRootTest, TheRecoveryQuestionOutlivesTheWelcomeScreenItWasAskedFrom)
{
    test::StartedWorkspace f;
    const auto strings = appStrings();
    // A recent document, and a backup of it written after it with other content.
    const QString recovered = f.writeDocument(QStringLiteral("recovered.ktt"));
    {
        // The backup is first saved as a document of its own, so that its content is a valid file,
        // and then copied to the recent document's path with ".bak" added. The block ends the
        // helper document before the root starts to look for backups.
        DataEnvironment backup(
            f.dir.filePath(QStringLiteral("backup.ktt")), std::make_unique<School>(QStringLiteral("Unsaved Work")));
        waitForTask(backup.saveToFile());
        // QFile::copy refuses to overwrite, so success also shows that no backup lay there before.
        ASSERT_TRUE(QFile::copy(backup.filePath(), recovered + QStringLiteral(".bak")));
    }
    // Entered before the root is built, so the first welcome screen already finds the document and
    // its backup.
    f.workspace.addRecentFile(recovered);
    QWidget window;
    window.resize(1200, 800);
    AppTheme::attach(&window, AppTheme::light());
    auto* root = new MultiWindowRoot(f.workspace, f.prompts, {WelcomeScreen::Dialogs::modal(), {}, {}, {}}, &window);
    root->resize(window.size());
    window.show();

    const QString title = strings->welcomeScreenUnsavedWorkFoundTitle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return openDialogTitled(window, title) != nullptr; }, 2000));
    // A QPointer turns null when its object is deleted, so the check further down proves that the
    // screen is really gone and not merely hidden.
    const QPointer<WelcomeScreen> welcome = root->welcomeScreen();
    f.openWithWindow(f.writeDocument(QStringLiteral("arrived.ktt")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(welcome.isNull());
    EXPECT_EQ(root->currentLayout(), MultiWindowRoot::Layout::workArea);

    // Searched for again after the root has changed its layout, which shows that the question
    // belongs to something that outlives the welcome screen.
    QDialog* question = openDialogTitled(window, title);
    ASSERT_NE(question, nullptr);
    QPushButton* recover = buttonLabelled(*question, strings->welcomeScreenRecover());
    ASSERT_NE(recover, nullptr);
    QTest::mouseClick(recover, Qt::LeftButton);
    // Gives 0 while the recovered document is not open yet, so it can be polled from the first
    // moment after the click.
    const auto recoveredWindows = [&] {
        DataEnvironment* document = f.workspace.getEnvironmentByFilePath(recovered);
        return document ? f.workspace.getWindowsForEnvironment(*document).size() : std::size_t(0);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return recoveredWindows() == 1u; }, 2000));
    // The recent file and its backup hold different schools. This name is the backup's, so the
    // unsaved work was opened and not the last saved state.
    EXPECT_EQ(f.workspace.getEnvironmentByFilePath(recovered)->school().getName(), QStringLiteral("Unsaved Work"));
    // The answered dialog may still be waiting for its deletion, so that is carried out before the
    // window is searched for it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(openDialogTitled(window, title), nullptr);
    EXPECT_TRUE(f.console.contains(QStringLiteral("Found 1 recoverable files: [") + recovered + QStringLiteral("]")));
}
