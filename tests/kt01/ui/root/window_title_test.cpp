/*
 * Checks the window title that a tracker derives from the active document and its unsaved state.
 * The fixture plays the workspace with a bare notifier and a pointer to the active document, and
 * collects each title the tracker reports. Tests change that state, send a notification and then
 * read the last title. The tracker has to follow two sources, the workspace for switches and the
 * active document for edits, and drop both when it is destroyed.
 */
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include "kt01/environment/data_environment.h"
#include "kt01/objects/school.h"
#include "kt01/ui/root/window_title.h"

using namespace kt;

namespace {

// Members initialize in declaration order: make() uses dir, so dir must stay above the two
// documents.
struct TitleFixture {
    QTemporaryDir dir;
    Notifier workspace;
    DataEnvironment* active = nullptr;
    QStringList titles;
    std::unique_ptr<DataEnvironment> school = make("school.ktt");
    std::unique_ptr<DataEnvironment> other = make("other.ktt");

    std::unique_ptr<DataEnvironment> make(const QString& name)
    {
        return std::make_unique<DataEnvironment>(dir.filePath(name), std::make_unique<School>(name));
    }
    std::unique_ptr<WindowTitleTracker> track()
    {
        // Both callbacks capture the fixture's address, so the fixture must outlive the tracker.
        // The tests declare it first for that reason.
        return std::make_unique<WindowTitleTracker>(
            workspace, [this] { return active; }, [this](const QString& title) { titles.append(title); });
    }
    void activate(DataEnvironment* document)
    {
        // Set before notifying, because listeners read the active document through the callback
        // while they are being notified.
        active = document;
        workspace.notifyListeners();
    }
    static void edit(DataEnvironment& document)
    {
        document.markAsChanged();
        document.notifyListeners();
    }
};

}  // namespace

TEST(WindowTitleTest, TitleFollowsTheActiveDocumentAndItsUnsavedChanges)
{
    TitleFixture f;
    const auto tracker = f.track();
    // Nothing has been notified yet, so this title comes from the tracker's construction.
    EXPECT_EQ(f.titles.last(), "Kestrune Timetable");
    f.activate(f.school.get());
    EXPECT_EQ(f.titles.last(), "Kestrune Timetable - school.ktt");
    TitleFixture::edit(*f.school);
    EXPECT_EQ(f.titles.last(), "Kestrune Timetable - * school.ktt");
    QCoro::waitFor(f.school->saveToFile());
    // Notifies explicitly after the save, so the check that the star is gone does not depend on
    // saving to notify by itself.
    f.school->notifyListeners();
    EXPECT_EQ(f.titles.last(), "Kestrune Timetable - school.ktt");
    f.activate(nullptr);
    EXPECT_EQ(f.titles.last(), "Kestrune Timetable");
    EXPECT_EQ(tracker->listenedEnvironment(), nullptr);
}

// After a switch, edits of the document that was active no longer touch the title.
TEST(WindowTitleTest, SwitchingDocumentsMovesTheListener)
{
    TitleFixture f;
    const auto tracker = f.track();
    f.activate(f.school.get());
    f.activate(f.other.get());
    EXPECT_EQ(tracker->listenedEnvironment(), f.other.get());
    // Comparing the count catches even a repeated identical title, which a look at the last title
    // would miss.
    const qsizetype count = f.titles.size();
    TitleFixture::edit(*f.school);
    EXPECT_EQ(f.titles.size(), count);
    TitleFixture::edit(*f.other);
    EXPECT_EQ(f.titles.last(), "Kestrune Timetable - * other.ktt");
}

TEST(WindowTitleTest, ADocumentActiveAtTheStartIsListenedToAndTheTrackerLetsGo)
{
    TitleFixture f;
    // Set before the tracker exists and without a notification, so the tracker has to pick the
    // document up while it is constructed.
    f.active = f.school.get();
    auto tracker = f.track();
    EXPECT_EQ(f.titles.last(), "Kestrune Timetable - school.ktt");
    TitleFixture::edit(*f.school);
    EXPECT_EQ(f.titles.last(), "Kestrune Timetable - * school.ktt");
    // With the tracker gone, neither the workspace's notifier nor the document's may still reach
    // its callback.
    tracker.reset();
    const qsizetype count = f.titles.size();
    f.workspace.notifyListeners();
    f.school->notifyListeners();
    EXPECT_EQ(f.titles.size(), count);
}
