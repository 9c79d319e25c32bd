/*
 * Clicks the close button of canvas sub-windows and checks what becomes of the document behind
 * them. The fixture joins a started workspace to a real canvas through the adapter; a click
 * travels from the sub-window through the adapter to the workspace, and the prompts object
 * supplies queued answers and records the questions. The workspace is checked right after the
 * click, while the canvas is given time to drop its sub-window.
 */
#include "kt01/ui/root/gui_canvas_workspace.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "kt01/ui/canvas/canvas_title_bar.h"
#include "kt01/ui/canvas/canvas_work_area.h"
#include "kt01/ui/canvas/platform_header_icons.h"
#include "kt01/ui/root/root_test_support.h"
#include "kt01/ui/theme/app_theme.h"

namespace kt::test {
namespace {

// The canvas over the application's workspace: the close control of a sub-window goes through
// the real GUIEnvironment, which asks its questions through the queued prompts.
class GuiCanvasWorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.resize(1200, 800);
        AppTheme::attach(&host, AppTheme::light());
        canvas = new CanvasWorkArea(adapter, {}, &host);
        canvas->setGeometry(0, 0, 1200, 800);
        host.show();
        // Windows are opened only once the window manager knows a valid canvas size, which takes
        // some turns of the event loop after show().
        ASSERT_TRUE(QTest::qWaitFor([&] { return started.workspace.canvasWindowManager().hasValidCanvasSize(); }));
    }

    // A saved document with one window on the canvas.
    std::pair<DataEnvironment*, DocumentWindow*> openWithWindow(const QString& name)
    {
        DataEnvironment* document = started.openWithWindow(started.writeDocument(name));
        DocumentWindow* window = started.workspace.getWindowsForEnvironment(*document).front();
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one. A timeout is reported, but the test goes on.
        EXPECT_TRUE(QTest::qWaitFor([&] { return canvas->subWindow(window->id()) != nullptr; }));
        return {document, window};
    }

    void clickClose(const DocumentWindow& window)
    {
        CanvasSubWindow* sub = canvas->subWindow(window.id());
        // This leaves only the helper; the calling test continues with its own checks.
        ASSERT_NE(sub, nullptr);
        QTest::mouseClick(sub->controls()->closeButton(), Qt::LeftButton);
        QApplication::processEvents();
    }

    // Members are destroyed in reverse order: the host goes first and deletes the canvas, its
    // child, then the adapter, then the workspace they refer to. Keep this order.
    StartedWorkspace started;
    GuiCanvasWorkspace adapter{started.workspace, started.prompts};
    QWidget host;
    CanvasWorkArea* canvas = nullptr;
};

TEST_F(GuiCanvasWorkspaceTest, ClosingADirtyDocumentsOnlyWindowAsksFirst)
{
    auto [document, window] = openWithWindow(QStringLiteral("school.ktt"));
    // Path and id are copied because the document and its window are gone after the discard, while
    // the checks still need both.
    const QString path = document->filePath();
    const QString windowId = window->id();
    document->markAsChanged();

    // Cancel keeps the document and its window on the canvas.
    started.prompts.choices = {kChoiceCancel};
    clickClose(*window);
    EXPECT_EQ(started.prompts.asked, QStringList({QStringLiteral("unsaved school.ktt")}));
    EXPECT_TRUE(started.workspace.isFileOpen(path));
    EXPECT_EQ(started.workspace.documentWindows(), std::vector<DocumentWindow*>({window}));
    EXPECT_NE(canvas->subWindow(windowId), nullptr);

    // Discard closes the window and the document without writing it.
    started.prompts.choices = {kChoiceDiscard};
    clickClose(*window);
    // The list of questions runs on from the cancelled attempt, so two means that the second click
    // asked exactly once more.
    EXPECT_EQ(started.prompts.asked.size(), 2);
    EXPECT_FALSE(started.workspace.isFileOpen(path));
    EXPECT_TRUE(started.workspace.documentWindows().empty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return canvas->subWindow(windowId) == nullptr; }));
    // The queued answer was used up, so the close really went through the question.
    EXPECT_TRUE(started.prompts.choices.empty());
}

TEST_F(GuiCanvasWorkspaceTest, ACleanDocumentsOnlyWindowClosesWithoutAQuestion)
{
    auto [document, window] = openWithWindow(QStringLiteral("clean.ktt"));
    const QString path = document->filePath();
    const QString windowId = window->id();
    clickClose(*window);
    // No answer was queued either: a document just opened from disk counts as unchanged.
    EXPECT_TRUE(started.prompts.asked.isEmpty());
    EXPECT_FALSE(started.workspace.isFileOpen(path));
    EXPECT_TRUE(QTest::qWaitFor([&] { return canvas->subWindow(windowId) == nullptr; }));
}

TEST_F(GuiCanvasWorkspaceTest, ADocumentWithAnotherWindowLosesOnlyTheClosedOneUnasked)
{
    auto [document, first] = openWithWindow(QStringLiteral("school.ktt"));
    DocumentWindow* second = waitForTask(started.workspace.createDocumentWindow(*document));
    ASSERT_TRUE(QTest::qWaitFor([&] { return canvas->subWindow(second->id()) != nullptr; }));
    // The document has unsaved changes, yet nothing would be lost: it stays open in the second
    // window, so no question is due.
    document->markAsChanged();
    const QString firstId = first->id();
    clickClose(*first);
    EXPECT_TRUE(started.prompts.asked.isEmpty());
    EXPECT_TRUE(started.workspace.isFileOpen(document->filePath()));
    EXPECT_EQ(started.workspace.documentWindows(), std::vector<DocumentWindow*>({second}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return canvas->subWindow(firstId) == nullptr; }));
    EXPECT_NE(canvas->subWindow(second->id()), nullptr);
}

}  // namespace
}  // namespace kt::test
