/*
 * Drives the choice dialogs the way a user would and checks what their coroutines return. A test
 * starts a show function, finds the alert it opened among the application's top-level widgets,
 * clicks or presses a key, and then waits for the task to deliver its answer. Cancelling or
 * dismissing a choice has to come back as std::nullopt. One test builds its dialog directly
 * instead, to look at the buttons without waiting for an answer.
 */
#include "kt01/ui/pickers/choice_dialogs.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "kt01/ui/support/screenshot.h"

namespace kt {
namespace {

// The open alert among the top-level widgets.
AlertDialog* openAlert()
{
    // A dialog with a parent is still a window of its own, so it is listed here. Only visible ones
    // count, because a closed alert may not have been destroyed yet; the search takes the first
    // match, so a test should have one alert open at a time.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<AlertDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

QPushButton* buttonLabelled(QWidget* dialog, const QString& label)
{
    // The search covers nested children, and the text must match exactly, including case.
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == label)
            return button;
    }
    return nullptr;
}

// Runs the task to completion, acting on the dialog once it is open.
template <typename T>
T answerOf(QCoro::Task<T> task, const std::function<void(AlertDialog&)>& act)
{
    // A QCoro task runs eagerly up to its first suspension, so the dialog is already open when the
    // caller's argument has been evaluated. The action must come before waitFor(), which blocks in
    // an event loop until the dialog has been answered.
    AlertDialog* dialog = openAlert();
    EXPECT_NE(dialog, nullptr);
    if (dialog)
        act(*dialog);
    return QCoro::waitFor(std::move(task));
}

class ChoiceDialogsTest : public ::testing::Test {
protected:
    QCoro::Task<std::optional<FreeRemoveChoice>> askFreeRemove()
    {
        return showFreeRemoveDialog(&context, QStringLiteral("Sessions"), QStringLiteral("Free or remove them?"),
            QStringLiteral("Cancel"), QStringLiteral("Free"), QStringLiteral("Remove"));
    }
    // Parent for the dialogs; it is a fixture member so that it lives through the whole test.
    QWidget context;
};

TEST_F(ChoiceDialogsTest, FreeRemoveAnswers)
{
    struct Case {
        const char* button;
        std::optional<FreeRemoveChoice> answer;
    };
    const std::vector<Case> cases = {
        {"Free", FreeRemoveChoice::free}, {"Remove", FreeRemoveChoice::remove}, {"Cancel", std::nullopt}};
    // Every pass opens a fresh dialog, and answerOf() returns only after it has been answered, so
    // the lambda may safely hold c by reference.
    for (const Case& c : cases) {
        const auto answer = answerOf(askFreeRemove(),
            [&](AlertDialog& dialog) { buttonLabelled(&dialog, QString::fromLatin1(c.button))->click(); });
        EXPECT_EQ(answer, c.answer) << c.button;
    }
}

TEST_F(ChoiceDialogsTest, DismissingAnswersNothing)
{
    // Escape makes a QDialog reject itself, which must give the same empty answer as the Cancel
    // button.
    const auto answer =
        answerOf(askFreeRemove(), [](AlertDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    EXPECT_EQ(answer, std::nullopt);
}

TEST_F(ChoiceDialogsTest, FreeRemoveShowsTheCallersTextsInOrder)
{
    // Only built, not shown through a task, so the test owns the dialog and deletes it through the
    // unique_ptr.
    std::unique_ptr<AlertDialog> dialog(makeFreeRemoveDialog(QStringLiteral("Placed sessions"),
        QStringLiteral("3 sessions are placed. Free them or remove them?"), QStringLiteral("Cancel"),
        QStringLiteral("Free"), QStringLiteral("Remove")));
    QStringList labels;
    // Reads the buttons in child order, which has to be Cancel, Free, Remove.
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        labels << button->text();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Free"), QStringLiteral("Remove")}));
    EXPECT_TRUE(test::saveScreenshot(*dialog, QStringLiteral("free_remove_dialog"), dialog->sizeHint()));
}

TEST_F(ChoiceDialogsTest, CopySourcePickerReturnsTheChosenCandidate)
{
    // The values differ from their row numbers, so returning a row instead of the candidate would
    // show: row 1 must answer 20.
    const QList<int> candidates{10, 20, 30};
    const auto labelOf = [](const int& value) { return QStringLiteral("Teacher %1").arg(value); };
    const auto chosen =
        answerOf(showCopySourcePicker<int>(&context, QStringLiteral("Copy wishes"),
                     QStringLiteral("Choose the teacher to copy from."), candidates, labelOf, QStringLiteral("Cancel")),
            [](AlertDialog& dialog) {
                auto* list = dialog.findChild<QListWidget*>();
                ASSERT_EQ(list->count(), 3);
                EXPECT_EQ(list->item(1)->text(), QStringLiteral("Teacher 20"));
                // Emits the list's signal directly, which stands for a click on the second row
                // without needing its position.
                list->itemClicked(list->item(1));
            });
    EXPECT_EQ(chosen, 20);

    const auto cancelled = answerOf(showCopySourcePicker<int>(&context, QStringLiteral("Copy wishes"), QString(),
                                        candidates, labelOf, QStringLiteral("Cancel")),
        [](AlertDialog& dialog) { buttonLabelled(&dialog, QStringLiteral("Cancel"))->click(); });
    EXPECT_EQ(cancelled, std::nullopt);
}

TEST_F(ChoiceDialogsTest, CopyResultClosesWithItsButton)
{
    auto task = showCopyResultDialog(
        &context, QStringLiteral("Copied"), QStringLiteral("12 wishes copied."), QStringLiteral("Close"));
    AlertDialog* dialog = openAlert();
    ASSERT_NE(dialog, nullptr);
    // The click comes before waitFor(), since the task ends only once the dialog is closed.
    buttonLabelled(dialog, QStringLiteral("Close"))->click();
    QCoro::waitFor(std::move(task));
    EXPECT_FALSE(dialog->isVisible());
}

}  // namespace
}  // namespace kt
