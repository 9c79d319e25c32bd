/*
 * Exercises the tab that lists, filters, adds, edits and deletes the sub-lectures of a
 * multi-lecture. Adding, editing and deleting are coroutines that stop at a dialog, so a test
 * starts the task, answers the dialog while pumping events, and then compares the lecture, the
 * shown list and the document's unsaved flag. A dialog that is declined must leave all three as
 * they were, and a change made directly on the lecture must reach the list as well.
 */
#include "kt01/ui/entity_panels/course_lecture_sub_lectures_tab.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "generated/messages.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/dialogs/sub_lecture_dialog.h"
#include "kt01/ui/support/dialog_driver.h"
#include "kt01/ui/support/fixture_school.h"
#include "kt01/ui/support/layout_checks.h"
#include "kt01/ui/support/screenshot.h"
#include "kt01/workspace/gui_environment.h"
#include "support/console_capture.h"

namespace kt {
namespace {

class CourseLectureSubLecturesTabTest : public ::testing::Test {
protected:
    // Runs after the members are built, so whatever the school or the panel marked as changed is
    // cleared and a later unsaved flag comes from the test's own edits.
    CourseLectureSubLecturesTabTest() { test::markDocumentSaved(*f.document); }

    // Runs the task, giving the sub-lecture dialog it opens `name` and confirming it (none
    // cancels it).
    static void answerSubLectureDialog(QCoro::Task<>& task, const std::optional<QString>& name)
    {
        // The task is paused while its dialog is open, so the loop polls: it looks for the dialog,
        // answers it, and goes round until the coroutine has finished. A pass that finds no dialog
        // just handles events.
        while (!task.isReady()) {
            if (SubLectureDialog* dialog = test::openDialog<SubLectureDialog>()) {
                if (name) {
                    dialog->nameField()->setText(*name);
                    dialog->confirmButton()->click();
                } else {
                    dialog->cancelButton()->click();
                }
            }
            // Without this neither the opening of the dialog nor the resuming of the task could
            // make progress, and the loop would not end.
            QCoreApplication::processEvents();
        }
    }
    QStringList subLectureNames() const
    {
        QStringList names;
        for (const CourseSubLecture* subLecture : f.languages->subLectures())
            names << subLecture->name();
        return names;
    }

    test::ConsoleCapture console;
    GUIEnvironment workspace;
    test::FixtureSchool f = test::buildFixtureSchool();
    // Refers to the document and the lecture in f, so it has to be declared after f and is
    // destroyed before it.
    CourseLectureSubLecturesPanel panel{*f.document, *f.languages};
    // Borrowed from the panel, which must therefore come first.
    CourseLectureSubLecturesTab& tab = *panel.tab();
};

TEST_F(CourseLectureSubLecturesTabTest, TheFilterIgnoresCaseAndAMissShowsTheEmptyState)
{
    EXPECT_EQ(tab.shownNames(), (QStringList{QStringLiteral("French"), QStringLiteral("German")}));
    struct Case {
        const char* query;
        QStringList shown;
    };
    // "FRE" finds French despite the capitals, "E" occurs in both names, and "latin" in neither,
    // which is the case that shows the empty state.
    for (const Case& c : {Case{"FRE", {QStringLiteral("French")}},
             Case{"E", {QStringLiteral("French"), QStringLiteral("German")}}, Case{"latin", {}}}) {
        tab.searchField()->setText(QString::fromLatin1(c.query));
        EXPECT_EQ(tab.shownNames(), c.shown) << c.query;
        EXPECT_EQ(tab.showsEmptyState(), c.shown.isEmpty()) << c.query;
    }
}

TEST_F(CourseLectureSubLecturesTabTest, CancellingTheAddChangesNothingAndEnablesAddAgain)
{
    QCoro::Task<> adding = tab.addSubLecture();
    // The task runs up to its dialog within the call, so the tab is busy at once; the disabled
    // button keeps a second add from starting meanwhile.
    EXPECT_TRUE(tab.isBusy());
    EXPECT_FALSE(tab.addButton()->isEnabled());
    answerSubLectureDialog(adding, std::nullopt);
    EXPECT_FALSE(tab.isBusy());
    EXPECT_TRUE(tab.addButton()->isEnabled());
    EXPECT_EQ(subLectureNames().size(), 2);
    EXPECT_TRUE(workspace.messagesPanel().messages().empty());
    EXPECT_FALSE(f.document->hasUnsavedChanges());
}

TEST_F(CourseLectureSubLecturesTabTest, AddEditAndDeleteChangeTheMultiLectureAndMarkTheDocumentChanged)
{
    QCoro::Task<> adding = tab.addSubLecture();
    answerSubLectureDialog(adding, QStringLiteral("Italian"));
    EXPECT_TRUE(subLectureNames().contains(QStringLiteral("Italian")));
    EXPECT_TRUE(tab.shownNames().contains(QStringLiteral("Italian")));
    // A completed add sends exactly one message, while the cancelled one above sends none.
    ASSERT_EQ(workspace.messagesPanel().messages().size(), 1u);
    EXPECT_EQ(workspace.messagesPanel().messages()[0].title(), appStrings()->sublecturesTabAddedTitle());
    EXPECT_TRUE(f.document->hasUnsavedChanges());

    // Cleared again between the steps, so each of them has to mark the document by itself.
    test::markDocumentSaved(*f.document);
    QCoro::Task<> editing = tab.editSubLecture(f.languages->subLectures().at(0));
    answerSubLectureDialog(editing, QStringLiteral("French B1"));
    EXPECT_TRUE(subLectureNames().contains(QStringLiteral("French B1")));
    EXPECT_TRUE(f.document->hasUnsavedChanges());

    test::markDocumentSaved(*f.document);
    // The last entry of the stored list, which by now also holds the sub-lecture added above.
    CourseSubLecture* german = f.languages->subLectures().back();
    // Two ways to decline: pressing Cancel, and closing the dialog without an answer. Each run
    // must open exactly one dialog, which is the count returned below.
    for (const std::optional<QString>& answer :
        {std::optional<QString>(appStrings()->cancel()), std::optional<QString>()}) {
        QCoro::Task<> declining = tab.deleteSubLecture(german);
        EXPECT_EQ(test::completeAnswering(declining, answer), 1);
    }
    // The two from the fixture and the one added; declining has removed nothing.
    EXPECT_EQ(subLectureNames().size(), 3);
    EXPECT_FALSE(f.document->hasUnsavedChanges());
    QCoro::Task<> deleting = tab.deleteSubLecture(german);
    test::completeAnswering(deleting, appStrings()->delete_());
    EXPECT_FALSE(subLectureNames().contains(german->name()));
    EXPECT_FALSE(tab.shownNames().contains(german->name()));
    EXPECT_TRUE(f.document->hasUnsavedChanges());
}

TEST_F(CourseLectureSubLecturesTabTest, AChangeMadeElsewhereRedrawsTheList)
{
    panel.show();
    // Goes straight to the lecture and not through the tab. No events are processed before the
    // check, so the list has to be up to date when the call returns.
    f.languages->addSubLecture(std::make_unique<CourseSubLecture>(QStringLiteral("Latin")));
    EXPECT_TRUE(tab.shownNames().contains(QStringLiteral("Latin")));
}

TEST_F(CourseLectureSubLecturesTabTest, Screenshot)
{
    EXPECT_TRUE(test::saveScreenshot(panel, QStringLiteral("course_lecture_sub_lectures_tab"), QSize(640, 360)));
    EXPECT_EQ(test::clippedWidgets(panel), test::WidgetFaults());
    // A search without a match brings up the empty state for the second picture, which is saved
    // under its own name.
    tab.searchField()->setText(QStringLiteral("latin"));
    EXPECT_TRUE(test::saveScreenshot(panel, QStringLiteral("course_lecture_sub_lectures_tab_empty"), QSize(640, 360)));
    EXPECT_EQ(test::clippedWidgets(panel), test::WidgetFaults());
}

}  // namespace
}  // namespace kt
