/*
 * Drives the import wizard from its questions to an open document window, mostly with fakes in
 * place of the parts around it. Scripted file dialogs answer the input and save questions, a fake
 * converter records what it was asked, and a fake workspace records the open, restore and window
 * calls that follow. The shared fixture state is set before Next is pressed, because the
 * converter's hook and failure are read while the attempt runs. Tests that need no step in
 * mid-attempt wait for it to end; the others hold the task and act while it is pending. A further
 * group uses the real converters and a real workspace to check files, locks and school names on
 * disk.
 */
#include "kt01/ui/import/import_wizard_dialog.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "kt01/environment/data_environment.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/hostile_inputs.h"
#include "kt01/import_export/xlsx/excel_template_parser.h"
#include "kt01/import_export/xlsx/xlsx_reader.h"
#include "kt01/import_export/xml_import.h"
#include "kt01/objects/school.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "kt01/ui/pickers/choice_dialogs.h"
#include "kt01/ui/root/gui_toolbar_workspace.h"
#include "kt01/ui/root/root_test_support.h"
#include "kt01/ui/support/app_language.h"
#include "kt01/ui/support/dialog_driver.h"
#include "kt01/ui/support/screenshot.h"
#include "kt01/ui/toolbar/fake_toolbar_workspace.h"
#include "kt01/ui/welcome/file_dialogs.h"
#include "kt01/workspace/document_lock.h"
#include "support/console_capture.h"
#include "support/file_bytes.h"

namespace kt {
namespace {

using test::waitForTask;

// The order matters: it is the expected order of the wizard's table, and tests pair these keys
// with labels by index and reach into the table by position, 0 for brevant and 4 for untis.
const QStringList kKeys = {"brevant", "penalara", "asc", "additio", "untis", "fet", "timetabler", "template"};

// What a fake converter was asked and answers; `during` runs while the wizard converts, after
// which the fake stops as a real converter's loop would once its token is cancelled.
struct FakeConversion {
    // One entry per conversion, as "input -> output". It is filled before anything else in the
    // fake happens, so an empty list proves that no converter was started.
    QStringList calls;
    QStringList warnings;
    // Null means the conversion succeeds; otherwise this exception is rethrown inside the
    // converter, as if the file had been bad.
    std::exception_ptr failure;
    // May be empty. It runs synchronously inside the converter, so a test can press buttons and
    // inspect the wizard in a state that is gone once confirm() has ended.
    std::function<void()> during;
};

// The parameters are taken by value because a coroutine keeps its own copies in its frame;
// references to the caller's arguments could dangle after a suspension. The shared pointer keeps
// the state alive for as long as the task exists.
QCoro::Task<ImportConversionResult> fakeConvert(
    std::shared_ptr<FakeConversion> state, QString input, QString output, CancellationToken cancellation)
{
    state->calls << input + QStringLiteral(" -> ") + output;
    if (state->during)
        state->during();
    // This has to follow the hook, since the hook is where a test cancels, and come before the
    // failure, so that a cancelled conversion ends as cancelled even when a failure is also set.
    cancellation.throwIfCancelled();
    if (state->failure)
        std::rethrow_exception(state->failure);
    // The output path is handed back although no file was written, so a workspace that really
    // reads the document cannot be used with a successful fake conversion.
    co_return ImportConversionResult{output, state->warnings, {}};
}

// The wizard's own table with every format converted by the fake.
std::vector<ImportFormat> fakeFormats(const std::shared_ptr<FakeConversion>& state)
{
    // Starting from the real table keeps the keys, labels and kinds of input under test; just the
    // converters are swapped.
    std::vector<ImportFormat> formats = importFormats();
    for (ImportFormat& format : formats) {
        // A plain lambda that forwards to the coroutine instead of being one: its capture is
        // copied into the coroutine's parameters, so the task does not depend on the lambda
        // staying alive.
        format.converter = [state](QString input, QString output, CancellationToken cancellation) {
            return fakeConvert(state, input, output, cancellation);
        };
    }
    return formats;
}

// Reads the written document for real, as the workspace does.
class LoadingWorkspace : public test::FakeToolbarWorkspace {
public:
    QCoro::Task<DataEnvironment*> openFile(QString path) override
    {
        // Just the file name is recorded, so that expectations do not depend on the temporary
        // folder's path.
        calls << QStringLiteral("open:") + QFileInfo(path).fileName();
        auto document = std::make_unique<DataEnvironment>(path, std::make_unique<School>());
        co_await document->loadFromFile();
        // The document joins the list after loading has finished; if loading throws, the list
        // stays as it was and the unfinished document is destroyed with the coroutine's frame.
        documents.push_back(std::move(document));
        co_return documents.back().get();
    }
};

QString fixture(const QString& name)
{
    // The macro must expand to a string literal, because it is joined to the next literal at
    // compile time.
    return QStringLiteral(KT_TEST_FIXTURES "/import/") + name;
}

// Collects the texts of the plain labels at any depth below the widget. Hidden labels are
// included, so finding a text here does not show that the user can see it.
QStringList labelTexts(const QWidget& widget)
{
    QStringList texts;
    for (const QLabel* label : widget.findChildren<QLabel*>()) {
        // findChildren also returns objects of classes derived from QLabel; comparing the
        // meta-object keeps exactly QLabel and drops derived classes that have a meta-object of
        // their own.
        if (!label->text().isEmpty() && label->metaObject() == &QLabel::staticMetaObject)
            texts << label->text();
    }
    return texts;
}

class ImportWizardTest : public ::testing::Test {
protected:
    LoadingWorkspace workspace;
    ScriptedFileDialogs files;
    // Declared after the scripted dialogs because its initialiser installs them, and members are
    // initialised in the order of declaration. It keeps the dialogs that were current before.
    FileDialogs* previous = FileDialogs::setCurrent(&files);
    // Shared with the converters of each fake wizard, so a test may set the hook, the warnings or
    // the failure after the wizard has been built.
    std::shared_ptr<FakeConversion> conversion = std::make_shared<FakeConversion>();
    test::ConsoleCapture console;
    QTemporaryDir dir;

    // The destructor's body runs before the members are destroyed, so the former dialogs are
    // current again before the scripted ones go away.
    ~ImportWizardTest() override { FileDialogs::setCurrent(previous); }

    std::unique_ptr<ImportWizardDialog> fakeWizard()
    {
        return std::make_unique<ImportWizardDialog>(workspace, fakeFormats(conversion));
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Presses Next and waits for the attempt to end.
    static void next(ImportWizardDialog& wizard) { waitForTask(wizard.confirm()); }
    // Every control a user could press while converting.
    static QList<QWidget*> controls(const ImportWizardDialog& wizard)
    {
        // Eleven widgets in all: the three buttons and one choice for each of the eight keys. They
        // are returned as plain widgets, so callers read a caption through the "text" property.
        QList<QWidget*> all{wizard.confirmButton(), wizard.cancelButton(), wizard.downloadButton()};
        for (const QString& key : kKeys)
            all << wizard.choice(key);
        return all;
    }
};

TEST_F(ImportWizardTest, ListsTheEightFormatsInTheirOrderWithTheirLabels)
{
    const std::vector<ImportFormat> formats = importFormats();
    QStringList keys, labels;
    for (const ImportFormat& format : formats) {
        keys << format.key;
        labels << format.label;
        // Comparing two conditions checks both directions: untis must ask for a folder, and every
        // other format must not.
        EXPECT_EQ(format.input == ImportFormat::Input::folder, format.key == "untis") << format.key.toStdString();
    }
    EXPECT_EQ(keys, kKeys);
    EXPECT_EQ(labels,
        QStringList({"Brevant (.hor)", "Peñalara GHC (.xml)", "aSc TimeTables (.xml)", "Additio (.csv)",
            "Untis (GPU folder)", "FET (.fet)", "TimeTabler (.csv)", "Spreadsheet template (.xlsx)"}));
    // Every format is offered.
    for (const ImportFormat& format : formats)
        EXPECT_TRUE(format.isAvailable()) << format.key.toStdString();
    // The words beside the program names are the user's language.
    {
        // The table is fetched again inside this block because the labels are built in the
        // language of the moment. The block ends before the wizard is made, so the texts checked
        // below are English again.
        test::ScopedAppLanguage german(QStringLiteral("de"));
        QStringList germanLabels;
        for (const ImportFormat& format : importFormats())
            germanLabels << format.label;
        EXPECT_EQ(germanLabels,
            QStringList({"Brevant (.hor)", "Peñalara GHC (.xml)", "aSc TimeTables (.xml)", "Additio (.csv)",
                "Untis (GPU-Ordner)", "FET (.fet)", "TimeTabler (.csv)", "Tabellenvorlage (.xlsx)"}));
    }
    // With the real converters, the first format is the first choice.
    EXPECT_EQ(ImportWizardDialog(workspace).selectedFormat(), "brevant");

    ImportWizardDialog wizard(workspace, fakeFormats(conversion));
    EXPECT_EQ(wizard.windowTitle(), "Import Data");
    EXPECT_EQ(wizard.selectedFormat(), "brevant");
    EXPECT_TRUE(wizard.choice("brevant")->isChecked());
    // The labels were collected before the switch to German, in the same order as the keys, so
    // index i names the same format in both lists.
    for (int i = 0; i < kKeys.size(); ++i)
        EXPECT_EQ(wizard.choice(kKeys[i])->text(), labels[i]);
    EXPECT_FALSE(wizard.isConverting());
    // The wizard is not shown in this test, so isVisible() would be false for every child.
    // isHidden() tells whether the widget itself was hidden, which is what is being checked.
    EXPECT_TRUE(wizard.convertingIndicator()->isHidden());
    // The hint and the download button belong to the template choice only.
    EXPECT_TRUE(wizard.downloadButton()->parentWidget()->isHidden());
    wizard.choice("template")->click();
    EXPECT_EQ(wizard.selectedFormat(), "template");
    EXPECT_FALSE(wizard.downloadButton()->parentWidget()->isHidden());
    EXPECT_EQ(wizard.downloadButton()->text(), "Download template");
    EXPECT_TRUE(labelTexts(wizard).contains("Download the template, fill it in, then import it"));
    EXPECT_TRUE(test::saveScreenshot(wizard, QStringLiteral("import_wizard_template"), wizard.sizeHint()));
}

TEST_F(ImportWizardTest, AFormatWithoutConverterIsShownButCannotBeChosen)
{
    std::vector<ImportFormat> formats = fakeFormats(conversion);
    // An empty converter is what makes a format unavailable; its entry stays in the table and so
    // still gets its button.
    formats[0].converter = {};  // brevant
    formats[4].converter = {};  // untis
    ImportWizardDialog wizard(workspace, formats);
    EXPECT_FALSE(wizard.choice("brevant")->isEnabled());
    EXPECT_EQ(wizard.choice("brevant")->toolTip(), "Brevant (.hor) (not available yet)");
    // The initial choice falls to the first format that can be chosen.
    EXPECT_EQ(wizard.selectedFormat(), "penalara");
    // Choosing an unavailable format by key is ignored rather than reported, so the earlier choice
    // stands. Tests that need a certain format can therefore not take selectFormat() as proof that
    // it was chosen.
    wizard.selectFormat("untis");
    EXPECT_EQ(wizard.selectedFormat(), "penalara");
    EXPECT_TRUE(wizard.confirmButton()->isEnabled());
}

// Cancelling either question ends the attempt without a message; converting never starts.
TEST_F(ImportWizardTest, CancellingEitherPickerIsSilent)
{
    // Each script is a queue of answers: the first question dismissed, then the input chosen but
    // the save question dismissed, then an empty path, which has to count as a dismissal too.
    const std::vector<std::deque<std::optional<QString>>> scripts = {
        {std::nullopt},
        {QStringLiteral("/data/school.fet"), std::nullopt},
        {QString()},
    };
    for (const auto& script : scripts) {
        auto wizard = fakeWizard();
        wizard->selectFormat("fet");
        bool sawConverting = false;
        // The hook refers to a local of this round, so it is set anew in each round before Next is
        // pressed.
        conversion->during = [&] { sawConverting = true; };
        files.answers = script;
        next(*wizard);
        EXPECT_FALSE(sawConverting);
        EXPECT_TRUE(conversion->calls.isEmpty());
        EXPECT_TRUE(workspace.messageTexts().isEmpty());
        EXPECT_FALSE(wizard->isClosed());
        EXPECT_FALSE(wizard->isConverting());
        EXPECT_EQ(wizard->selectedFormat(), "fet");
    }
}

TEST_F(ImportWizardTest, ProposesTheDocumentBesideTheFileOrInsideTheUntisFolder)
{
    struct Case {
        const char* key;
        QString input;
        QString firstQuestion;
        QString proposal;
    };
    // The last suffix alone is replaced, so school.v2.fet becomes school.v2.ktt. A folder keeps
    // its whole name and the document goes inside it: /exports/GPU 2024 gives /exports/GPU
    // 2024/GPU 2024.ktt.
    const std::vector<Case> cases = {
        {"untis", "/exports/GPU 2024", "folder:Select Untis GPU export folder", "/exports/GPU 2024/GPU 2024.ktt"},
        {"fet", "/data/school.v2.fet", "file:Select FET .fet File", "/data/school.v2.ktt"},
        {"template", "/data/plan.xlsx", "file:Select your filled-in template (.xlsx)", "/data/plan.ktt"},
        {"brevant", "/data/x.hor", "file:Select Brevant .hor File", "/data/x.ktt"},
    };
    for (const Case& c : cases) {
        auto wizard = fakeWizard();
        wizard->selectFormat(QString::fromLatin1(c.key));
        // The dialogs belong to the fixture and gather questions across wizards; without clearing,
        // the second case would also see the first one's.
        files.questions.clear();
        // Dismissing the save question ends the attempt once the proposal has been recorded, so
        // these invented paths are not opened or converted.
        files.answers = {c.input, std::nullopt};
        next(*wizard);
        EXPECT_EQ(files.questions,
            QStringList({c.firstQuestion, QStringLiteral("save:Save Imported Timetable As|%1|ktt").arg(c.proposal)}))
            << c.key;
    }
}

TEST_F(ImportWizardTest, AnImportIntoAnOpenDocumentsFileWritesNothing)
{
    // The real converters are used here so that an attempt that got past the check would really
    // write to the output and change the bytes compared below.
    ImportWizardDialog wizard(workspace);
    wizard.selectFormat("fet");
    const QString output = path("open.ktt");
    {
        QFile existing(output);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("the open document");
    }
    // Registers the path as an open document, which is what the wizard's check has to find.
    workspace.addDocument(output);
    files.answers = {fixture("fet/minimal.fet"), output};
    next(wizard);
    EXPECT_EQ(workspace.messageTexts(), QStringList({"info: Imported file is already open"}));
    EXPECT_EQ(test::fileBytes(output), QByteArray("the open document"));
    EXPECT_EQ(workspace.documents.size(), 1u);
    EXPECT_FALSE(wizard.isClosed());
    EXPECT_FALSE(wizard.isConverting());
    EXPECT_TRUE(console.contains("ImportWizardDialog: File is already open"));
}

// Steps in order: convert, open, rename, restore question, window, success, then each warning.
TEST_F(ImportWizardTest, OpensTheNewDocumentAndShowsEachWarningOnce)
{
    // The converters keep the first text of each warning code.
    struct WarningImporter : ImporterBase {
        using ImporterBase::_warnOnce;
    } importer;
    // Two codes in three calls: the second "room" text is dropped, which leaves Room R1 and No
    // time grid, in the order in which the codes were first seen.
    importer._warnOnce(QStringLiteral("room"), QStringLiteral("Room R1 is unknown"));
    importer._warnOnce(QStringLiteral("time"), QStringLiteral("No time grid"));
    importer._warnOnce(QStringLiteral("room"), QStringLiteral("Room R2 is unknown"));
    conversion->warnings = importer.warnings();
    // The fake converter writes nothing: the workspace opens a document without reading it.
    test::FakeToolbarWorkspace plain;
    ImportWizardDialog wizard(plain, fakeFormats(conversion));
    wizard.selectFormat("fet");
    files.answers = {QStringLiteral("/data/school.fet"), QStringLiteral("/out/new.ktt")};
    next(wizard);
    EXPECT_EQ(conversion->calls, QStringList({"/data/school.fet -> /out/new.ktt"}));
    EXPECT_EQ(plain.calls, QStringList({"open:new.ktt", "promptForRestore", "window:maximised"}));
    // The success message comes first and the warnings follow as separate messages, in the
    // converter's order.
    EXPECT_EQ(plain.messageTexts(),
        QStringList({"success: Imported: new.ktt", "info: Room R1 is unknown", "info: No time grid"}));
    for (const UserMessage& message : plain.messages.messages()) {
        if (message.type() == MessageType::info) {
            EXPECT_EQ(message.autoDismissAfter(), std::chrono::seconds(5));
        }
    }
    EXPECT_TRUE(wizard.isClosed());
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_FALSE(wizard.isConverting());
    for (const char* line : {"ImportWizardDialog: Starting conversion of /data/school.fet",
             "ImportWizardDialog: Conversion successful, output: /out/new.ktt",
             "ImportWizardDialog: Opening new data environment", "ImportWizardDialog: Environment opened",
             "ImportWizardDialog: Creating Document Window (autoMaximize=true)",
             "ImportWizardDialog: Document Window created"})
        EXPECT_TRUE(console.contains(QString::fromUtf8(line))) << line;
}

TEST_F(ImportWizardTest, TheNewWindowIsMaximisedOnlyWhenNoWindowExists)
{
    test::FakeToolbarWorkspace plain;
    plain.addWindow(plain.addDocument(QStringLiteral("/docs/other.ktt")));
    // Drops whatever the set-up itself recorded, so that the comparison below sees the import's
    // calls alone.
    plain.calls.clear();
    ImportWizardDialog wizard(plain, fakeFormats(conversion));
    // No format is selected, so the initial choice, brevant, is the one converted; that is why the
    // input is a .hor file.
    files.answers = {QStringLiteral("/data/a.hor"), QStringLiteral("/out/a.ktt")};
    next(wizard);
    EXPECT_EQ(plain.calls, QStringList({"open:a.ktt", "promptForRestore", "window"}));
    EXPECT_TRUE(console.contains("ImportWizardDialog: Creating Document Window (autoMaximize=false)"));
}

TEST_F(ImportWizardTest, WhileConvertingOnlyCancelIsEnabledAndTheWizardStaysOpen)
{
    auto wizard = fakeWizard();
    // The window must be on show, because isVisible() is true for the indicator only when its
    // window is visible too.
    wizard->show();
    wizard->selectFormat("template");
    QStringList enabledWhileConverting;
    bool indicatorShown = false;
    // The checks sit in the hook because the converting state exists just while the converter
    // runs; what is needed afterwards is copied into the two locals.
    conversion->during = [&] {
        for (QWidget* control : controls(*wizard)) {
            if (control->isEnabled())
                enabledWhileConverting << control->property("text").toString();
        }
        indicatorShown = wizard->isConverting() && wizard->convertingIndicator()->isVisible();
        EXPECT_TRUE(labelTexts(*wizard).contains("Converting file..."));
        EXPECT_TRUE(test::saveScreenshot(*wizard, QStringLiteral("import_wizard_converting"), wizard->sizeHint()));
        EXPECT_TRUE(wizard->isVisible());
        // The choice is locked during a conversion even against a call from code, not merely
        // through the disabled buttons.
        wizard->selectFormat("fet");
        EXPECT_EQ(wizard->selectedFormat(), "template");
    };
    // A failing conversion returns to an open wizard, whereas a successful one would close it and
    // spoil the last check.
    conversion->failure = std::make_exception_ptr(FormatException(QStringLiteral("Not a valid .xlsx (ZIP) file")));
    files.answers = {QStringLiteral("/data/plan.xlsx"), QStringLiteral("/out/plan.ktt")};
    next(*wizard);
    EXPECT_TRUE(indicatorShown);
    EXPECT_EQ(enabledWhileConverting, QStringList({"Cancel"}));
    EXPECT_FALSE(wizard->isClosed());
}

// Cancel, or any other way of rejecting, stops the conversion and closes the wizard, which then
// reports nothing and opens nothing.
TEST_F(ImportWizardTest, CancelWhileConvertingStopsTheConversionAndClosesTheWizard)
{
    // Two ways to reject: a click on Cancel first, then the Escape key. Both must end in the same
    // state.
    for (const bool escape : {false, true}) {
        auto wizard = fakeWizard();
        wizard->show();
        wizard->selectFormat("fet");
        conversion->during = [&] {
            EXPECT_TRUE(wizard->cancelButton()->isEnabled());
            if (escape)
                QTest::keyClick(wizard.get(), Qt::Key_Escape);
            else
                QTest::mouseClick(wizard->cancelButton(), Qt::LeftButton);
            // The wizard closes at once, while the converter is still on the stack. The fake's
            // cancellation check then throws when the hook returns, and that ends the attempt.
            EXPECT_TRUE(wizard->isClosed());
        };
        files.answers = {QStringLiteral("/data/school.fet"), QStringLiteral("/out/school.ktt")};
        next(*wizard);
        EXPECT_TRUE(wizard->isClosed()) << escape;
        EXPECT_EQ(wizard->result(), QDialog::Rejected);
        EXPECT_FALSE(wizard->isConverting());
        EXPECT_TRUE(workspace.calls.isEmpty()) << workspace.calls.join(", ").toStdString();
        EXPECT_TRUE(workspace.messageTexts().isEmpty()) << workspace.messageTexts().join(", ").toStdString();
        EXPECT_TRUE(console.contains("ImportWizardDialog: Conversion cancelled"));
        // Cancelling travels as an exception too, so this makes sure it was not handled as an
        // ordinary failure.
        EXPECT_FALSE(console.contains("ImportWizardDialog: Error caught!"));
    }
    // Once the document is written and opening, there is nothing left to cancel.
    struct OpeningWorkspace : test::FakeToolbarWorkspace {
        std::function<void()> onOpen;
        QCoro::Task<DataEnvironment*> openFile(QString path) override
        {
            // This override is no coroutine itself: the hook runs at the moment of the call,
            // before the base class records or opens anything.
            onOpen();
            return FakeToolbarWorkspace::openFile(path);
        }
    } plain;
    ImportWizardDialog opening(plain, fakeFormats(conversion));
    // The old hook refers to the last round's wizard, which no longer exists, so it must be
    // cleared before another conversion runs.
    conversion->during = {};
    bool cancelOffered = true;
    plain.onOpen = [&] {
        cancelOffered = opening.cancelButton()->isEnabled();
        // A rejection at this stage must have no effect: the import goes on to its window and the
        // result is still Accepted.
        opening.reject();
    };
    files.answers = {QStringLiteral("/data/a.hor"), QStringLiteral("/out/a.ktt")};
    next(opening);
    EXPECT_FALSE(cancelOffered);
    EXPECT_EQ(plain.calls, QStringList({"open:a.ktt", "promptForRestore", "window:maximised"}));
    EXPECT_EQ(opening.result(), QDialog::Accepted);
}

// A real conversion of a large file, cancelled through the wizard's button while its worker
// runs: it ends without a document or a lock left beside where the document would go.
TEST_F(ImportWizardTest, CancelStopsARealConversionAndLeavesNoFile)
{
    const QString input = path("large.xml");
    // A large input keeps the worker busy, so that the conversion is still running when Cancel is
    // pressed.
    test::writeFileBytes(input, test::hostile::ascClassIdsOfOneLesson(100'000));
    const QString output = path("large.ktt");
    ImportWizardDialog wizard(workspace);
    wizard.show();
    wizard.selectFormat("asc");
    files.answers = {input, output};
    // The task is kept rather than awaited through next(), which would return after the conversion
    // had ended, too late to cancel it.
    QCoro::Task<> pressing = wizard.confirm();
    // Waiting this way keeps the event loop running, which the wizard needs to move on to its
    // converting state.
    ASSERT_TRUE(QTest::qWaitFor([&] { return wizard.isConverting(); }));
    ASSERT_TRUE(wizard.cancelButton()->isEnabled());
    QTest::mouseClick(wizard.cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(wizard.isClosed());
    // Closing the wizard does not mean the worker has stopped. The files are checked after the
    // task has ended, when nothing can still be written.
    waitForTask(std::move(pressing));
    EXPECT_FALSE(wizard.isConverting());
    EXPECT_FALSE(QFileInfo::exists(output));
    EXPECT_FALSE(QFileInfo::exists(DocumentLock::lockPathFor(output)));
    EXPECT_TRUE(workspace.calls.isEmpty());
    EXPECT_TRUE(workspace.messageTexts().isEmpty()) << workspace.messageTexts().join(", ").toStdString();
}

// A failure shows the error's own message and leaves the wizard as it was, ready to try again.
TEST_F(ImportWizardTest, AFailedConversionLeavesTheWizardEnabledWithTheSameChoice)
{
    const QString missing = path("missing.fet");
    const QString output = path("missing.ktt");
    ImportWizardDialog wizard(workspace);
    wizard.selectFormat("fet");
    // The input is a path in the temporary folder that was not created, so the real converter
    // fails on it.
    files.answers = {missing, output};
    next(wizard);
    EXPECT_EQ(workspace.messageTexts(), QStringList({"error: Import failed | File not found: " + missing}));
    EXPECT_FALSE(QFileInfo::exists(output));
    EXPECT_TRUE(console.contains("ImportWizardDialog: Error caught! File not found: " + missing));
    EXPECT_FALSE(wizard.isClosed());
    EXPECT_FALSE(wizard.isConverting());
    EXPECT_EQ(wizard.selectedFormat(), "fet");
    EXPECT_TRUE(wizard.choice("fet")->isChecked());
    for (QWidget* control : controls(wizard)) {
        const bool available = control != wizard.choice("brevant") && control != wizard.choice("additio")
            && control != wizard.choice("untis") && control != wizard.choice("timetabler");
        if (available) {
            EXPECT_TRUE(control->isEnabled()) << control->property("text").toString().toStdString();
        }
    }
    EXPECT_TRUE(workspace.calls.isEmpty());
}

TEST_F(ImportWizardTest, ATemplateWithUndefinedNamesShowsOnlyTheNonEmptyLists)
{
    auto wizard = fakeWizard();
    wizard->selectFormat("template");
    // The three lists are given in order with the middle one empty, so the dialog must show two
    // bullets, one for teachers and one for courses, and no line for the empty list.
    conversion->failure = std::make_exception_ptr(ExcelTemplateValidationException(
        ExcelTemplateValidation{{QStringLiteral("Ann"), QStringLiteral("Bob")}, {}, {QStringLiteral("Maths")}}));
    files.answers = {QStringLiteral("/data/plan.xlsx"), QStringLiteral("/out/plan.ktt")};
    // The attempt cannot finish until the dialog is answered, so the task is held here and awaited
    // after Close has been pressed.
    QCoro::Task<> pressing = wizard->confirm();
    AlertDialog* shown = test::openAlert();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->windowTitle(), "Import cancelled — fix these errors");
    EXPECT_EQ(labelTexts(*shown),
        QStringList({"Import cancelled — fix these errors",
            "The lessons reference items that are not defined. Fix the spreadsheet and import again:",
            "•  Teachers used in lessons but not defined in the Teachers list: Ann, Bob",
            "•  Courses used in lessons but not defined in the Courses list: Maths"}));
    // The wizard waits for the dialog.
    EXPECT_TRUE(wizard->isConverting());
    EXPECT_TRUE(test::saveScreenshot(*shown, QStringLiteral("import_validation_two_lists"), shown->sizeHint()));
    ASSERT_TRUE(test::answerAlert(QStringLiteral("Close")));
    waitForTask(std::move(pressing));
    EXPECT_TRUE(console.contains("ImportWizardDialog: template validation failed"));
    // The dialog takes the place of the usual error message; showing both would tell the user the
    // same thing twice.
    EXPECT_TRUE(workspace.messageTexts().isEmpty());
    EXPECT_FALSE(wizard->isConverting());
    EXPECT_FALSE(wizard->isClosed());
}

TEST_F(ImportWizardTest, AnyFormatsListedFaultsShowInTheFaultsDialog)
{
    auto wizard = fakeWizard();
    wizard->selectFormat("fet");
    // The first argument is the name used in the log line, here "roster validation failed"; the
    // second introduces the list and the third holds its lines.
    conversion->failure = std::make_exception_ptr(ImportFaultsException(QStringLiteral("roster"),
        QStringLiteral("Mend the file and import again:"), {QStringLiteral("Row 3 names no class")}));
    files.answers = {QStringLiteral("/data/plan.fet"), QStringLiteral("/out/plan.ktt")};
    QCoro::Task<> pressing = wizard->confirm();
    AlertDialog* shown = test::openAlert();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(labelTexts(*shown),
        QStringList(
            {"Import cancelled — fix these errors", "Mend the file and import again:", "•  Row 3 names no class"}));
    ASSERT_TRUE(test::answerAlert(QStringLiteral("Close")));
    waitForTask(std::move(pressing));
    EXPECT_TRUE(console.contains("ImportWizardDialog: roster validation failed"));
    EXPECT_TRUE(workspace.messageTexts().isEmpty());
    EXPECT_FALSE(wizard->isConverting());
    EXPECT_FALSE(wizard->isClosed());
}

// Writing the template runs on a worker; a busy machine may take a while.
constexpr int kDownloadTimeoutMs = 60'000;

TEST_F(ImportWizardTest, TheDownloadedTemplateIsAWorkbookTheImporterReads)
{
    ImportWizardDialog wizard(workspace);
    const QString target = path("template.xlsx");
    files.answers = {target};
    wizard.downloadButton()->click();
    // A click gives the test no task to wait for, so the arrival of a message marks the end of the
    // download.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !workspace.messageTexts().isEmpty(); }, kDownloadTimeoutMs));
    EXPECT_EQ(files.questions, QStringList({"save:Save template as|kestrune-import-template.xlsx|xlsx"}));
    EXPECT_EQ(workspace.messageTexts(), QStringList({"success: Template saved — fill it in, then import it"}));
    // The saved file is read back with the importer's own reader, parser and validator, so a
    // template that the import would refuse fails here.
    const XlsxGrids grids = XlsxReader::read(test::fileBytes(target));
    EXPECT_TRUE(ExcelTemplateParser::looksLikeTemplate(grids));
    EXPECT_TRUE(ExcelTemplateValidator::validate(ExcelTemplateParser::parse(grids)).isValid());
    EXPECT_FALSE(wizard.isClosed());

    // Cancelled: nothing; unwritable: the error's message.
    workspace.messages.disposePanel();
    // A workspace of its own starts with no messages, so the success above cannot be mistaken for
    // a result of these two attempts.
    test::FakeToolbarWorkspace other;
    ImportWizardDialog again(other);
    // One answer for each of the two clicks below: the first is dismissed, the second names a
    // folder that does not exist.
    files.answers = {std::nullopt, path("no/such/folder/t.xlsx")};
    again.downloadButton()->click();
    // The questions still include the first download's, so two means that this click has asked and
    // been dismissed.
    EXPECT_EQ(files.questions.size(), 2);
    EXPECT_TRUE(other.messageTexts().isEmpty());
    again.downloadButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !other.messageTexts().isEmpty(); }, kDownloadTimeoutMs));
    ASSERT_EQ(other.messageTexts().size(), 1);
    // Just the start is compared, because the rest is the text of the underlying error.
    EXPECT_TRUE(other.messageTexts().front().startsWith("error: Import failed | "))
        << other.messageTexts().front().toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("no/such/folder/t.xlsx")));
}

// The real converters, one small file each, through the wizard into a window of their own.
TEST_F(ImportWizardTest, EachBuiltConverterImportsItsFixtureIntoANewWindow)
{
    struct Case {
        const char* key;
        const char* file;
        const char* school;
    };
    // The expected school names show that the content was really read: minimal.fet gives Riverside
    // School, not its file name. For others, such as asc/golden.xml, the name equals the file's
    // base name.
    const std::vector<Case> cases = {
        {"brevant", "brevant/school.hor", "Escuela San Jos\u00E9 & Mar\u00EDa"},
        {"fet", "fet/minimal.fet", "Riverside School"},
        {"asc", "asc/golden.xml", "golden"},
        {"template", "xlsx_template/filled.xlsx", "filled"},
        {"additio", "additio/quoted.csv", "3B - History"},
        {"timetabler", "timetabler/grid.csv", "grid"},
        {"untis", "untis/school", "school"},
        {"penalara", "ghc/golden.xml", "IES Sierra & Mar"},
    };
    for (const Case& c : cases) {
        // Each case gets its own workspace, so one document and one window can be expected and the
        // first message is this import's.
        LoadingWorkspace fresh;
        ImportWizardDialog wizard(fresh);
        wizard.selectFormat(QString::fromLatin1(c.key));
        // An unavailable key would be ignored without notice, and the fixture would then go to the
        // wrong converter; stopping here names the real cause.
        ASSERT_EQ(wizard.selectedFormat(), c.key);
        const QString output = path(QString::fromLatin1(c.key) + QStringLiteral(".ktt"));
        files.answers = {fixture(QString::fromLatin1(c.file)), output};
        next(wizard);
        ASSERT_EQ(fresh.documents.size(), 1u) << c.key << " " << fresh.messageTexts().join("; ").toStdString();
        EXPECT_EQ(fresh.documents.front()->school().name(), QString::fromUtf8(c.school)) << c.key;
        EXPECT_EQ(fresh.windows.size(), 1u) << c.key;
        // Only the first message is compared, since warnings may follow it. value(0) gives an
        // empty string when there are no messages, so the check fails instead of reading past the
        // end.
        EXPECT_EQ(fresh.messageTexts().value(0), "success: Imported: " + QFileInfo(output).fileName()) << c.key;
        EXPECT_TRUE(wizard.isClosed()) << c.key;
    }
}

// With the application's workspace: its own check finds the open document under another spelling
// of its path, and a fresh import opens as the first, maximised window.
TEST(ImportWizardInTheApplicationTest, TheOpenCheckIsTheWorkspacesAndTheImportOpensForReal)
{
    test::StartedWorkspace w;
    GuiToolbarWorkspace toolbar(w.workspace, w.prompts, w.store);
    ScriptedFileDialogs files;
    // This test does not use the fixture above, so it installs the scripted dialogs itself and
    // puts the former ones back at its end.
    FileDialogs* previous = FileDialogs::setCurrent(&files);
    const QString open = w.writeDocument(QStringLiteral("school.ktt"));
    const QByteArray before = test::fileBytes(open);
    waitForTask(w.workspace.openFile(open));
    // Opening the document may leave messages of its own; counting them here lets the check below
    // look at later ones alone.
    const qsizetype earlier = w.messageTitles().size();

    ImportWizardDialog wizard(toolbar);
    wizard.selectFormat(QStringLiteral("fet"));
    // The path differs from the open one in two ways, an extra "/./" and the upper-case suffix, so
    // a plain comparison of strings would miss the match.
    const QString otherSpelling = w.dir.path() + QStringLiteral("/./school.KTT");
    files.answers = {fixture(QStringLiteral("fet/minimal.fet")), otherSpelling};
    waitForTask(wizard.confirm());
    EXPECT_EQ(w.messageTitles().mid(earlier), QStringList({"Imported file is already open"}));
    EXPECT_EQ(test::fileBytes(open), before);
    // On a case-sensitive file system, an import that was not stopped would have left a second
    // file under this name.
    EXPECT_FALSE(QFileInfo::exists(w.dir.filePath(QStringLiteral("school.KTT"))));
    EXPECT_FALSE(wizard.isClosed());

    const QString fresh = w.dir.filePath(QStringLiteral("riverside.ktt"));
    // The same wizard is used again, with fet still chosen: a refused attempt must leave it ready
    // for another output path.
    files.answers = {fixture(QStringLiteral("fet/minimal.fet")), fresh};
    waitForTask(wizard.confirm());
    EXPECT_TRUE(wizard.isClosed());
    DataEnvironment* imported = w.workspace.getEnvironmentByFilePath(fresh);
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(imported->school().name(), QStringLiteral("Riverside School"));
    // The document opened at the start was given no window, so the import's window is the first
    // and the sole one.
    ASSERT_EQ(w.workspace.documentWindows().size(), 1u);
    EXPECT_EQ(&w.workspace.documentWindows().front()->dataEnvironment(), imported);
    EXPECT_TRUE(w.messageTitles().contains(QStringLiteral("Imported: riverside.ktt")));
    FileDialogs::setCurrent(previous);
}

}  // namespace
}  // namespace kt
