/*
 * Checks the two panels that edit the school as a whole: one for its seminars and cycles, one for
 * its name, comments and logo. The fixture puts a counter in place of the document's file writer,
 * which lets the tests tell edits that merely mark the document as changed, such as groupings and
 * the name, from those written at once, such as an uploaded logo or comments that are left. Panel
 * actions are coroutines, so the tests feed their dialogs with prepared answers and run them to
 * the end before checking the school.
 */
#include <algorithm>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/course.h"
#include "kt01/objects/school.h"
#include "kt01/ui/dialogs/text_input_dialog.h"
#include "kt01/ui/entity_panels/free_form_panel.h"
#include "kt01/ui/entity_panels/seminars_cycles_panel.h"
#include "kt01/ui/root/snack_bar_host.h"
#include "kt01/ui/support/dialog_driver.h"
#include "kt01/ui/support/fixture_school.h"
#include "kt01/ui/support/layout_checks.h"
#include "kt01/ui/support/screenshot.h"
#include "kt01/ui/welcome/file_dialogs.h"
#include "support/console_capture.h"

namespace kt {
namespace {

class SchoolLevelPanelsTest : public ::testing::Test {
protected:
    SchoolLevelPanelsTest()
    {
        // The writer counts the calls and drops the bytes, so saving a document in these tests
        // touches no file.
        f.document->setFileWriter([this](const QString&, const QByteArray&) { ++writes; });
        // The messenger and the file dialogs are shared by the whole process. The destructor has
        // to undo both, or they would keep pointing at members of a fixture that is gone.
        rootScaffoldMessengerKey().mount(&snackBars);
        previousDialogs = FileDialogs::setCurrent(&files);
        // Comes after the writer is installed, because the save goes through it.
        markSaved();
    }
    ~SchoolLevelPanelsTest() override
    {
        FileDialogs::setCurrent(previousDialogs);
        rootScaffoldMessengerKey().mount(nullptr);
    }

    // Runs the action, typing the text into the name dialog it opens.
    static void answeringName(QCoro::Task<> task, const QString& text)
    {
        // The task waits for its dialog, so events must be processed here until it is done;
        // waiting for it directly would leave nobody to fill in the name.
        while (!task.isReady()) {
            if (auto* dialog = test::openDialog<TextInputDialog>()) {
                dialog->field()->setText(text);
                test::confirmAnswering(*dialog);
            }
            QCoreApplication::processEvents();
        }
        QCoro::waitFor(std::move(task));
    }

    // Writes the document as it is, so that it starts clean; the write is not counted.
    void markSaved()
    {
        QCoro::waitFor(f.document->saveToFile());
        // The save has just passed through the counting writer, so the counter is set back.
        writes = 0;
    }

    bool recorded(const QString& description) const
    {
        // Searches the whole history, so a record is found even when later changes follow it.
        const auto& history = f.document->changeHistory();
        return std::any_of(history.begin(), history.end(),
            [&](const DataChange& change) { return change.description() == description; });
    }

    QString lastSnackBar() const
    {
        // An empty text stands for no message on display.
        return snackBars.currentSnackBar() ? snackBars.currentSnackBar()->titleLabel()->text() : QString();
    }

    QString picture(const QString& name, int width = 240, int height = 80) const
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(0x1E, 0x88, 0xE5));
        QPainter painter(&image);
        painter.fillRect(QRect(10, 10, width / 3, height - 20), Qt::white);
        painter.end();
        const QString path = pictures.filePath(name);
        // The format is given explicitly, so the data is PNG whatever the spelling of the suffix
        // in the name.
        image.save(path, "PNG");
        return path;
    }

    static QStringList names(const SeminarsCyclesPanel& panel, SeminarsCyclesPanel::Grouping grouping)
    {
        QStringList shown;
        // The rows hold seminars and cycles in one list, so they are filtered here with their
        // order kept.
        for (const auto& row : panel.rows()) {
            if (row.grouping == grouping)
                shown << row.name;
        }
        return shown;
    }

    test::ConsoleCapture console;
    test::FixtureSchool f = test::buildFixtureSchool();
    // Declared ahead of snackBars, which is built on it, so the window exists first and is
    // destroyed after it.
    QWidget window;
    SnackBarHost snackBars{&window};
    ScriptedFileDialogs files;
    FileDialogs* previousDialogs = nullptr;
    QTemporaryDir pictures;
    QTemporaryDir logoFolder;
    int writes = 0;
};

using Grouping = SeminarsCyclesPanel::Grouping;

TEST_F(SchoolLevelPanelsTest, CyclesRefuseNamesTakenIgnoringCaseAndBlanks)
{
    f.school->addCycle(QStringLiteral("primary"));
    f.school->addCycle(QStringLiteral("Tertiary"));
    markSaved();
    SeminarsCyclesPanel panel(*f.document);
    // Cycles exist already, so the seminars alone show their hint.
    EXPECT_EQ(panel.emptyHints(), QStringList{QStringLiteral("No seminars defined")});

    // The name is trimmed to Primary and then matches the stored primary when case is ignored.
    answeringName(panel.addName(Grouping::cycles), QStringLiteral(" Primary "));
    EXPECT_EQ(lastSnackBar(), QStringLiteral("A cycle with that name already exists"));
    EXPECT_EQ(f.school->cycles, (QStringList{QStringLiteral("primary"), QStringLiteral("Tertiary")}));
    EXPECT_FALSE(f.document->hasUnsavedChanges());

    answeringName(panel.addName(Grouping::cycles), QStringLiteral("Secondary"));
    // Sorting ignores case as well: by plain character codes the capital S of Secondary would come
    // before the small p of primary.
    EXPECT_EQ(names(panel, Grouping::cycles),
        (QStringList{QStringLiteral("primary"), QStringLiteral("Secondary"), QStringLiteral("Tertiary")}));
    EXPECT_TRUE(f.document->hasUnsavedChanges());
    EXPECT_EQ(writes, 0) << "groupings mark the document changed but do not write it";
}

TEST_F(SchoolLevelPanelsTest, RenamingToAnotherCaseIsRefusedAndAnUnchangedNameDoesNothing)
{
    f.school->addCycle(QStringLiteral("Primary"));
    f.year1->setCycle(QStringLiteral("Primary"));
    markSaved();
    SeminarsCyclesPanel panel(*f.document);
    // The name being renamed counts as taken too, so a change of case alone collides with itself.
    answeringName(panel.renameName(Grouping::cycles, QStringLiteral("Primary")), QStringLiteral("PRIMARY"));
    EXPECT_EQ(lastSnackBar(), QStringLiteral("A cycle with that name already exists"));
    EXPECT_EQ(f.school->cycles, QStringList{QStringLiteral("Primary")});
    // The message is taken away so that the empty text checked next proves that no new one
    // appeared.
    snackBars.removeCurrentSnackBar();

    // The very same name has to be recognised before the check for taken names, or it would be
    // refused like the one above.
    answeringName(panel.renameName(Grouping::cycles, QStringLiteral("Primary")), QStringLiteral("Primary"));
    EXPECT_EQ(lastSnackBar(), QString());
    EXPECT_FALSE(f.document->hasUnsavedChanges());

    answeringName(panel.renameName(Grouping::cycles, QStringLiteral("Primary")), QStringLiteral("Lower"));
    EXPECT_EQ(f.school->cycles, QStringList{QStringLiteral("Lower")});
    // A rename is carried on to the courses that use the cycle, so year 1 does not keep the old
    // name.
    EXPECT_EQ(f.year1->cycle(), QStringLiteral("Lower"));
    EXPECT_TRUE(f.document->hasUnsavedChanges());
}

TEST_F(SchoolLevelPanelsTest, DeletingACycleEmptiesTheCoursesCycle)
{
    f.school->addCycle(QStringLiteral("Primary"));
    f.school->addSeminar(QStringLiteral("Sciences"));
    f.year1->setCycle(QStringLiteral("Primary"));
    markSaved();
    SeminarsCyclesPanel panel(*f.document);
    ASSERT_EQ(panel.rows().size(), 2u);
    // Seminars come before cycles, so row 0 is Sciences and row 1 is the cycle to delete.
    panel.rows()[1].remove->click();
    EXPECT_TRUE(f.school->cycles.isEmpty());
    // The course that used the cycle is cleared with it and does not keep a name that the school
    // no longer has.
    EXPECT_EQ(f.year1->cycle(), QString());
    EXPECT_EQ(panel.emptyHints(), QStringList{QStringLiteral("No cycles defined")});
    EXPECT_TRUE(f.document->hasUnsavedChanges());
}

TEST_F(SchoolLevelPanelsTest, ScreenshotOfTheGroupings)
{
    for (const char* name : {"Sciences", "Languages", "Arts"})
        f.school->addSeminar(QString::fromLatin1(name));
    SeminarsCyclesPanel panel(*f.document);
    EXPECT_TRUE(test::saveScreenshot(panel, QStringLiteral("seminars_cycles_panel"), QSize(720, 480)));
    EXPECT_EQ(test::clippedWidgets(panel), test::WidgetFaults());
}

TEST_F(SchoolLevelPanelsTest, AnUploadedPngLogoIsKeptAndReplaced)
{
    // The id becomes part of the stored file name, so it is fixed here to make the school_7_
    // prefix predictable.
    f.school->id = 7;
    FreeFormPanel panel(*f.document, LogoStore(logoFolder.path()));
    EXPECT_EQ(panel.uploadButton()->text(), QStringLiteral("Upload Logo"));
    // The panel is not shown, so isVisible() would be false for all its children. isHidden() and
    // isVisibleTo() tell what would be seen if it were.
    EXPECT_TRUE(panel.removeButton()->isHidden());
    EXPECT_FALSE(panel.logoPreview()->isVisibleTo(&panel));

    files.answers = {picture(QStringLiteral("crest.PNG"))};
    // The scripted dialog answers with the picture, so the upload runs to its end without a user.
    QCoro::waitFor(panel.uploadLogo());
    const std::optional<QString> stored = f.school->logoPath();
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(stored->startsWith(QStringLiteral("school_7_"))) << stored->toStdString();
    // The suffix is kept as the chosen file spells it, in capitals here.
    EXPECT_TRUE(stored->endsWith(QStringLiteral(".PNG")));
    // The school stores a bare file name, which is joined with the folder of the logo store to
    // find the file.
    EXPECT_FALSE(stored->contains(QLatin1Char('/')));
    EXPECT_TRUE(QFile::exists(QDir(logoFolder.path()).filePath(*stored)));
    EXPECT_TRUE(recorded(QStringLiteral("School logo updated")));
    // Unlike a new name or grouping, a logo is written with the document at once.
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(panel.uploadButton()->text(), QStringLiteral("Replace Logo"));
    EXPECT_FALSE(panel.removeButton()->isHidden());
    EXPECT_TRUE(panel.logoPreview()->isVisibleTo(&panel));

    // The second picture has another size, 100 by 100 instead of 240 by 80, so the check below can
    // tell that the content was replaced under the same name.
    files.answers = {picture(QStringLiteral("other.PNG"), 100, 100)};
    QCoro::waitFor(panel.uploadLogo());
    EXPECT_EQ(f.school->logoPath(), stored) << "the same suffix replaces the same file";
    EXPECT_EQ(QImage(QDir(logoFolder.path()).filePath(*stored)).size(), QSize(100, 100));
    EXPECT_EQ(QDir(logoFolder.path()).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(test::saveScreenshot(panel, QStringLiteral("free_form_panel_with_logo"), QSize(760, 620)));

    panel.removeButton()->click();
    // Removing clears the path in the school and leaves the file in the store alone.
    EXPECT_FALSE(f.school->logoPath().has_value());
    EXPECT_TRUE(QFile::exists(QDir(logoFolder.path()).filePath(*stored))) << "the copy stays";
    EXPECT_EQ(panel.uploadButton()->text(), QStringLiteral("Upload Logo"));
    EXPECT_FALSE(panel.logoPreview()->isVisibleTo(&panel));
    EXPECT_TRUE(f.document->hasUnsavedChanges());
}

TEST_F(SchoolLevelPanelsTest, ALogoThatIsNoImageOrOutsideTheStoreIsRefused)
{
    // The suffix is that of a picture but the content is plain text, so a check of the name alone
    // would let it through.
    const QString text = pictures.filePath(QStringLiteral("notes.png"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an image");
    file.close();
    FreeFormPanel panel(*f.document, LogoStore(logoFolder.path()));
    files.answers = {text};
    QCoro::waitFor(panel.uploadLogo());
    EXPECT_FALSE(f.school->logoPath().has_value());
    EXPECT_TRUE(console.contains(QStringLiteral("not an image")));
    EXPECT_TRUE(QDir(logoFolder.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(writes, 0);

    // An answer without a path is a cancelled dialog, which must leave the school as it was.
    files.answers = {std::nullopt};
    QCoro::waitFor(panel.uploadLogo());
    EXPECT_FALSE(f.school->logoPath().has_value());

    // This path leads out of the store's folder; the panel must show no preview for it.
    f.school->setLogoPath(QStringLiteral("../x"));
    FreeFormPanel relative(*f.document, LogoStore(logoFolder.path()));
    EXPECT_FALSE(relative.logoPreview()->isVisibleTo(&relative));
    console.clear();
}

// The school is named on its first tab: Enter or leaving the field takes the name, which marks
// the document changed; the same name again changes nothing, an emptied field unnames the school.
TEST_F(SchoolLevelPanelsTest, TheSchoolIsNamedOnItsFirstTab)
{
    f.school->setName(QStringLiteral("Neue Schule"));
    markSaved();
    FreeFormPanel panel(*f.document, LogoStore(logoFolder.path()));
    QLineEdit* field = panel.nameField();
    EXPECT_EQ(field->text(), QStringLiteral("Neue Schule"));
    EXPECT_EQ(field->accessibleName(), QStringLiteral("School Name"));
    const auto typeAndEnter = [&](const QString& text) {
        // Typed as an edit would put it (QTest types only ASCII keys), then Enter.
        field->selectAll();
        // Replaces the selected text in one edit, as typing over it would; the Enter that follows
        // makes the panel take the name.
        field->insert(text);
        QTest::keyClick(field, Qt::Key_Return);
    };
    const auto changes = [&] { return f.document->changeHistory().size(); };

    // Blanks around the name are removed and those between its words are kept.
    typeAndEnter(QStringLiteral("  Lycée Victor Hugo "));
    EXPECT_EQ(f.school->name(), QStringLiteral("Lycée Victor Hugo"));
    EXPECT_TRUE(recorded(QStringLiteral("School name updated")));
    EXPECT_TRUE(f.document->hasUnsavedChanges());
    EXPECT_EQ(writes, 0) << "a name marks the document; saving is the user's";

    // Taken after the first rename, so the counts below cover the repeated name, which adds none,
    // and the emptied field, which adds one.
    const std::size_t before = changes();
    typeAndEnter(QStringLiteral("Lycée Victor Hugo"));
    EXPECT_EQ(changes(), before) << "the same name is no change";

    typeAndEnter(QString());
    EXPECT_EQ(f.school->name(), QString());
    EXPECT_EQ(changes(), before + 1);
    EXPECT_TRUE(test::saveScreenshot(panel, QStringLiteral("free_form_panel_unnamed"), QSize(760, 700)));
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Enter school name"));
    EXPECT_EQ(test::clippedWidgets(panel), test::WidgetFaults());
}

TEST_F(SchoolLevelPanelsTest, LeavingTheCommentsRecordsAndWritesThem)
{
    FreeFormPanel panel(*f.document, LogoStore(logoFolder.path()));
    // The blank at the end is deliberate: comments are kept exactly as typed, unlike the name.
    panel.commentsArea()->setPlainText(QStringLiteral("Staff meeting on Fridays "));
    EXPECT_TRUE(panel.hasUnsavedComments());
    // The panel is not shown and has no focus to lose, so the event that tells it so is sent by
    // hand.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(panel.commentsArea(), &out);
    // The save started by leaving the field may still have queued work, which is run before the
    // results are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.school->comments(), QStringLiteral("Staff meeting on Fridays "));
    EXPECT_TRUE(recorded(QStringLiteral("School comments updated")));
    EXPECT_EQ(writes, 1);
    EXPECT_FALSE(panel.hasUnsavedComments());
    // The write that follows the record leaves the document clean again.
    EXPECT_FALSE(f.document->hasUnsavedChanges());

    // The second leave finds the comments already saved and must not write again.
    QApplication::sendEvent(panel.commentsArea(), &out);
    EXPECT_EQ(writes, 1) << "nothing new to record";
}

TEST_F(SchoolLevelPanelsTest, CommentsOfADocumentWithoutItsOwnFileAreOnlyRecorded)
{
    // An untitled file in the temporary folder counts as a document that has not been given a file
    // of its own.
    f.document->setFilePath(QDir::temp().filePath(QStringLiteral("untitled_1.ktt")));
    FreeFormPanel panel(*f.document, LogoStore(logoFolder.path()));
    panel.commentsArea()->setPlainText(QStringLiteral("Draft"));
    QCoro::waitFor(panel.saveNotes());
    EXPECT_EQ(f.school->comments(), QStringLiteral("Draft"));
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(f.document->hasUnsavedChanges());
    // For the panel the comments are settled once the school has them, although the document as a
    // whole is still unsaved.
    EXPECT_FALSE(panel.hasUnsavedComments());
}

TEST_F(SchoolLevelPanelsTest, AFailedWriteKeepsTheCommentsUnsaved)
{
    // Takes the place of the counting writer and fails as a full disk would.
    f.document->setFileWriter(
        [](const QString& path, const QByteArray&) { throw FileSystemException(QStringLiteral("Disk full"), path); });
    FreeFormPanel panel(*f.document, LogoStore(logoFolder.path()));
    panel.commentsArea()->setPlainText(QStringLiteral("Kept"));
    QCoro::waitFor(panel.saveNotes());
    // The school takes the comments before the write is tried, so the failure does not lose them.
    EXPECT_EQ(f.school->comments(), QStringLiteral("Kept"));
    // The panel goes on reporting them as unsaved, and the exception ends as a console message and
    // does not leave saveNotes().
    EXPECT_TRUE(panel.hasUnsavedComments());
    EXPECT_TRUE(f.document->hasUnsavedChanges());
    EXPECT_TRUE(console.contains(QStringLiteral("Disk full")));
    console.clear();
}

}  // namespace
}  // namespace kt
