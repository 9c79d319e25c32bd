/*
 * Drives the export dialog through its web, PDF and spreadsheet runs, from the checks before a run
 * to the message that ends it. Some tests let the dialog write real files into a temporary folder;
 * others hand it fake exporters that record their calls and can block or fail on demand, which
 * makes progress, cancelling and errors repeatable. A run is a coroutine on the event loop, so a
 * test presses a button and then turns the loop until the run is over, answering messages on the
 * way. Tests store the last export folder before they construct the dialog, because the dialog
 * takes its starting folder from the preferences.
 */
#include "kt01/ui/dialogs/export_dialog.h"

#include <algorithm>
#include <cerrno>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

#include "generated/messages.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/export/pdf/pdf_generation_exception.h"
#include "kt01/objects/school.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/services/storage/preference_store.h"
#include "kt01/ui/dialogs/exporters.h"
#include "kt01/ui/support/dialog_driver.h"
#include "kt01/ui/support/fixture_school.h"
#include "kt01/ui/support/recording_desktop_services.h"
#include "kt01/ui/support/screenshot.h"
#include "kt01/ui/welcome/file_dialogs.h"
#include "kt01/utils/clock.h"
#include "support/console_capture.h"

namespace kt {
namespace {

// Exporters that write nothing: they record every call, report progress half-way and answer at
// once, except the call numbered `blockAt`, which then waits until its run is cancelled. With
// `failure` set every call fails with that error (a null error is a bundle whose data failed its
// checks).
class FakeExporters : public Exporters {
public:
    // One call as the dialog made it, kept so that a test can compare the runs and their order
    // afterwards.
    struct Call {
        QString name;
        // The separate PDF run lists its single type and the combined one the order it was given;
        // the bundle and the workbook receive a set, so their types stand in the set's order and
        // not in the order of ticking.
        std::vector<ExportType> types;
        // Filled by the two PDF calls only.
        std::optional<PDFExportConfig> pdf;
        // The bundle folder or the workbook path.
        QString path;
    };
    // What the bundle run reports half-way.
    static inline const ExportProgress kBundleProgress{QStringLiteral("Writing timetables..."), 0.4};

    // The size of this list also numbers the calls for blockAt, so clearing it starts the
    // numbering again at 0.
    std::vector<Call> calls;
    // Counts from 0: a value of 2 blocks the third call. Left empty, no call blocks.
    std::optional<std::size_t> blockAt;
    // The blocked call is waiting for Cancel.
    bool waiting = false;
    // Lets a test cancel a run whose dialog, and with it the Cancel button, is already gone.
    std::optional<CancellationToken> lastToken;
    // Files each separate PDF run writes; a cancelled one has finished the first only.
    int filesPerRun = 2;
    // Empty means success. A null pointer inside is meant for exportBundle alone, which checks for
    // it; the other calls rethrow the pointer, and std::rethrow_exception requires one that is not
    // null.
    std::optional<std::exception_ptr> failure;

    QCoro::Task<QStringList> generatePDFs(PDFExportConfig config, Progress progress, CancellationToken token) override
    {
        // Recording comes first because stopped compares blockAt with the number of calls recorded
        // so far.
        record({QStringLiteral("generatePDFs"), {config.exportType}, config, {}}, token);
        QStringList files;
        for (int file = 1; file <= filesPerRun; ++file)
            files << config.saveLocation.value_or(QString())
                    + QStringLiteral("/%1_%2.pdf").arg(toString(config.exportType)).arg(file);
        // With the default of two files this is half of the run, reported before the call may
        // block, so a blocked run has a known position on the bar.
        progress(1, filesPerRun);
        QCoro::Task<bool> blocking = stopped(token);
        // A cancelled PDF run returns normally with the files finished so far, here the first, and
        // the dialog counts them in its message.
        if (co_await std::move(blocking))
            co_return files.mid(0, 1);
        // Fails only after some progress was reported, as a run that breaks off in the middle
        // would.
        throwFailure();
        progress(filesPerRun, filesPerRun);
        co_return files;
    }
    // Takes the whole selection in one call and yields one file. When cancelled it returns an
    // empty list, because the single file was not finished.
    QCoro::Task<QStringList> generateCombinedPDF(
        std::vector<ExportType> types, PDFExportConfig config, Progress progress, CancellationToken token) override
    {
        record({QStringLiteral("generateCombinedPDF"), types, config, {}}, token);
        progress(1, 2);
        QCoro::Task<bool> blocking = stopped(token);
        if (co_await std::move(blocking))
            co_return QStringList();
        throwFailure();
        progress(2, 2);
        co_return QStringList{config.saveLocation.value_or(QString()) + QStringLiteral("/combined.pdf")};
    }
    // Reports its outcome in the result instead of throwing: success, cancelled and failed are
    // told apart by the fields, and a failure carries the exception along when there is one.
    QCoro::Task<ExportResult> exportBundle(
        ExportConfig config, BundleProgress progress, CancellationToken token) override
    {
        record({QStringLiteral("exportBundle"), {config.selectedTypes.begin(), config.selectedTypes.end()}, {},
                   config.outputPath()},
            token);
        progress(kBundleProgress);
        ExportResult result;
        QCoro::Task<bool> blocking = stopped(token);
        if (co_await std::move(blocking)) {
            result.cancelled = true;
            result.errorMessage = QStringLiteral("Export cancelled");
            co_return result;
        }
        // Two questions are asked here: whether to fail at all, and whether there is an exception
        // to describe. With a null pointer the result has a message but no error, which the dialog
        // has to cope with.
        if (failure) {
            result.errorMessage = *failure ? errorText(*failure) : QStringLiteral("Export validation failed");
            result.error = *failure;
            co_return result;
        }
        result.success = true;
        result.outputPath = config.outputPath();
        // A fixed number, unrelated to the types that were selected.
        result.itemCount = 7;
        co_return result;
    }
    QCoro::Task<QString> exportWorkbook(
        std::set<ExportType> types, QString path, ExcelStrings, Progress progress, CancellationToken token) override
    {
        record({QStringLiteral("exportWorkbook"), {types.begin(), types.end()}, {}, path}, token);
        // Two of five steps is 0.4, the same share that the bundle reports, so both runs block at
        // the same place on the bar.
        progress(2, 5);
        QCoro::Task<bool> blocking = stopped(token);
        // Here cancelling surfaces as an exception, unlike the shortened list of the PDF runs and
        // the flag of the bundle, so the dialog has to recognise three forms of it.
        if (co_await std::move(blocking))
            throw CancelledException(QStringLiteral("Export cancelled"));
        throwFailure();
        progress(5, 5);
        co_return path;
    }

private:
    void throwFailure() const
    {
        // Does nothing while no failure is set, which lets the calls invoke it unconditionally.
        if (failure)
            std::rethrow_exception(*failure);
    }
    void record(Call call, const CancellationToken& token)
    {
        calls.push_back(std::move(call));
        lastToken = token;
    }
    // Waits for Cancel when this is the call to block; true when the run was cancelled.
    QCoro::Task<bool> stopped(CancellationToken token)
    {
        // The current call was recorded just before and so has the last index. An empty blockAt
        // equals no number, so nothing blocks by default.
        if (blockAt != calls.size() - 1)
            co_return false;
        waiting = true;
        // Polls the token once a millisecond. Each sleep gives control back to the event loop,
        // without which the click on Cancel could not be delivered.
        while (!token.isCancelled())
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        // Dropping the flag is what a test waits for when it needs to know that the blocked call
        // has noticed the cancel.
        waiting = false;
        co_return true;
    }
};

// Supplies the dialog's surroundings: a school, preferences in memory, desktop services that
// record instead of opening anything, and the fake exporters. The helpers below either construct a
// dialog or turn the event loop until it reaches a certain state. googletest makes a new object
// for each test, so no folder, call or answer carries over.
class ExportDialogTest : public ::testing::Test {
protected:
    // This dialog is given no exporters and writes real files, so a test that lets it finish an
    // export stores a temporary folder first.
    std::unique_ptr<ExportDialog> makeDialog()
    {
        return std::make_unique<ExportDialog>(*f.school, preferences, desktop);
    }
    // A dialog that runs the fake exporters into the folder "/exports", which need not exist.
    std::unique_ptr<ExportDialog> makeFakeDialog()
    {
        // Stored before construction so that the new dialog starts with this folder and passes the
        // check for one.
        preferences.setString(QStringLiteral("last_export_path"), kFakeBase);
        return std::make_unique<ExportDialog>(*f.school, preferences, desktop, nullptr, fake);
    }
    // Presses Export and returns once the blocked fake call waits for Cancel.
    void startBlocked(ExportDialog& dialog)
    {
        dialog.exportButton()->click();
        // Needs blockAt set to a call that this run reaches; otherwise the flag never rises and
        // the wait ends in a failed expectation when its time is up.
        EXPECT_TRUE(QTest::qWaitFor([this] { return fake->waiting; }));
    }
    // Presses Browse, which asks the current file dialogs for a folder.
    static void browse(ExportDialog& dialog)
    {
        // Install scripted file dialogs with FileDialogs::setCurrent before calling this, so that
        // the question is answered by the test.
        dialog.browseButton()->click();
        settle();
    }
    void tick(ExportDialog& dialog, std::initializer_list<ExportType> types)
    {
        // A click toggles the box. Student groups are ticked in a new dialog, so passing them here
        // would remove them.
        for (ExportType type : types)
            dialog.typeBox(type)->click();
    }
    static void choose(QComboBox* box, int index)
    {
        box->setCurrentIndex(index);
        // Changing the index from code does not emit activated, the signal for a choice made by
        // the user, so it is sent by hand.
        Q_EMIT box->activated(index);
    }
    // Turns of the event loop in which nothing happens before a run counts as over: an answer
    // reaches the code waiting for it in the next turn or the one after.
    static constexpr int kQuietTurns = 10;

    // Waits until the run of `dialog` (none: a dialog already gone) is over, answering every
    // message with its button labelled `answer` (none: closing it), and returns the texts of the
    // messages in the order they opened. The run is over once it no longer exports and no
    // message has opened for a few turns of the event loop.
    static QStringList finish(const ExportDialog* dialog, const std::optional<QString>& answer = appStrings()->ok())
    {
        // Becomes null if the dialog is destroyed while the loop below turns events, so the state
        // is never asked of a deleted object.
        const QPointer<const ExportDialog> watched(dialog);
        QStringList messages;
        // Counts turns in a row without a message or a running export. Either one sets it back to
        // 0, so a message that opens a few turns after the run has ended is still collected.
        for (int quiet = 0; quiet < kQuietTurns;) {
            if (AlertDialog* alert = test::openAlert()) {
                const auto* message = alert->findChild<QLabel*>(QStringLiteral("message"));
                // A message without the expected label is recorded as an empty text, so the number
                // of entries still equals the number of messages.
                messages << (message ? message->text() : QString());
                // If no button carries the label, the message is closed instead. Otherwise it
                // would stay open, be found again on the next turn and keep the loop from ending.
                if (!answer || !test::answerAlert(*answer))
                    alert->reject();
                quiet = 0;
            } else if (watched && watched->state().exporting()) {
                quiet = 0;
            } else {
                ++quiet;
            }
            QCoreApplication::processEvents();
        }
        return messages;
    }
    // Lets the code waiting for an answer or a picked folder run.
    static void settle()
    {
        for (int turn = 0; turn < kQuietTurns; ++turn)
            QCoreApplication::processEvents();
    }
    // The viewing instructions when they are open: the visible message that shows the address.
    static AlertDialog* openInstructions()
    {
        // The success message is an AlertDialog as well and stays open underneath, so being
        // visible is not enough; only the instructions contain a label named "address".
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* alert = qobject_cast<AlertDialog*>(widget);
            if (alert && alert->isVisible() && alert->findChild<QLabel*>(QStringLiteral("address")))
                return alert;
        }
        return nullptr;
    }
    // Presses Export, waits for the success message of the web run and opens the viewing
    // instructions from it; returns them, open over the message, which stays open.
    static AlertDialog* showInstructions(ExportDialog& dialog)
    {
        dialog.exportButton()->click();
        // Also stops when the run ends without a message. In that case answerAlert finds nothing
        // to press and the caller gets null.
        while (!test::openAlert() && dialog.state().exporting())
            QCoreApplication::processEvents();
        if (!test::answerAlert(appStrings()->exportHowToViewButton()))
            return nullptr;
        AlertDialog* instructions = nullptr;
        // The number of turns is limited, so instructions that fail to open lead to a null result
        // instead of a test that hangs.
        for (int turn = 0; turn < 1000 && !(instructions = openInstructions()); ++turn)
            QCoreApplication::processEvents();
        return instructions;
    }
    // The boxes of the instructions' shell commands, in order, with their text and copy button.
    static QList<QFrame*> commandBoxes(const QWidget* instructions)
    {
        return instructions->findChildren<QFrame*>(QStringLiteral("commandBox"));
    }
    static QString commandOf(const QFrame* box)
    {
        // The text label is looked up by type alone, so this gives the command only as long as it
        // is the first label in its box.
        const auto* text = box->findChild<QLabel*>();
        return text ? text->text() : QString();
    }
    static QToolButton* copyButtonOf(const QFrame* box) { return box->findChild<QToolButton*>(); }

    // Presses Export and waits for the run as finish does.
    static QStringList runExport(ExportDialog& dialog)
    {
        dialog.exportButton()->click();
        return finish(&dialog);
    }

    test::ConsoleCapture console;
    test::FixtureSchool f = test::buildFixtureSchool();
    InMemoryPreferenceStore preferences;
    test::RecordingDesktopServices desktop;
    static inline const QString kFakeBase = QStringLiteral("/exports");
    // Shared with the dialog, so the test can still read the recorded calls after the dialog has
    // been destroyed.
    std::shared_ptr<FakeExporters> fake = std::make_shared<FakeExporters>();
};

TEST_F(ExportDialogTest, ANewDialogShowsHtmlStudentGroupsAndTheStoredFolder)
{
    preferences.setString(QStringLiteral("last_export_path"), QStringLiteral("/exports"));
    auto dialog = makeDialog();
    EXPECT_EQ(dialog->state().format, ExportFormat::html);
    EXPECT_TRUE(dialog->formatButton(ExportFormat::html)->isChecked());
    EXPECT_EQ(dialog->state().selectedTypes, std::vector<ExportType>{ExportType::studentGroups});
    EXPECT_TRUE(dialog->typeBox(ExportType::studentGroups)->isChecked());
    EXPECT_FALSE(dialog->typeBox(ExportType::professors)->isChecked());
    EXPECT_EQ(dialog->typeBox(ExportType::standBy), nullptr) << "stand-by duties are never offered";
    EXPECT_EQ(dialog->state().outputFolder, QStringLiteral("/exports"));
    EXPECT_EQ(dialog->outputFolderLabel()->text(), QStringLiteral("/exports"));
    EXPECT_TRUE(dialog->pdfBlock()->isHidden());
    // The dialog has not been shown, so isVisible would be false for all of its widgets.
    // isVisibleTo asks whether the field would appear once the dialog does.
    EXPECT_TRUE(dialog->folderNameField()->isVisibleTo(dialog.get()));
    EXPECT_FALSE(dialog->fileNameField()->isVisibleTo(dialog.get()));
    const QString preset = dialog->folderNameField()->text();
    // Only the beginning is compared, because the rest is the current date; its format is checked
    // separately with a fixed one.
    EXPECT_TRUE(preset.startsWith(QStringLiteral("Timetable_") + f.school->name() + QLatin1Char('_')))
        << preset.toStdString();
    EXPECT_EQ(dialog->fileNameField()->text(), preset + QStringLiteral(".xlsx"));
    EXPECT_FALSE(dialog->progressBar()->isVisibleTo(dialog.get()));
    EXPECT_TRUE(test::saveScreenshot(*dialog, QStringLiteral("export_dialog_default"), QSize(460, 700)));
}

TEST_F(ExportDialogTest, WithoutAStoredFolderNoFolderIsSelected)
{
    auto dialog = makeDialog();
    EXPECT_FALSE(dialog->state().outputFolder);
    EXPECT_EQ(dialog->outputFolderLabel()->text(), appStrings()->exportNoFolderSelected());
}

TEST_F(ExportDialogTest, ThePresetNameCarriesTheSchoolAndTheEightDigitDate)
{
    // Month and day are padded with zeros: 7 March 2026 becomes 20260307.
    EXPECT_EQ(ExportDialog::presetName(QStringLiteral("St Mary"), QDate(2026, 3, 7)),
        QStringLiteral("Timetable_St Mary_20260307"));
}

TEST_F(ExportDialogTest, BrowseStoresTheChosenFolderAndACancelledPickerChangesNothing)
{
    ScriptedFileDialogs files;
    // The file dialogs are global while the scripted ones live on this test's stack, so the
    // previous ones have to be put back before the test ends.
    FileDialogs* previous = FileDialogs::setCurrent(&files);
    // Answers are used in order: the first picker returns a folder and the second is cancelled.
    files.answers = {QStringLiteral("/chosen"), std::nullopt};
    auto dialog = makeDialog();
    browse(*dialog);
    EXPECT_EQ(dialog->state().outputFolder, QStringLiteral("/chosen"));
    EXPECT_EQ(preferences.getString(QStringLiteral("last_export_path")), QStringLiteral("/chosen"));
    browse(*dialog);
    EXPECT_EQ(dialog->state().outputFolder, QStringLiteral("/chosen"));
    // Shows that the second picker did open, so the unchanged folder is the result of cancelling
    // and not of a question that was never asked.
    EXPECT_EQ(files.questions,
        (QStringList{QStringLiteral("folder:") + appStrings()->exportSelectFolderTitle(),
            QStringLiteral("folder:") + appStrings()->exportSelectFolderTitle()}));
    FileDialogs::setCurrent(previous);
}

TEST_F(ExportDialogTest, AStoredFolderOfAnotherKindSuggestsNoneAndIsLogged)
{
    // An integer sits where the dialog reads text. This must count as having no folder, with a
    // warning, and must not stop the dialog from opening.
    preferences.setInt(QStringLiteral("last_export_path"), 7);
    auto dialog = makeDialog();
    EXPECT_FALSE(dialog->state().outputFolder);
    EXPECT_EQ(dialog->outputFolderLabel()->text(), appStrings()->exportNoFolderSelected());
    EXPECT_TRUE(console.contains(QStringLiteral("[ExportDialog] Warning: Last export folder unreadable:")))
        << console.lines().join(u'\n').toStdString();
}

// A settings file that cannot be written: every write fails as a full disk would.
class UnwritablePreferenceStore : public InMemoryPreferenceStore {
protected:
    // Throws without passing the value on to the base class, so the key stays absent, as the test
    // confirms with contains.
    void write(const QString& key, const QVariant&) override
    {
        throw FileSystemException(QStringLiteral("No space left on device"), key, 28);
    }
};

TEST_F(ExportDialogTest, AFolderThatCannotBeRememberedIsStillUsedAndTheFailureIsLogged)
{
    UnwritablePreferenceStore unwritable;
    ScriptedFileDialogs files;
    FileDialogs* previous = FileDialogs::setCurrent(&files);
    files.answers = {QStringLiteral("/chosen")};
    // Constructed directly, because makeDialog would pass the fixture's own preferences, which can
    // be written.
    ExportDialog dialog(*f.school, unwritable, desktop);
    browse(dialog);
    FileDialogs::setCurrent(previous);
    // Remembering the folder is a convenience for next time, so a failed write costs the stored
    // value but not the choice for this dialog.
    EXPECT_EQ(dialog.state().outputFolder, QStringLiteral("/chosen"));
    EXPECT_EQ(dialog.outputFolderLabel()->text(), QStringLiteral("/chosen"));
    EXPECT_FALSE(unwritable.contains(QStringLiteral("last_export_path")));
    EXPECT_TRUE(console.contains(
        QStringLiteral("[ExportDialog] Warning: Last export folder not stored: No space left on device")))
        << console.lines().join(u'\n').toStdString();
}

TEST_F(ExportDialogTest, TheChecksRunInOrderAndTheFirstFailureIsShown)
{
    const auto strings = appStrings();
    auto dialog = makeDialog();
    // Clears the only type ticked by default. Together with the missing base folder and the blank
    // folder name, three checks would now fail, and the message shows which of them runs first.
    dialog->typeBox(ExportType::studentGroups)->click();
    dialog->folderNameField()->setText(QStringLiteral("  "));
    EXPECT_EQ(runExport(*dialog), QStringList{strings->exportSelectAtLeastOneType()}) << "types before the folder";

    // With a type ticked again the next check in line comes forward, the one for the base folder.
    dialog->typeBox(ExportType::rooms)->click();
    EXPECT_EQ(dialog->validationMessage(), strings->exportSelectBaseFolder());
    preferences.setString(QStringLiteral("last_export_path"), QString());
    ScriptedFileDialogs files;
    FileDialogs* previous = FileDialogs::setCurrent(&files);
    files.answers = {QStringLiteral("/base")};
    browse(*dialog);
    FileDialogs::setCurrent(previous);

    EXPECT_EQ(dialog->validationMessage(), strings->exportEnterFolderName());
    dialog->selectFormat(ExportFormat::pdf);
    EXPECT_EQ(dialog->validationMessage(), std::nullopt) << "a blank folder name only matters for HTML";
    dialog->selectFormat(ExportFormat::excel);
    EXPECT_EQ(dialog->validationMessage(), std::nullopt);
    // Names are checked after trimming, so a single blank counts as empty, and the file name
    // matters only for the spreadsheet.
    dialog->fileNameField()->setText(QStringLiteral(" "));
    EXPECT_EQ(dialog->validationMessage(), strings->exportEnterFileName());
    EXPECT_FALSE(dialog->state().exporting());
}

TEST_F(ExportDialogTest, UnsafeNamesAreRefusedUnderTheirFieldAndNothingIsWritten)
{
    QTemporaryDir base;
    preferences.setString(QStringLiteral("last_export_path"), base.path());
    struct Case {
        ExportFormat format;
        QString name;
    };
    // Covers separators of both kinds, a parent folder on its own, a control character and a plain
    // subfolder, each with the format whose name field it applies to.
    const Case cases[] = {{ExportFormat::html, QStringLiteral("A/../x")}, {ExportFormat::html, QStringLiteral("..")},
        {ExportFormat::html, QStringLiteral("a\\b\tc")}, {ExportFormat::excel, QStringLiteral("../Plan")},
        {ExportFormat::excel, QStringLiteral("sub/Plan.xlsx")}};
    for (const Case& c : cases) {
        auto dialog = makeDialog();
        dialog->selectFormat(c.format);
        QLineEdit* field = c.format == ExportFormat::html ? dialog->folderNameField() : dialog->fileNameField();
        field->setText(c.name);
        // No message box opens for a bad name; the refusal appears at the field instead, which the
        // next check reads.
        EXPECT_EQ(runExport(*dialog), QStringList()) << c.name.toStdString();
        EXPECT_EQ(dialog->fieldError(field), appStrings()->exportUnsafeName()) << c.name.toStdString();
        EXPECT_FALSE(dialog->state().exporting());
    }
    // Hidden entries are included, so a working folder with a leading dot would be noticed too.
    EXPECT_TRUE(QDir(base.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

TEST_F(ExportDialogTest, TheWorkbookNameGetsItsExtensionOnlyWhenItLacksIt)
{
    // The ending is recognised in either case and kept as typed, after outer blanks are trimmed.
    // "Plan.xls" does not end in ".xlsx", so it gets the full extension added and becomes
    // "Plan.xls.xlsx".
    const std::pair<QString, QString> cases[] = {{QStringLiteral("Plan"), QStringLiteral("Plan.xlsx")},
        {QStringLiteral("Plan.XLSX"), QStringLiteral("Plan.XLSX")},
        {QStringLiteral(" Plan.xlsx "), QStringLiteral("Plan.xlsx")},
        {QStringLiteral("Plan.xls"), QStringLiteral("Plan.xls.xlsx")}};
    for (const auto& [given, written] : cases)
        EXPECT_EQ(ExportDialog::workbookFileName(given), written) << given.toStdString();
}

TEST_F(ExportDialogTest, ReportsPrintOnA0AndIndividualTimetablesOnA4BothLandscape)
{
    auto dialog = makeDialog();
    dialog->selectFormat(ExportFormat::pdf);
    EXPECT_FALSE(dialog->pdfBlock()->isHidden());
    EXPECT_EQ(dialog->state().pageSize, PageSize::a4);
    // Moves away from the default orientation first, so that landscape further down must come from
    // choosing the report and not from an untouched box.
    choose(dialog->orientationBox(), 1);
    choose(dialog->reportTypeBox(), 1);
    EXPECT_EQ(dialog->state().reportType, ReportType::schoolProfessorReport);
    EXPECT_EQ(dialog->state().pageSize, PageSize::a0);
    EXPECT_EQ(dialog->state().orientation, PageOrientation::landscape);
    // The box has to follow the state: A0 is its first entry, A4 belongs to individual timetables
    // and index 2 is Letter.
    EXPECT_EQ(dialog->pageSizeBox()->currentIndex(), 0);

    choose(dialog->pageSizeBox(), 2);
    EXPECT_EQ(dialog->state().pageSize, PageSize::letter);
    dialog->selectFormat(ExportFormat::html);
    dialog->selectFormat(ExportFormat::pdf);
    EXPECT_EQ(dialog->state().pageSize, PageSize::a0) << "choosing PDF applies the defaults again";
    // Picks Letter by hand once more, to see that a change of report type overrides it in this
    // direction as well.
    choose(dialog->pageSizeBox(), 2);
    choose(dialog->reportTypeBox(), 0);
    EXPECT_EQ(dialog->state().pageSize, PageSize::a4) << "a size chosen by hand is discarded";
    EXPECT_EQ(dialog->orientationBox()->currentIndex(), 0);
    EXPECT_TRUE(test::saveScreenshot(*dialog, QStringLiteral("export_dialog_pdf"), QSize(460, 700)));
}

TEST_F(ExportDialogTest, AWebRunInProgressDisablesTheOptionsAndItsCancelLeavesNothingBehind)
{
    QTemporaryDir base;
    preferences.setString(QStringLiteral("last_export_path"), base.path());
    auto dialog = makeDialog();
    dialog->exportButton()->click();
    // The event loop has not been turned since the click, so the run is caught at its very
    // beginning, with the starting text still showing.
    ASSERT_TRUE(dialog->state().exporting());
    EXPECT_FALSE(dialog->progressBar()->isHidden());
    EXPECT_EQ(dialog->statusLabel()->text(), appStrings()->exportStartingProgress());
    EXPECT_FALSE(dialog->exportButton()->isEnabled());
    EXPECT_FALSE(dialog->closeButton()->isEnabled());
    EXPECT_FALSE(dialog->browseButton()->isEnabled());
    EXPECT_FALSE(dialog->formatButton(ExportFormat::html)->isEnabled());
    EXPECT_FALSE(dialog->typeBox(ExportType::rooms)->isEnabled());
    EXPECT_FALSE(dialog->progressCancelButton()->isHidden());
    EXPECT_TRUE(test::saveScreenshot(*dialog, QStringLiteral("export_dialog_exporting"), QSize(460, 700)));

    dialog->progressCancelButton()->click();
    // Cancelling is a state of its own: the run still counts as exporting until it has noticed the
    // request, and the button disappears so that it cannot be pressed twice.
    EXPECT_TRUE(dialog->state().cancelling());
    EXPECT_TRUE(dialog->progressCancelButton()->isHidden());
    EXPECT_EQ(dialog->statusLabel()->text(), appStrings()->exportCancellingProgress());
    const QStringList messages = finish(dialog.get());
    EXPECT_EQ(messages, QStringList{appStrings()->exportCancelledBody()});
    // Checked only after finish has seen the run end, because files may still be removed between
    // the press on Cancel and that moment.
    EXPECT_TRUE(QDir(base.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    EXPECT_FALSE(dialog->state().exporting());
}

TEST_F(ExportDialogTest, APdfRunWritesOneFilePerItemIntoTheBaseFolder)
{
    QTemporaryDir base;
    preferences.setString(QStringLiteral("last_export_path"), base.path());
    auto dialog = makeDialog();
    dialog->selectFormat(ExportFormat::pdf);
    // Added to the student groups that are already ticked, so this run covers two types.
    dialog->typeBox(ExportType::professors)->click();
    const QStringList messages = runExport(*dialog);
    const QStringList pdfs = QDir(base.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    ASSERT_EQ(messages.size(), 1);
    // The expected text uses the number of files found on disk, so the message has to agree with
    // what was written; the next check pins that number to 5.
    EXPECT_EQ(messages.front(), appStrings()->exportPdfSuccessBody(pdfs.size(), base.path()));
    EXPECT_EQ(pdfs.size(), 5) << pdfs.join(u',').toStdString();
    EXPECT_EQ(dialog->result(), QDialog::Accepted) << "OK closes the export dialog too";
}

// A school report is read a row at a time and painted on a worker: while it is made, the event
// loop keeps turning (the window repaints and Cancel can be pressed) and the bar moves.
TEST_F(ExportDialogTest, TheEventLoopTurnsWhileAReportIsMade)
{
    QTemporaryDir base;
    preferences.setString(QStringLiteral("last_export_path"), base.path());
    auto dialog = makeDialog();
    dialog->selectFormat(ExportFormat::pdf);
    choose(dialog->reportTypeBox(), 1);
    ASSERT_EQ(dialog->state().reportType, ReportType::schoolProfessorReport);
    int turnsWhileExporting = 0;
    int furthest = 0;
    QTimer watch;
    // An interval of 0 makes the timer fire whenever the event loop has handled its other events,
    // so its calls serve as a measure of how often the loop turned.
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!dialog->state().exporting())
            return;
        ++turnsWhileExporting;
        // Keeps the highest value seen while exporting, since only the moments during the run
        // matter and the bar may change once it is over.
        furthest = std::max(furthest, dialog->progressBar()->value());
    });
    watch.start();
    const QStringList messages = runExport(*dialog);
    watch.stop();
    const QStringList pdfs = QDir(base.path()).entryList({QStringLiteral("*_Professor_Report.pdf")}, QDir::Files);
    ASSERT_EQ(pdfs.size(), 1) << messages.join(u'|').toStdString();
    EXPECT_EQ(messages, QStringList{appStrings()->exportPdfSuccessBody(1, base.path())});
    // A run that held the loop until it was finished would leave this counter at no more than a
    // turn or so.
    EXPECT_GT(turnsWhileExporting, 1);
    EXPECT_EQ(furthest, dialog->progressBar()->maximum()) << "the painted pages move the bar to its end";
}

TEST_F(ExportDialogTest, AWebRunWritesTheBundleFolder)
{
    QTemporaryDir base;
    preferences.setString(QStringLiteral("last_export_path"), base.path());
    auto dialog = makeDialog();
    // The blanks around the name must not reach the disk: the files are expected in "Bundle".
    dialog->folderNameField()->setText(QStringLiteral(" Bundle "));
    const QStringList messages = runExport(*dialog);
    EXPECT_EQ(messages, QStringList{appStrings()->exportSuccessItems(3)});
    EXPECT_TRUE(QFileInfo::exists(base.path() + QStringLiteral("/Bundle/index.html")));
    EXPECT_TRUE(QFileInfo::exists(base.path() + QStringLiteral("/Bundle/manifest.json")));
}

TEST_F(ExportDialogTest, AFolderThatIsNoBundleIsRefusedWithTheExportsMessage)
{
    QTemporaryDir base;
    preferences.setString(QStringLiteral("last_export_path"), base.path());
    // The target already exists and holds a file that no export wrote, so the run must refuse it
    // instead of replacing its contents.
    ASSERT_TRUE(QDir(base.path()).mkdir(QStringLiteral("Bundle")));
    const QString notes = base.path() + QStringLiteral("/Bundle/notes.txt");
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    auto dialog = makeDialog();
    dialog->folderNameField()->setText(QStringLiteral("Bundle"));
    const QStringList messages = runExport(*dialog);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.front(), appStrings()->exportFolderNotAnExport(base.path() + QStringLiteral("/Bundle")));
    // The listing proves two things at once: the user's file is still there and nothing was added
    // beside it.
    EXPECT_EQ(QDir(base.path() + QStringLiteral("/Bundle")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("notes.txt")});
    EXPECT_NE(dialog->result(), QDialog::Accepted) << "the user may choose another name";
}

TEST_F(ExportDialogTest, ASpreadsheetRunWritesTheWorkbookAndOffersItsFolder)
{
    QTemporaryDir base;
    preferences.setString(QStringLiteral("last_export_path"), base.path());
    auto dialog = makeDialog();
    dialog->selectFormat(ExportFormat::excel);
    dialog->fileNameField()->setText(QStringLiteral("Plan"));
    dialog->exportButton()->click();
    // finish would press OK on the message straight away, so the test waits by itself in order to
    // use the other button first.
    while (!test::openAlert() && dialog->state().exporting())
        QCoreApplication::processEvents();
    ASSERT_TRUE(test::answerAlert(appStrings()->exportOpenFolderButton()));
    ASSERT_EQ(desktop.openedUrls.size(), 1u);
    // The folder that holds the workbook is opened, not the workbook itself.
    EXPECT_EQ(desktop.openedUrls.front(), QUrl::fromLocalFile(base.path()));
    EXPECT_TRUE(test::openAlert()) << "opening the folder keeps the message";
    // One message is left to answer, the same one whose folder button was pressed.
    EXPECT_EQ(finish(dialog.get()).size(), 1);
    EXPECT_TRUE(QFileInfo(base.path() + QStringLiteral("/Plan.xlsx")).size() > 0);
}

TEST_F(ExportDialogTest, TheServerCommandsQuoteTheFolderForTheirShell)
{
    struct Case {
        QString folder;
        QString posix;
        // Empty when no command is offered for the folder.
        std::optional<QString> windows;
    };
    // Binding to the loopback address keeps the server reachable from this computer only.
    const QString serve = QStringLiteral(" && python3 -m http.server 8000 --bind 127.0.0.1");
    const QString serveWin = QStringLiteral(" && python -m http.server 8000 --bind 127.0.0.1");
    // In a POSIX shell single quotes keep $( ) and backticks literal; a single quote inside the
    // name closes the quoted part, is escaped and opens it again, so it's becomes 'it'\''s'. The
    // Windows command uses double quotes. These cannot hold another double quote, and the command
    // prompt expands percent signs even inside them, so both of those folders get no command. The
    // /d lets cd change the drive as well.
    const Case cases[] = {
        {QStringLiteral("/t/My Plan"), QStringLiteral("cd '/t/My Plan'") + serve,
            QStringLiteral("cd /d \"/t/My Plan\"") + serveWin},
        {QStringLiteral("/t/it's"), QStringLiteral("cd '/t/it'\\''s'") + serve,
            QStringLiteral("cd /d \"/t/it's\"") + serveWin},
        {QStringLiteral("/t/$(x)"), QStringLiteral("cd '/t/$(x)'") + serve,
            QStringLiteral("cd /d \"/t/$(x)\"") + serveWin},
        {QStringLiteral("/t/a`b"), QStringLiteral("cd '/t/a`b'") + serve,
            QStringLiteral("cd /d \"/t/a`b\"") + serveWin},
        {QStringLiteral("/t/a\"b"), QStringLiteral("cd '/t/a\"b'") + serve, std::nullopt},
        {QStringLiteral("/t/100%"), QStringLiteral("cd '/t/100%'") + serve, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExportDialog::posixServerCommand(c.folder), c.posix) << c.folder.toStdString();
        EXPECT_EQ(ExportDialog::windowsServerCommand(c.folder), c.windows) << c.folder.toStdString();
    }
}

TEST_F(ExportDialogTest, ACopiedCommandShowsCopiedForTwoSeconds)
{
    // Time moves only when the test advances it. The clock is declared before the dialog and
    // therefore outlives it and its timers.
    ManualClock clock;
    ScopedClock installed(clock);
    auto dialog = makeFakeDialog();
    AlertDialog* instructions = showInstructions(*dialog);
    ASSERT_NE(instructions, nullptr);
    const QList<QFrame*> boxes = commandBoxes(instructions);
    ASSERT_FALSE(boxes.isEmpty());
    QToolButton* copy = copyButtonOf(boxes.front());
    ASSERT_NE(copy, nullptr);
    const QString command = commandOf(boxes.front());
    EXPECT_EQ(copy->toolTip(), appStrings()->exportServerCopy());
    EXPECT_EQ(copy->text(), appStrings()->exportServerCopy());
    copy->click();
    EXPECT_EQ(desktop.clipboardTexts, QStringList{command});
    EXPECT_EQ(copy->toolTip(), appStrings()->exportServerCopied());
    // The first copy happens at 0 ms and the second at 1500 ms. At 3000 ms the first two seconds
    // would long be over, yet the label still says copied; at 3500 ms, two seconds after the
    // second copy, it changes back.
    clock.advance(std::chrono::milliseconds(1500));
    copy->click();
    clock.advance(std::chrono::milliseconds(1500));
    EXPECT_EQ(copy->toolTip(), appStrings()->exportServerCopied()) << "a second copy starts the two seconds again";
    clock.advance(std::chrono::milliseconds(500));
    EXPECT_EQ(copy->toolTip(), appStrings()->exportServerCopy());
    EXPECT_EQ(copy->text(), appStrings()->exportServerCopy());
    // The second copy must replace the first timer and not add another one, so none is left once
    // the label is back.
    EXPECT_EQ(clock.activeTimerCount(), 0);
    // The instructions lie over the success message and are closed first, which leaves finish with
    // just that message.
    test::buttonLabelled(instructions, appStrings()->close())->click();
    EXPECT_EQ(finish(dialog.get()).size(), 1) << "the success message";
}

TEST_F(ExportDialogTest, TheWebSuccessMessageLeadsToTheServerInstructions)
{
    QTemporaryDir base;
    preferences.setString(QStringLiteral("last_export_path"), base.path());
    auto dialog = makeDialog();
    dialog->folderNameField()->setText(QStringLiteral("Bundle"));
    dialog->exportButton()->click();
    // Waits for the message alone, as this run is expected to succeed and to end in one.
    while (!test::openAlert())
        QCoreApplication::processEvents();
    AlertDialog* success = test::openAlert();
    EXPECT_TRUE(test::saveScreenshot(*success, QStringLiteral("export_dialog_web_success"), QSize(520, 300)));
    ASSERT_TRUE(test::answerAlert(appStrings()->exportHowToViewButton()));
    // The instructions open over the success message, which stays open.
    AlertDialog* instructions = nullptr;
    for (int turn = 0; turn < 1000 && !(instructions = openInstructions()); ++turn)
        QCoreApplication::processEvents();
    ASSERT_NE(instructions, nullptr);
    const QList<QFrame*> boxes = commandBoxes(instructions);
    ASSERT_EQ(boxes.size(), 2);
    // The POSIX command comes first, with the bundle's own folder in it and not the base folder.
    EXPECT_EQ(commandOf(boxes.front()), ExportDialog::posixServerCommand(base.path() + QStringLiteral("/Bundle")));
    copyButtonOf(boxes.front())->click();
    EXPECT_EQ(desktop.clipboardTexts, QStringList{commandOf(boxes.front())});
    EXPECT_EQ(
        instructions->findChild<QLabel*>(QStringLiteral("address"))->text(), QStringLiteral("http://127.0.0.1:8000/"));
    EXPECT_TRUE(
        test::saveScreenshot(*instructions, QStringLiteral("export_dialog_server_instructions"), QSize(580, 520)));
    test::buttonLabelled(instructions, appStrings()->close())->click();
    // finish answers the message that was underneath all the time; its text shows that it is the
    // original one.
    EXPECT_EQ(finish(dialog.get()), QStringList{appStrings()->exportSuccessItems(3)})
        << "the success message stays open";
}

TEST_F(ExportDialogTest, ACombinedFileIsOneRunOnlyForIndividualTimetables)
{
    // Student groups lead because they are ticked from the start; rooms and professors follow in
    // the order in which they are clicked below.
    const std::vector<ExportType> ticked{ExportType::studentGroups, ExportType::rooms, ExportType::professors};
    const ReportType reports[] = {
        ReportType::individualTimetables, ReportType::schoolProfessorReport, ReportType::schoolStudentGroupReport};
    for (ReportType report : reports) {
        SCOPED_TRACE(toString(report).toStdString());
        // The fake is shared by the passes of this loop, so the calls of the previous report type
        // have to go before they are counted again.
        fake->calls.clear();
        auto dialog = makeFakeDialog();
        dialog->selectFormat(ExportFormat::pdf);
        tick(*dialog, {ExportType::rooms, ExportType::professors});
        // Uses the enum value as the index, which works only while the entries of the box keep the
        // order of ReportType.
        choose(dialog->reportTypeBox(), static_cast<int>(report));
        dialog->combineBox()->click();
        dialog->tableOfContentsBox()->click();
        const QStringList messages = runExport(*dialog);

        const PageSize paper = report == ReportType::individualTimetables ? PageSize::a4 : PageSize::a0;
        if (report == ReportType::individualTimetables) {
            ASSERT_EQ(fake->calls.size(), 1u);
            EXPECT_EQ(fake->calls[0].name, QStringLiteral("generateCombinedPDF"));
            EXPECT_EQ(fake->calls[0].types, ticked) << "in the order they were ticked";
            // The configuration has room for one type only, and a combined run puts the first
            // ticked one there; the full list travels beside it.
            EXPECT_EQ(fake->calls[0].pdf->exportType, ExportType::studentGroups);
            EXPECT_EQ(messages, QStringList{appStrings()->exportPdfSuccessBody(1, kFakeBase)});
        } else {
            ASSERT_EQ(fake->calls.size(), ticked.size());
            for (std::size_t run = 0; run < ticked.size(); ++run) {
                EXPECT_EQ(fake->calls[run].name, QStringLiteral("generatePDFs"));
                EXPECT_EQ(fake->calls[run].pdf->exportType, ticked[run]);
            }
            // Three runs with the fake's default of two files each make 6.
            EXPECT_EQ(messages, QStringList{appStrings()->exportPdfSuccessBody(6, kFakeBase)});
        }
        for (const FakeExporters::Call& call : fake->calls) {
            // The flag is set for the reports too, although they ran separately. The report type
            // decides which call is made, and the flag is passed along as the user left it.
            EXPECT_TRUE(call.pdf->combinePdfs) << "the option reaches the driver unchanged";
            EXPECT_TRUE(call.pdf->includeTableOfContents);
            EXPECT_EQ(call.pdf->reportType, report);
            EXPECT_EQ(call.pdf->pageSize, paper);
            EXPECT_EQ(call.pdf->orientation, PageOrientation::landscape);
            EXPECT_EQ(call.pdf->saveLocation, kFakeBase);
        }
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
    }
}

TEST_F(ExportDialogTest, APdfCancelAfterTwoOfFourTypesCountsTheFilesWrittenSoFar)
{
    // The third call blocks. In order of ticking the types are student groups, professors, rooms
    // and meetings, so that call is the one for the rooms.
    fake->blockAt = 2;
    auto dialog = makeFakeDialog();
    dialog->selectFormat(ExportFormat::pdf);
    tick(*dialog, {ExportType::professors, ExportType::rooms, ExportType::meetings});
    startBlocked(*dialog);
    EXPECT_EQ(dialog->statusLabel()->text(), QStringLiteral("Rooms: generating PDFs (1 of 2)..."));
    // The bar runs to 1000: two finished runs plus half of the third, out of four, is 2.5 / 4 =
    // 0.625.
    EXPECT_EQ(dialog->progressBar()->value(), 625) << "two of four runs done and half the third";
    EXPECT_FALSE(dialog->progressCancelButton()->isHidden());
    EXPECT_TRUE(test::saveScreenshot(*dialog, QStringLiteral("export_dialog_exporting_pdf"), QSize(460, 700)));

    dialog->progressCancelButton()->click();
    EXPECT_EQ(dialog->statusLabel()->text(), appStrings()->exportCancellingProgress());
    // Files that are already written stay and are counted: 2 + 2 + 1 = 5.
    EXPECT_EQ(finish(dialog.get()), QStringList{appStrings()->exportPdfCancelledBody(5, kFakeBase)})
        << "two files of each finished run and the one the third finished";
    ASSERT_EQ(fake->calls.size(), 3u) << "the meetings never start";
    EXPECT_EQ(fake->calls[2].pdf->exportType, ExportType::rooms);
    EXPECT_FALSE(dialog->state().exporting());
    EXPECT_EQ(dialog->result(), QDialog::Accepted) << "OK closes the export dialog too";
}

TEST_F(ExportDialogTest, AWebOrSpreadsheetCancelEndsInTheCancellationMessage)
{
    struct Case {
        ExportFormat format;
        QString call;
        QString status;
        int progress;
    };
    // Both runs stop at 0.4 of the work, which is 400 on the bar. The bundle brings a text of its
    // own for the status line, while the workbook reports only numbers and so leaves the starting
    // text in place.
    const Case cases[] = {
        {ExportFormat::html, QStringLiteral("exportBundle"), FakeExporters::kBundleProgress.message, 400},
        {ExportFormat::excel, QStringLiteral("exportWorkbook"), appStrings()->exportStartingProgress(), 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call.toStdString());
        // Has to accompany blockAt = 0: without it the second pass would record its call at index
        // 1 and would not block.
        fake->calls.clear();
        fake->blockAt = 0;
        auto dialog = makeFakeDialog();
        dialog->selectFormat(c.format);
        startBlocked(*dialog);
        EXPECT_EQ(dialog->statusLabel()->text(), c.status);
        EXPECT_EQ(dialog->progressBar()->value(), c.progress);

        dialog->progressCancelButton()->click();
        EXPECT_TRUE(dialog->progressCancelButton()->isHidden());
        EXPECT_EQ(dialog->statusLabel()->text(), appStrings()->exportCancellingProgress());
        EXPECT_EQ(finish(dialog.get()), QStringList{appStrings()->exportCancelledBody()});
        ASSERT_EQ(fake->calls.size(), 1u);
        EXPECT_EQ(fake->calls[0].name, c.call);
        EXPECT_FALSE(dialog->state().exporting());
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
    }
}

TEST_F(ExportDialogTest, ARunOutlivingItsDialogEndsWithoutTouchingIt)
{
    const ExportFormat formats[] = {ExportFormat::html, ExportFormat::pdf, ExportFormat::excel};
    for (ExportFormat format : formats) {
        SCOPED_TRACE(static_cast<int>(format));
        fake->calls.clear();
        fake->blockAt = 0;
        auto dialog = makeFakeDialog();
        dialog->selectFormat(format);
        // Gives the PDF format a second run that could start, so the count of calls at the end
        // means something.
        tick(*dialog, {ExportType::rooms});
        startBlocked(*dialog);
        // Destroys the dialog while its run is suspended inside the fake. From here on the run
        // must not touch the dialog when it resumes.
        dialog.reset();
        // There is no button left to press, so the cancel goes through the token that the fake
        // kept.
        fake->lastToken->cancel();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !fake->waiting; })) << "the blocked call sees the cancel";
        // Without a dialog to watch, finish simply turns the loop for its quiet turns, which gives
        // the resumed run time to do something wrong.
        EXPECT_EQ(finish(nullptr, std::nullopt).size(), 0) << "no message opens";
        EXPECT_EQ(fake->calls.size(), 1u) << "no further run starts";
    }
}

TEST_F(ExportDialogTest, AFailedRunShowsTheCataloguesSentenceAndKeepsTheDialogOpen)
{
    const QString folder = QStringLiteral("/exports");
    const QString file = QStringLiteral("/exports/Timetable.xlsx");
    const QString full = QStringLiteral("No space left on device");
    const std::exception_ptr fullDisk = std::make_exception_ptr(FileSystemException(full, file, ENOSPC));
    // The disk error is wrapped in a PDF error. The message is expected to name the folder and the
    // reason from the inner exception, not the outer text.
    const std::exception_ptr fullFolder = std::make_exception_ptr(
        PDFGenerationException::configuration(QStringLiteral("Cannot write to the save location /exports: ") + full,
            std::make_exception_ptr(FileSystemException(full, folder, ENOSPC))));
    const std::exception_ptr noGrid = std::make_exception_ptr(
        PDFGenerationException::data(QStringLiteral("TimeCollection is missing. A valid time grid is required.")));
    struct Case {
        ExportFormat format;
        std::exception_ptr failure;
        QString message;
    };
    const auto strings = appStrings();
    // The null row is a bundle that failed its checks without an exception, and the last row an
    // error of a type the dialog has no sentence for. Both end in the general message, whereas a
    // recognised error names the path and the reason.
    const Case cases[] = {
        {ExportFormat::html, fullDisk, strings->exportFileNotWritten(file, strings->fileReasonDiskFull())},
        {ExportFormat::html, nullptr, strings->exportUnexpectedFailure()},
        {ExportFormat::pdf, fullFolder, strings->exportFolderNotWritable(folder, strings->fileReasonDiskFull())},
        {ExportFormat::pdf, noGrid, strings->exportNoTimeGrid()},
        {ExportFormat::excel, fullDisk, strings->exportFileNotWritten(file, strings->fileReasonDiskFull())},
        {ExportFormat::excel, std::make_exception_ptr(std::runtime_error("bad_alloc in a worker")),
            strings->exportUnexpectedFailure()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // Replaces the failure of the previous row, since the same fake serves all of them.
        fake->failure = c.failure;
        auto dialog = makeFakeDialog();
        dialog->selectFormat(c.format);
        const QStringList shown = runExport(*dialog);
        EXPECT_EQ(shown, QStringList{c.message});
        // Words from class names and internal texts must not reach the user; they belong in the
        // log, which is checked after the loop.
        for (const char* technical : {"Exception", "ErrorCategory", "bad_alloc"})
            EXPECT_FALSE(shown.join(u' ').contains(QLatin1String(technical))) << technical;
        EXPECT_FALSE(dialog->state().exporting());
        EXPECT_TRUE(dialog->exportButton()->isEnabled()) << "the user may try again";
        EXPECT_NE(dialog->result(), QDialog::Accepted);
    }
    EXPECT_TRUE(console.contains(QStringLiteral("ErrorCategory.configuration"))) << "the whole error is logged";
    console.clear();
}

TEST_F(ExportDialogTest, TheOutcomeOpensOverADialogThatIsNoLongerExporting)
{
    const ExportFormat formats[] = {ExportFormat::html, ExportFormat::pdf, ExportFormat::excel};
    for (ExportFormat format : formats) {
        SCOPED_TRACE(static_cast<int>(format));
        auto dialog = makeFakeDialog();
        dialog->selectFormat(format);
        dialog->exportButton()->click();
        // Waits for the message without answering it, because the checks below concern the moment
        // at which it opens; finish would already have closed it.
        ASSERT_TRUE(QTest::qWaitFor([] { return test::openAlert() != nullptr; }));
        EXPECT_FALSE(dialog->state().exporting());
        EXPECT_TRUE(dialog->progressCancelButton()->isHidden()) << "nothing is left to cancel";
        EXPECT_FALSE(dialog->progressBar()->isVisibleTo(dialog.get()));
        EXPECT_EQ(finish(dialog.get()).size(), 1);
    }
}

}  // namespace
}  // namespace kt
