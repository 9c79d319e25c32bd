/*
 * Runs an import from the choice of a format to the opened document. Next leads through save() to
 * _handleNext(), which asks for the input and output paths, runs the chosen format's converter and
 * passes the result to openImported(). The state shared on the way is the selected key, the
 * converting flag and the cancellation token; refresh() derives what is enabled, checked and
 * visible from them, so a change to one has to be followed by a refresh. The wizard can be
 * destroyed during an await, so the coroutines hold a QPointer to it and test that before touching
 * a member again.
 */
#include "kt01/ui/import/import_wizard_dialog.h"

#include <algorithm>

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "kt01/environment/data_environment.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/xlsx/excel_template_converter_service.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/dialogs/dialog_answer.h"
#include "kt01/ui/import/import_wizard_workspace.h"
#include "kt01/ui/pickers/choice_dialogs.h"
#include "kt01/ui/solver/busy_spinner.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/theme/icons.h"
#include "kt01/ui/welcome/file_dialogs.h"
#include "kt01/utils/console.h"
#include "kt01/utils/detached_task.h"
#include "kt01/workspace/user_message.h"

namespace kt {

namespace {

// Has to equal the key of the spreadsheet row in importFormats(); it decides where the download
// hint is built and when it shows.
const QString kTemplateKey = QStringLiteral("template");
// Kept without the dot: proposedOutput() adds one itself, while pickSavePath() is given the bare
// extension.
const QString kDocumentExtension = QStringLiteral("ktt");
const QString kTemplateExtension = QStringLiteral("xlsx");

void log(const QString& line)
{
    Console::print(QStringLiteral("ImportWizardDialog: ") + line);
}

// The error's own message: what the user can act on, without the name of its kind.
QString failureText(const std::exception_ptr& error)
{
    // Rethrowing is the way to get the type back out of an exception_ptr. The pointer must not be
    // null, so callers test it first.
    try {
        std::rethrow_exception(error);
    } catch (const KTException& known) {
        return known.message();
    } catch (...) {
        return errorText(error);
    }
}

// Plain text keeps Qt from reading markup into the text: a fault that mentions "<b>" is shown with
// those characters instead of turning bold.
QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QLabel* secondaryLabel(const QString& text, QWidget* parent)
{
    QLabel* label = plainLabel(text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, AppColors::of(parent).textSecondary);
    label->setPalette(palette);
    return label;
}

// The proposed document: "<folder>.ktt" inside an Untis folder, "<input base>.ktt" beside a file.
QString proposedOutput(const ImportFormat& format, const QString& input)
{
    // For example, the folder "/data/Export" gives "/data/Export/Export.ktt", and the file
    // "/data/school.v2.xml" gives "/data/school.v2.ktt", because completeBaseName() cuts only the
    // last suffix.
    const QFileInfo chosen(input);
    if (format.input == ImportFormat::Input::folder)
        return QDir(input).filePath(QDir(input).dirName() + QStringLiteral(".") + kDocumentExtension);
    return chosen.dir().filePath(chosen.completeBaseName() + QStringLiteral(".") + kDocumentExtension);
}

}  // namespace

ImportWizardDialog::ImportWizardDialog(
    ImportWizardWorkspace& workspace, std::vector<ImportFormat> formats, QWidget* parent)
    : ObjectDialog(
        appStrings()->importWizardDialogImportData(), appStrings()->importWizardDialogNext(), kContentWidth, parent)
    , m_workspace(workspace)
    , m_formats(std::move(formats))
{
    setObjectName(QStringLiteral("importWizard"));
    confirmButton()->setIcon(Icons::icon(QStringLiteral("arrow_forward"), 18, Qt::white));
    // A right-to-left layout puts the icon after the label, so the arrow points onwards from the
    // text.
    confirmButton()->setLayoutDirection(Qt::RightToLeft);
    // The buttons must exist before refresh() runs, which looks up each format's button in
    // m_choices.
    buildChoices();
    // The initial format wins if it has a converter, else the first row that has one. If no row
    // has one, the initial key is kept all the same and refresh() leaves Next disabled.
    const auto initial = std::find_if(
        m_formats.begin(), m_formats.end(), [](const ImportFormat& format) { return format.key == kInitialFormat; });
    const auto available = std::find_if(
        m_formats.begin(), m_formats.end(), [](const ImportFormat& format) { return format.isAvailable(); });
    if (initial != m_formats.end() && initial->isAvailable())
        m_selected = kInitialFormat;
    else if (available != m_formats.end())
        m_selected = available->key;
    else
        m_selected = kInitialFormat;
    refresh();
}

// Creates one radio button per format, with the template hint right under its own radio and the
// converting row last. Nothing is selected here; the constructor picks the format afterwards and
// refresh() checks its button.
void ImportWizardDialog::buildChoices()
{
    const auto strings = appStrings();
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(plainLabel(strings->importWizardDialogSelectOrigin(), content));
    column->addSpacing(16);
    m_group = new QButtonGroup(this);
    for (const ImportFormat& format : m_formats) {
        auto* radio = new QRadioButton(format.label, content);
        radio->setAccessibleName(format.label);
        radio->setEnabled(format.isAvailable());
        if (!format.isAvailable())
            radio->setToolTip(strings->canvasToolbarFeatureUnavailable(format.label));
        m_group->addButton(radio);
        m_choices[format.key] = radio;
        column->addWidget(radio);
        const QString key = format.key;
        // Changing the choice makes two buttons emit toggled, the one switched off and the one
        // switched on. Only the latter selects, so a click changes the format once.
        connect(radio, &QRadioButton::toggled, this, [this, key](bool on) {
            if (on)
                selectFormat(key);
        });
        if (key == kTemplateKey)
            column->addWidget(buildTemplateHint(content));
    }
    column->addWidget(buildConvertingRow(content));
    // Both keep their room while hidden: the wizard keeps one size and never scrolls.
    for (QWidget* shownAtTimes : {m_templateHint, m_convertingRow}) {
        QSizePolicy policy = shownAtTimes->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        shownAtTimes->setSizePolicy(policy);
    }
    addRow(content);
}

// Builds the explanation and the download button that belong to the template format. refresh()
// hides both for the other formats and disables the button during a conversion.
QWidget* ImportWizardDialog::buildTemplateHint(QWidget* parent)
{
    const auto strings = appStrings();
    m_templateHint = new QWidget(parent);
    auto* column = new QVBoxLayout(m_templateHint);
    // Under the radio's text, not under its circle.
    column->setContentsMargins(26, 0, 0, 4);
    column->setSpacing(4);
    column->addWidget(secondaryLabel(strings->importWizardDialogTemplateHint(), m_templateHint));
    m_download = new QPushButton(strings->importWizardDialogDownloadTemplate(), m_templateHint);
    // Push buttons in a dialog are auto-default, so Enter could otherwise start the download
    // instead of Next.
    m_download->setAutoDefault(false);
    const QColor accent = AppColors::of(this).accent;
    m_download->setIcon(Icons::icon(QStringLiteral("file_download"), 18, accent));
    // The single arg() fills both places of %1. The disabled state needs its own rule, as the
    // accent colour of the first rule would otherwise apply to it too.
    m_download->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %1; border-radius: 16px; "
                                             "padding: 5px 14px; } QPushButton:disabled { color: #9E9E9E; "
                                             "border-color: #9E9E9E; }")
                                  .arg(accent.name()));
    auto* row = new QHBoxLayout();
    row->setContentsMargins(16, 0, 0, 0);
    row->addWidget(m_download);
    row->addStretch(1);
    column->addLayout(row);
    // A click handler cannot await, so the download runs detached; _downloadTemplate() catches and
    // reports its own failures.
    connect(m_download, &QPushButton::clicked, this,
        [this] { runDetached(_downloadTemplate(), QStringLiteral("ImportWizardDialog.downloadTemplate")); });
    return m_templateHint;
}

QWidget* ImportWizardDialog::buildConvertingRow(QWidget* parent)
{
    m_convertingRow = new QWidget(parent);
    auto* column = new QVBoxLayout(m_convertingRow);
    column->setContentsMargins(0, 24, 0, 0);
    column->setSpacing(16);
    auto* spinner = new BusySpinner(AppColors::of(this).accent, 32, m_convertingRow);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    auto* text = plainLabel(appStrings()->importWizardDialogConvertingFile(), m_convertingRow);
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    return m_convertingRow;
}

// Offers the formats as they are at this call and waits for the wizard to be answered. The answer
// is dropped, because the import itself has already been done by _handleNext().
QCoro::Task<> ImportWizardDialog::open(ImportWizardWorkspace& workspace, QWidget* parent)
{
    auto* wizard = new ImportWizardDialog(workspace, importFormats(), parent);
    QCoro::Task<std::optional<int>> answering = answerOf(wizard);
    co_await std::move(answering);
}

// Gives null for a key that no format has.
QRadioButton* ImportWizardDialog::choice(const QString& key) const
{
    const auto found = m_choices.find(key);
    return found == m_choices.end() ? nullptr : found->second;
}

// The selected key must name a row, since the search result is dereferenced without a test.
// refresh() therefore checks that the key is known before it calls this.
const ImportFormat& ImportWizardDialog::selectedEntry() const
{
    return *std::find_if(
        m_formats.begin(), m_formats.end(), [this](const ImportFormat& format) { return format.key == m_selected; });
}

// Ignores the call during a conversion, for an unknown key and for a format without a converter,
// so the previous selection stays.
void ImportWizardDialog::selectFormat(const QString& key)
{
    const auto found = std::find_if(
        m_formats.begin(), m_formats.end(), [&key](const ImportFormat& format) { return format.key == key; });
    if (m_converting || found == m_formats.end() || !found->isAvailable())
        return;
    m_selected = key;
    refresh();
}

// Passing cancellable as false drops the token, and from then on reject() does nothing while
// converting stays true. A caller that passes true must have stored the token beforehand, because
// refresh() reads it to enable Cancel.
void ImportWizardDialog::setConverting(bool converting, bool cancellable)
{
    m_converting = converting;
    if (!cancellable)
        m_cancellation.reset();
    refresh();
}

void ImportWizardDialog::refresh()
{
    for (const ImportFormat& format : m_formats) {
        QRadioButton* radio = m_choices.at(format.key);
        radio->setEnabled(format.isAvailable() && !m_converting);
        // setChecked() emits toggled, which goes through selectFormat() back into refresh(). The
        // isChecked() test ends that loop, as the button is already checked on the second pass.
        if (format.key == m_selected && !radio->isChecked())
            radio->setChecked(true);
    }
    if (m_templateHint)
        m_templateHint->setVisible(m_selected == kTemplateKey);
    if (m_download)
        m_download->setEnabled(!m_converting);
    m_convertingRow->setVisible(m_converting);
    // Cancel works when idle and while the converter runs with a token; it is disabled once the
    // written document is being opened.
    cancelButton()->setEnabled(!m_converting || m_cancellation.has_value());
    const bool known = std::any_of(
        m_formats.begin(), m_formats.end(), [this](const ImportFormat& format) { return format.key == m_selected; });
    confirmButton()->setEnabled(!m_converting && known && selectedEntry().isAvailable());
}

// Closing is refused while the opening of the document is under way. During the conversion proper,
// the token is cancelled first and the dialog then closes without waiting for the converter to
// stop.
void ImportWizardDialog::reject()
{
    if (m_converting && !m_cancellation)
        return;
    if (m_cancellation) {
        log(QStringLiteral("Conversion cancelled"));
        m_cancellation->cancel();
    }
    ObjectDialog::reject();
}

// True only if converting and opening ended without refusal, failure or cancellation and the
// wizard still exists.
QCoro::Task<bool> ImportWizardDialog::save()
{
    QCoro::Task<bool> importing = _handleNext();
    co_return co_await std::move(importing);
}

// Asks for the input, then for the output with a name proposed from it. The result is empty if
// either picker is dismissed, returns an empty path or outlives the wizard. The format is taken by
// value, so it stays valid across both awaits.
QCoro::Task<std::optional<ImportWizardDialog::Paths>> ImportWizardDialog::askPaths(ImportFormat format)
{
    QPointer<ImportWizardDialog> self(this);
    const auto strings = appStrings();
    // The title is a pointer to a method of the catalogue, called here on the current strings; a
    // row with a converter must therefore set it.
    const QString pickerTitle = ((*strings).*(format.pickerTitle))();
    FileDialogs& dialogs = FileDialogs::current();
    QCoro::Task<std::optional<QString>> picking = format.input == ImportFormat::Input::folder
        ? dialogs.pickFolder(this, pickerTitle)
        : dialogs.pickFile(this, pickerTitle, {});
    const std::optional<QString> input = co_await std::move(picking);
    if (!input || input->isEmpty() || !self)
        co_return std::nullopt;
    QCoro::Task<std::optional<QString>> saving = dialogs.pickSavePath(
        this, strings->importWizardDialogSaveImportedAs(), proposedOutput(format, *input), kDocumentExtension);
    const std::optional<QString> output = co_await std::move(saving);
    if (!output || output->isEmpty() || !self)
        co_return std::nullopt;
    co_return Paths{*input, *output};
}

QCoro::Task<bool> ImportWizardDialog::_handleNext()
{
    QPointer<ImportWizardDialog> self(this);
    // Both outlive the wizard, which may close while a step is awaited.
    ImportWizardWorkspace& workspace = m_workspace;
    // A copy, because the converter is called after awaits during which the wizard and its
    // m_formats may be destroyed.
    const ImportFormat format = selectedEntry();
    if (m_converting || !format.isAvailable())
        co_return false;
    std::optional<Paths> paths;
    std::exception_ptr failure;
    try {
        QCoro::Task<std::optional<Paths>> asking = askPaths(format);
        paths = co_await std::move(asking);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        workspace.messagesPanel().showError(appStrings()->importWizardDialogImportFailed(), failureText(failure));
        co_return false;
    }
    if (!paths || !self)
        co_return false;
    // Converting would write the file under the open document; it is left alone instead.
    if (workspace.isFileOpen(paths->output)) {
        log(QStringLiteral("File is already open"));
        workspace.messagesPanel().showInfo(appStrings()->importWizardDialogFileAlreadyOpen());
        co_return false;
    }
    const CancellationToken cancellation;
    // Stored before setConverting(), so that Cancel is enabled at once and reject() has something
    // to cancel; the converter receives the same token.
    m_cancellation = cancellation;
    setConverting(true, true);
    log(QStringLiteral("Starting conversion of ") + paths->input);
    // C++ forbids co_await inside a catch handler, and showing the faults has to be awaited. The
    // handlers therefore only record the outcome, which is reported after the try block.
    std::optional<Faults> refused;
    QString checked;
    bool cancelled = false;
    try {
        QCoro::Task<ImportConversionResult> converting = format.converter(paths->input, paths->output, cancellation);
        ImportConversionResult result = co_await std::move(converting);
        log(QStringLiteral("Conversion successful, output: ") + result.outputPath);
        // The document is written: opening it is no longer the conversion Cancel stops.
        if (self)
            setConverting(true);
        QCoro::Task<> opening = openImported(workspace, std::move(result), self);
        co_await std::move(opening);
    } catch (const ImportFaultsException& faults) {
        refused = Faults{faults.intro(), faults.faults()};
        checked = faults.checked();
    } catch (const CancelledException&) {
        // Asked for through Cancel, which has closed the wizard: nothing to report.
        cancelled = true;
    } catch (...) {
        failure = std::current_exception();
    }
    // A refusal opens the list of faults, while another failure becomes an error message. If the
    // wizard is gone, both are only logged.
    if (refused) {
        log(checked + QStringLiteral(" validation failed"));
        if (self) {
            QCoro::Task<> showing = _showFaults(*refused, self);
            co_await std::move(showing);
        }
    } else if (failure) {
        const QString text = failureText(failure);
        log(QStringLiteral("Error caught! ") + text);
        if (self)
            workspace.messagesPanel().showError(appStrings()->importWizardDialogImportFailed(), text);
    }
    if (!self)
        co_return false;
    // Reached after success and failure alike: it drops the token and makes the choices usable
    // again, so a failed import can be retried with another format or file.
    setConverting(false);
    co_return !refused && !failure && !cancelled;
}

// Touches no member of the wizard, which may vanish during any await here; the QPointer tells
// whether it is still there. An exception from any step goes to the handlers of _handleNext() and
// counts as a failed import.
QCoro::Task<> ImportWizardDialog::openImported(
    ImportWizardWorkspace& workspace, ImportConversionResult result, QPointer<ImportWizardDialog> wizard)
{
    log(QStringLiteral("Opening new data environment"));
    QCoro::Task<DataEnvironment*> opening = workspace.openFile(result.outputPath);
    DataEnvironment* document = co_await std::move(opening);
    // None only when the workspace itself went away meanwhile.
    if (!document)
        co_return;
    log(QStringLiteral("Environment opened"));
    const auto strings = appStrings();
    document->applyLocalizedBreakLunchNames(strings->sessionBreak(), strings->sessionLunch());
    // Without the wizard only the restore prompt is skipped; the document still gets its window
    // and its messages.
    if (wizard) {
        QCoro::Task<> restoring = workspace.promptForRestore(*document);
        co_await std::move(restoring);
    }
    // Read before the window is created, since afterwards the new window would count as well. The
    // flag is true only when no document window was there.
    const bool autoMaximize = !workspace.hasDocumentWindows();
    log(QStringLiteral("Creating Document Window (autoMaximize=%1)")
            .arg(autoMaximize ? QStringLiteral("true") : QStringLiteral("false")));
    QCoro::Task<> windowing = workspace.createDocumentWindow(*document, autoMaximize);
    co_await std::move(windowing);
    log(QStringLiteral("Document Window created"));
    MessagesPanel& messages = workspace.messagesPanel();
    messages.showSuccess(strings->importWizardDialogImportedFile(document->metadata().fileName));
    // The converter's warnings do not stop the import; each becomes its own message after the
    // success message.
    for (const QString& warning : result.warnings)
        messages.showInfo(warning);
}

// Leaves m_converting alone, so the wizard stays usable while the template is saved. A dismissed
// picker ends it silently. Success is announced only if the wizard still exists, a failure in
// either case.
QCoro::Task<> ImportWizardDialog::_downloadTemplate()
{
    QPointer<ImportWizardDialog> self(this);
    ImportWizardWorkspace& workspace = m_workspace;
    const auto strings = appStrings();
    std::exception_ptr failure;
    try {
        QCoro::Task<std::optional<QString>> asking =
            FileDialogs::current().pickSavePath(this, strings->importWizardDialogSaveTemplateAs(),
                ExcelTemplateConverterService::kTemplateFileName, kTemplateExtension);
        const std::optional<QString> path = co_await std::move(asking);
        if (!path || path->isEmpty())
            co_return;
        QCoro::Task<> writing = ExcelTemplateConverterService::writeTemplate(*path);
        co_await std::move(writing);
        if (self)
            workspace.messagesPanel().showSuccess(strings->importWizardDialogTemplateSaved());
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        workspace.messagesPanel().showError(strings->importWizardDialogImportFailed(), failureText(failure));
}

// Builds the dialog without showing it: an icon beside the intro, then one bulleted label per
// fault. _showFaults() shows it and waits.
AlertDialog* ImportWizardDialog::faultsDialog(const Faults& faults, QWidget* parent)
{
    const auto strings = appStrings();
    auto* dialog = new AlertDialog(strings->importWizardValidationTitle(), parent);
    dialog->setObjectName(QStringLiteral("importValidation"));
    auto* content = new QWidget(dialog);
    content->setMaximumWidth(ImportWizardDialog::kContentWidth + 80);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new IconLabel(QStringLiteral("error"), 28, AppColors::of(dialog).danger, content), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout();
    column->setSpacing(0);
    column->addWidget(plainLabel(faults.intro, content));
    column->addSpacing(12);
    const QString bullet = QStringLiteral("•  ");
    for (const QString& fault : faults.lines) {
        column->addWidget(plainLabel(bullet + fault, content));
        column->addSpacing(8);
    }
    // The stretch gives the text all the spare width, so the icon beside it keeps its own size.
    row->addLayout(column, 1);
    dialog->addContent(content);
    dialog->addAction(strings->copyClose(), 0);
    return dialog;
}

// Takes the faults by value, so the coroutine owns them. The parent is used only to build the
// dialog, before the await; the answer is dropped because closing is the sole action.
QCoro::Task<> ImportWizardDialog::_showFaults(Faults faults, QWidget* parent)
{
    QCoro::Task<std::optional<int>> showing = showAlert(faultsDialog(faults, parent));
    co_await std::move(showing);
}

}  // namespace kt
