/*
 * Collects what to export and where, runs the export in one of three formats and tells the user
 * how it ended. The controls write their choices into m_state and refresh() copies it back to
 * them, while the two names stay in their text fields until they are needed. _startExport() checks
 * the input, sets the cancellation token for the run and awaits the coroutine of the chosen
 * format, which calls endRun() before it shows its result. An exception that escapes that
 * coroutine is reported by _startExport(). The dialog can be deleted during an await, so the
 * export coroutines hold a QPointer to it and test it before they touch members again.
 */
#include "kt01/ui/dialogs/export_dialog.h"

#include <algorithm>

#include <functional>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/export/excel/excel_strings.h"
#include "kt01/export/export_failure.h"
#include "kt01/export/web/viewer_labels.h"
#include "kt01/import_export/safe_file_name.h"
#include "kt01/objects/school.h"
#include "kt01/objects/school_display_name.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/services/storage/preference_store.h"
#include "kt01/ui/dialogs/dialog_answer.h"
#include "kt01/ui/dialogs/exporters.h"
#include "kt01/ui/pickers/choice_dialogs.h"
#include "kt01/ui/root/desktop_services.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/theme/icons.h"
#include "kt01/ui/theme/material_icons.h"
#include "kt01/ui/welcome/file_dialogs.h"
#include "kt01/utils/clock.h"
#include "kt01/utils/detached_task.h"
#include "kt01/utils/error_logger.h"

namespace kt {

namespace {

constexpr int kContentWidth = 400;
constexpr int kContentHeight = 600;
constexpr int kGap = 16;
const QString kLogContext = QStringLiteral("ExportDialog");

QLabel* boldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// Grey text that stays readable: the dialog is a window of its own and keeps the desktop's palette,
// whose "mid" grey is too pale for a sentence on the window colour.
QColor mutedColour(const QWidget* widget)
{
    const QPalette& palette = widget->palette();
    return lerpColor(palette.color(QPalette::WindowText), palette.color(QPalette::Window), 0.4);
}

QLabel* helperLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    // The colour is written into the style sheet as a fixed value, so the label keeps it when the
    // palette changes later.
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(mutedColour(parent).name()));
    return label;
}

// A check box with an optional grey subtitle under it.
QCheckBox* addCheckRow(QVBoxLayout* column, const QString& title, const QString& subtitle = {})
{
    auto* box = new QCheckBox(title, column->parentWidget());
    column->addWidget(box);
    if (!subtitle.isEmpty()) {
        QLabel* sub = helperLabel(subtitle, column->parentWidget());
        // The left margin sets the subtitle in under the title rather than under the check mark.
        sub->setContentsMargins(22, 0, 0, 0);
        column->addWidget(sub);
    }
    return box;
}

// A button beside the message's own that acts without closing it (open the folder, read more).
void addKeepOpenAction(AlertDialog* alert, const QString& label, QObject* context, std::function<void()> act)
{
    // The alert connects its action buttons to itself. Cutting every connection from this button
    // to the alert leaves a click with `act` alone, so the alert stays open. `context` is the
    // receiver, which ends the connection when that object is destroyed.
    QPushButton* button = alert->addAction(label, std::nullopt);
    QObject::disconnect(button, nullptr, alert, nullptr);
    QObject::connect(button, &QPushButton::clicked, context, std::move(act));
}

}  // namespace

// One shell command of the server instructions, selectable, with a button that puts it on the
// clipboard; the button says "copied" for two seconds (timed by the current clock).
class ExportDialog::CommandBlock : public QWidget {
public:
    CommandBlock(const QString& label, const QString& command, DesktopServices& desktop, QWidget* parent = nullptr);
    ~CommandBlock() override;

private:
    void _copy();
    void setCopied(bool copied);

    QString m_command;
    DesktopServices& m_desktop;
    QToolButton* m_button = nullptr;
    // Held by the block, so a reset still pending goes away together with the button it would
    // change.
    std::unique_ptr<ClockTimer> m_reset;
};

ExportDialog::ExportDialog(const School& school, PreferenceStore& preferences, DesktopServices& desktop,
    QWidget* parent, std::shared_ptr<Exporters> exporters)
    : QDialog(parent)
    , m_school(school)
    , m_preferences(preferences)
    , m_desktop(desktop)
    , m_exporters(exporters ? std::move(exporters) : std::make_shared<SchoolExporters>(school))
{
    const auto strings = appStrings();
    setWindowTitle(strings->exportTitle());
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    // A heading the size of the other dialogs' titles, so it reads apart from the section labels.
    auto* heading = new QLabel(strings->exportTitle(), this);
    QFont headingFont = heading->font();
    headingFont.setPixelSize(20);
    heading->setFont(headingFont);
    outer->addWidget(heading);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    // The view is 20 wider than the content width, which matches the right margin of the column
    // below: the fields keep their 400.
    scroll->setFixedSize(kContentWidth + 20, kContentHeight);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    // Room for the scroll bar, which otherwise covers the right edge of the fields.
    column->setContentsMargins(0, 0, 20, 0);
    column->setSpacing(4);

    column->addWidget(boldLabel(strings->exportFormatLabel(), content));
    column->addWidget(buildFormatRow());
    column->addSpacing(kGap);
    // All blocks are built once, whatever the format; refresh() shows the ones that belong to the
    // chosen format and hides the others.
    column->addWidget(buildPdfBlock());
    column->addWidget(boldLabel(strings->exportOutputFolderLabel(), content));
    column->addWidget(buildFolderRow());
    column->addSpacing(kGap);
    m_folderName = addNameField(column, &m_folderNameBlock, strings->exportFolderNameLabel(),
        strings->exportFolderNameHint(), strings->exportFolderNameHelper());
    m_fileName = addNameField(column, &m_fileNameBlock, strings->exportExcelFileNameLabel(),
        strings->exportExcelFileNameHint(), strings->exportExcelFileNameHelper());
    column->addWidget(buildItemsBlock());
    column->addWidget(buildProgressBlock());
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_close = new QPushButton(strings->cancel(), this);
    m_export = new QPushButton(strings->export_(), this);
    m_export->setDefault(true);
    actions->addWidget(m_close);
    actions->addWidget(m_export);
    outer->addLayout(actions);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // The click handler cannot await, so the coroutine runs detached under a name of its own.
    connect(m_export, &QPushButton::clicked, this,
        [this] { runDetached(_startExport(), QStringLiteral("ExportDialog::_startExport")); });

    // The day in the preset is the local one, so an export shortly after midnight carries the date
    // the user sees.
    const QString preset = presetName(schoolDisplayName(m_school, strings->schoolTreeViewNewTimetable()),
        Clock::current().now().toDateTime().toLocalTime().date());
    m_folderName->setText(preset);
    m_fileName->setText(preset + QStringLiteral(".xlsx"));
    // setType() ends in refresh(), which touches every control, so this must come after all the
    // blocks and both buttons exist.
    setType(ExportType::studentGroups, true);
    // Only sets the folder in the state; the refresh() after it puts the folder on screen.
    _loadLastExportPath();
    refresh();
}

ExportDialog::~ExportDialog() = default;

// Completes when the dialog has closed. The result code is dropped because the dialog reports the
// outcome itself. The references are kept in use while the dialog is open, so the objects behind
// them must live that long.
QCoro::Task<> ExportDialog::open(
    const School& school, PreferenceStore& preferences, DesktopServices& desktop, QWidget* parent)
{
    QCoro::Task<std::optional<int>> answering = answerOf(new ExportDialog(school, preferences, desktop, parent));
    co_await std::move(answering);
}

QWidget* ExportDialog::buildFormatRow()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* group = new QButtonGroup(row);
    // The order must follow the values of ExportFormat: formatButton() and refresh() use the value
    // as an index into the buttons made here.
    const std::pair<ExportFormat, QString> segments[] = {{ExportFormat::html, QStringLiteral("HTML")},
        {ExportFormat::pdf, QStringLiteral("PDF")}, {ExportFormat::excel, QStringLiteral("Excel")}};
    for (const auto& [format, text] : segments) {
        auto* button = new QPushButton(text, row);
        button->setCheckable(true);
        button->setMinimumHeight(32);
        group->addButton(button);
        layout->addWidget(button, 1);
        m_formatButtons.push_back(button);
        // Listens to clicks, which setChecked() in refresh() does not emit, so a refresh cannot
        // select a format again.
        connect(button, &QPushButton::clicked, this, [this, format] { selectFormat(format); });
    }
    return row;
}

QWidget* ExportDialog::buildPdfBlock()
{
    const auto strings = appStrings();
    m_pdfBlock = new QWidget(this);
    auto* column = new QVBoxLayout(m_pdfBlock);
    column->setContentsMargins(0, 0, 0, kGap);
    column->setSpacing(4);
    column->addWidget(boldLabel(strings->exportReportTypeLabel(), m_pdfBlock));
    m_reportType = new QComboBox(m_pdfBlock);
    // The entries stand in the order of ReportType, because the chosen index is cast straight to
    // it and refresh() casts the other way.
    m_reportType->addItem(strings->exportReportTypeIndividual());
    m_reportType->addItem(strings->exportReportTypeSchoolProfessor());
    m_reportType->addItem(strings->exportReportTypeSchoolStudentGroup());
    column->addWidget(m_reportType);
    // `activated` comes from a choice by the user and not from setCurrentIndex(), so refresh()
    // does not set off the defaults again.
    connect(m_reportType, &QComboBox::activated, this, [this](int index) {
        m_state.reportType = static_cast<ReportType>(index);
        _applyPdfDefaults();
    });

    auto* paper = new QHBoxLayout;
    paper->setSpacing(12);
    paper->setContentsMargins(0, 4, 0, 0);
    // Caption and drop-down as close as the report type's, so the three rows line up.
    auto* sizeColumn = new QVBoxLayout;
    sizeColumn->setSpacing(4);
    sizeColumn->addWidget(new QLabel(strings->exportPageSizeLabel(), m_pdfBlock));
    m_pageSize = new QComboBox(m_pdfBlock);
    // The order must match PageSize, as with the report types; the orientations below must match
    // PageOrientation in the same way.
    m_pageSize->addItems(
        {QStringLiteral("A0 (841×1189mm)"), QStringLiteral("A4 (210×297mm)"), QStringLiteral("Letter (8.5×11in)")});
    sizeColumn->addWidget(m_pageSize);
    auto* orientationColumn = new QVBoxLayout;
    orientationColumn->setSpacing(4);
    orientationColumn->addWidget(new QLabel(strings->exportOrientationLabel(), m_pdfBlock));
    m_orientation = new QComboBox(m_pdfBlock);
    m_orientation->addItems({strings->exportOrientationLandscape(), strings->exportOrientationPortrait()});
    orientationColumn->addWidget(m_orientation);
    paper->addLayout(sizeColumn, 1);
    paper->addLayout(orientationColumn, 1);
    column->addLayout(paper);
    connect(m_pageSize, &QComboBox::activated, this,
        [this](int index) { m_state.pageSize = static_cast<PageSize>(index); });
    connect(m_orientation, &QComboBox::activated, this,
        [this](int index) { m_state.orientation = static_cast<PageOrientation>(index); });

    m_logo = addCheckRow(column, strings->exportIncludeSchoolLogo());
    m_combine = addCheckRow(column, strings->exportCombinePdf(), strings->exportCombinePdfSubtitle());
    m_tableOfContents =
        addCheckRow(column, strings->exportIncludeTableOfContents(), strings->exportIncludeTableOfContentsSubtitle());
    // `toggled` also fires when refresh() sets the boxes. These handlers just store the value and
    // do not call refresh(), so nothing goes round in a circle.
    connect(m_logo, &QCheckBox::toggled, this, [this](bool on) { m_state.includeSchoolLogo = on; });
    connect(m_combine, &QCheckBox::toggled, this, [this](bool on) { m_state.combinePdfs = on; });
    connect(m_tableOfContents, &QCheckBox::toggled, this, [this](bool on) { m_state.includeTableOfContents = on; });
    return m_pdfBlock;
}

QWidget* ExportDialog::buildFolderRow()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_folderLabel = new QLabel(row);
    m_folderLabel->setMinimumWidth(0);
    // The label's own width is ignored by the layout, so a long path is cut off instead of
    // widening the row; refresh() puts the full path in the tooltip.
    m_folderLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_folderLabel->setStyleSheet(
        QStringLiteral("QLabel { border: 1px solid #9e9e9e; border-radius: 4px; padding: 12px; }"));
    m_browse = new QPushButton(appStrings()->exportBrowseButton(), row);
    layout->addWidget(m_folderLabel, 1);
    layout->addWidget(m_browse);
    connect(m_browse, &QPushButton::clicked, this,
        [this] { runDetached(_selectOutputFolder(), QStringLiteral("ExportDialog::_selectOutputFolder")); });
    return row;
}

// Builds heading, field, helper and a hidden error line in one widget and returns the field. The
// widget goes out through `block`, so refresh() can show or hide the four together. The error
// label is not returned: errorLabelOf() finds it by its object name among the field's siblings, so
// both must keep the same parent.
QLineEdit* ExportDialog::addNameField(
    QVBoxLayout* column, QWidget** block, const QString& label, const QString& hint, const QString& helper)
{
    *block = new QWidget(this);
    auto* layout = new QVBoxLayout(*block);
    layout->setContentsMargins(0, 0, 0, kGap);
    layout->setSpacing(4);
    layout->addWidget(boldLabel(label, *block));
    auto* field = new QLineEdit(*block);
    field->setPlaceholderText(hint);
    layout->addWidget(field);
    layout->addWidget(helperLabel(helper, *block));
    auto* error = new QLabel(*block);
    error->setObjectName(QStringLiteral("fieldError"));
    error->setStyleSheet(QStringLiteral("color: #d32f2f;"));
    error->setWordWrap(true);
    error->hide();
    layout->addWidget(error);
    // `textEdited` comes from typing and not from setText(), so the message goes away as soon as
    // the user starts to correct the name.
    connect(field, &QLineEdit::textEdited, error, &QLabel::hide);
    column->addWidget(*block);
    return field;
}

QWidget* ExportDialog::buildItemsBlock()
{
    const auto strings = appStrings();
    auto* block = new QWidget(this);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(boldLabel(strings->exportItemsToExportLabel(), block));
    const std::pair<ExportType, QString> rows[] = {{ExportType::studentGroups, strings->studentGroups()},
        {ExportType::professors, strings->professors()}, {ExportType::rooms, strings->rooms()},
        {ExportType::meetings, strings->meetings()}};
    // The pairs kept here serve refresh() for the check marks and runPdfs() for the name shown in
    // the progress text.
    for (const auto& [type, text] : rows) {
        QCheckBox* box = addCheckRow(column, text);
        m_typeBoxes.emplace_back(type, box);
        // A click reports the new state of the box. With `toggled` instead, each setChecked() in
        // refresh() would lead back into setType().
        connect(box, &QCheckBox::clicked, this, [this, type](bool on) { setType(type, on); });
    }
    return block;
}

QWidget* ExportDialog::buildProgressBlock()
{
    m_progressBlock = new QWidget(this);
    auto* column = new QVBoxLayout(m_progressBlock);
    column->setContentsMargins(0, kGap, 0, 0);
    m_progressBar = new QProgressBar(m_progressBlock);
    // A thousand steps for a fraction between 0 and 1: refresh() shows 0.375 as 375.
    m_progressBar->setRange(0, 1000);
    m_progressBar->setTextVisible(false);
    column->addWidget(m_progressBar);
    auto* row = new QHBoxLayout;
    m_status = new QLabel(m_progressBlock);
    m_status->setWordWrap(true);
    m_progressCancel = new QPushButton(appStrings()->cancel(), m_progressBlock);
    m_progressCancel->setFlat(true);
    m_progressCancel->setStyleSheet(QStringLiteral("color: #d32f2f;"));
    row->addWidget(m_status, 1);
    row->addWidget(m_progressCancel);
    column->addLayout(row);
    connect(m_progressCancel, &QPushButton::clicked, this, &ExportDialog::_cancelExport);
    return m_progressBlock;
}

// Raises std::out_of_range when the format has no button, as at() does.
QAbstractButton* ExportDialog::formatButton(ExportFormat format) const
{
    return m_formatButtons.at(static_cast<std::size_t>(format));
}

QCheckBox* ExportDialog::typeBox(ExportType type) const
{
    for (const auto& [boxType, box] : m_typeBoxes)
        if (boxType == type)
            return box;
    return nullptr;
}

// A click on PDF also resets page size and orientation to the defaults of the report type; the
// other two formats leave them as they are.
void ExportDialog::selectFormat(ExportFormat format)
{
    m_state.format = format;
    if (format == ExportFormat::pdf)
        _applyPdfDefaults();
    refresh();
}

void ExportDialog::_applyPdfDefaults()
{
    // Individual timetables start on A4, the two school-wide reports on A0, and all of them in
    // landscape. The user can still change both afterwards, until the next change of report type
    // or click on PDF.
    m_state.pageSize = m_state.reportType == ReportType::individualTimetables ? PageSize::a4 : PageSize::a0;
    m_state.orientation = PageOrientation::landscape;
    refresh();
}

void ExportDialog::_loadLastExportPath()
{
    try {
        const std::optional<QString> stored = m_preferences.getString(QString::fromLatin1(kLastExportPathKey));
        if (stored && !stored->isEmpty())
            m_state.outputFolder = *stored;
    } catch (const TypeError& error) {
        // A value of another kind under the key only means no folder is suggested.
        ErrorLogger::logWarning(kLogContext, QStringLiteral("Last export folder unreadable: ") + error.message());
    }
}

// Closing the picker without a choice leaves the present folder in place. The new folder is put
// into the state and on screen before it is stored, so a failed write to the preferences does not
// undo the choice.
QCoro::Task<> ExportDialog::_selectOutputFolder()
{
    QPointer<ExportDialog> self(this);
    QCoro::Task<std::optional<QString>> picking =
        FileDialogs::current().pickFolder(this, appStrings()->exportSelectFolderTitle());
    const std::optional<QString> folder = co_await std::move(picking);
    if (!self || !folder)
        co_return;
    m_state.outputFolder = *folder;
    refresh();
    try {
        m_preferences.setString(QString::fromLatin1(kLastExportPathKey), *folder);
    } catch (const FileSystemException& error) {
        // The folder is still used for this export; only the suggestion next time is lost.
        ErrorLogger::logWarning(kLogContext, QStringLiteral("Last export folder not stored: ") + error.message());
    }
}

// Removing the type before adding it keeps the list free of duplicates and in the order of
// selection. With groups and rooms chosen, selecting groups again gives rooms, then groups.
// runPdfs() works through the types in this order.
void ExportDialog::setType(ExportType type, bool selected)
{
    auto& types = m_state.selectedTypes;
    std::erase(types, type);
    if (selected)
        types.push_back(type);
    refresh();
}

// Returns the first complaint, or nothing when the export may start. A name made of spaces counts
// as missing. PDF has no name field, so a type and a folder are enough for it. _startExport()
// relies on these checks when it reads the folder and the first type without testing them again.
std::optional<QString> ExportDialog::validationMessage() const
{
    const auto strings = appStrings();
    if (m_state.selectedTypes.empty())
        return strings->exportSelectAtLeastOneType();
    if (!m_state.outputFolder || m_state.outputFolder->isEmpty())
        return strings->exportSelectBaseFolder();
    if (m_state.format == ExportFormat::html && m_folderName->text().trimmed().isEmpty())
        return strings->exportEnterFolderName();
    if (m_state.format == ExportFormat::excel && m_fileName->text().trimmed().isEmpty())
        return strings->exportEnterFileName();
    return std::nullopt;
}

// A school shown as North gives "Timetable_North_" followed by the day as eight digits, year
// first, so that names sort by date.
QString ExportDialog::presetName(const QString& schoolName, const QDate& day)
{
    return QStringLiteral("Timetable_") + schoolName + QLatin1Char('_') + day.toString(QStringLiteral("yyyyMMdd"));
}

// "Plan" becomes "Plan.xlsx", while "Plan.XLSX" stays as typed. An empty name would come out as
// the bare extension, which is why validationMessage() tests the typed text and not this result.
QString ExportDialog::workbookFileName(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        return trimmed;
    return trimmed + QStringLiteral(".xlsx");
}

// Brings every control in line with m_state and may be called at any time once the widgets exist.
// A new field of the state that is visible to the user needs its line here. The texts of the two
// name fields are left alone, since they are not part of the state.
void ExportDialog::refresh()
{
    // During a run the inputs are locked, so the choices a coroutine reads after an await are
    // still those the export started with.
    const bool idle = !m_state.exporting();
    for (std::size_t i = 0; i < m_formatButtons.size(); ++i) {
        m_formatButtons[i]->setChecked(static_cast<std::size_t>(m_state.format) == i);
        m_formatButtons[i]->setEnabled(idle);
    }
    m_pdfBlock->setVisible(m_state.format == ExportFormat::pdf);
    m_pdfBlock->setEnabled(idle);
    m_reportType->setCurrentIndex(static_cast<int>(m_state.reportType));
    m_pageSize->setCurrentIndex(static_cast<int>(m_state.pageSize));
    m_orientation->setCurrentIndex(static_cast<int>(m_state.orientation));
    m_logo->setChecked(m_state.includeSchoolLogo);
    m_combine->setChecked(m_state.combinePdfs);
    m_tableOfContents->setChecked(m_state.includeTableOfContents);

    const bool hasFolder = m_state.outputFolder && !m_state.outputFolder->isEmpty();
    m_folderLabel->setText(hasFolder ? *m_state.outputFolder : appStrings()->exportNoFolderSelected());
    // "No folder selected" reads as a hint, a chosen folder as the value.
    QPalette folderColours = m_folderLabel->palette();
    folderColours.setColor(QPalette::WindowText, hasFolder ? palette().color(QPalette::WindowText) : mutedColour(this));
    m_folderLabel->setPalette(folderColours);
    m_folderLabel->setToolTip(hasFolder ? *m_state.outputFolder : QString());
    m_browse->setEnabled(idle);
    m_folderNameBlock->setVisible(m_state.format == ExportFormat::html);
    m_fileNameBlock->setVisible(m_state.format == ExportFormat::excel);
    m_folderName->setEnabled(idle);
    m_fileName->setEnabled(idle);
    for (const auto& [type, box] : m_typeBoxes) {
        box->setChecked(std::ranges::find(m_state.selectedTypes, type) != m_state.selectedTypes.end());
        box->setEnabled(idle);
    }

    m_progressBlock->setVisible(m_state.exporting());
    m_progressBar->setValue(static_cast<int>(m_state.progress * 1000));
    m_status->setText(m_state.statusMessage);
    // Once cancelling has been asked for, the button goes away and the status text tells that the
    // run is winding down.
    m_progressCancel->setVisible(m_state.exporting() && !m_state.cancelling());
    // The close button is locked as well: a run is stopped through the cancel button of the
    // progress block.
    m_close->setEnabled(idle);
    m_export->setEnabled(idle);
}

// Returns the field whose name cannot be used, or nullptr when there is nothing to object to.
QLineEdit* ExportDialog::unsafeNameField() const
{
    // The name becomes one component of the written path: "A/../x" must never reach the exports.
    QLineEdit* field = m_state.format == ExportFormat::html ? m_folderName
        : m_state.format == ExportFormat::excel             ? m_fileName
                                                            : nullptr;
    if (!field)
        return nullptr;
    // The test runs on the name as it will be written, trimmed and for a workbook with its
    // extension, and not on the raw text.
    const QString name =
        m_state.format == ExportFormat::excel ? workbookFileName(field->text()) : field->text().trimmed();
    return isSafePathComponent(name) ? nullptr : field;
}

// Works for the fields made by addNameField(), whose parent is the block that also holds the error
// label.
QLabel* ExportDialog::errorLabelOf(const QLineEdit* field)
{
    return field->parentWidget()->findChild<QLabel*>(QStringLiteral("fieldError"));
}

QString ExportDialog::fieldError(const QLineEdit* field) const
{
    const QLabel* error = errorLabelOf(field);
    // isHidden() tells whether the label itself was hidden. isVisible() would also be false while
    // the dialog or the block is not on screen, and the message would be missed.
    return error->isHidden() ? QString() : error->text();
}

QCoro::Task<> ExportDialog::_startExport()
{
    // A missing choice is told in a message box; a name that cannot be used is told under its
    // field instead. Neither sets a token, so no run begins.
    if (const std::optional<QString> message = validationMessage()) {
        QCoro::Task<> showing = _showError(*message);
        co_await std::move(showing);
        co_return;
    }
    if (const QLineEdit* unsafe = unsafeNameField()) {
        QLabel* error = errorLabelOf(unsafe);
        error->setText(appStrings()->exportUnsafeName());
        error->show();
        co_return;
    }
    m_state.progress = 0;
    m_state.statusMessage = appStrings()->exportStartingProgress();
    // The format coroutines dereference the token at once, so it has to be set before one of them
    // starts. Each run gets a fresh one, since an earlier token may have been cancelled.
    m_state.token = CancellationToken();
    refresh();

    QPointer<ExportDialog> self(this);
    // A catch block cannot contain co_await, so the exception is kept here and shown after the
    // block.
    std::exception_ptr failure;
    try {
        QCoro::Task<> running = m_state.format == ExportFormat::html ? _exportHtml()
            : m_state.format == ExportFormat::pdf                    ? _exportPdf()
                                                                     : _exportExcel();
        co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    // The dialog was deleted during the export, and nobody is left to tell.
    if (!self)
        co_return;
    // The format coroutines end the run themselves on the paths where they show a result. This
    // call serves the exceptions that left them earlier; after a normal end it merely clears an
    // empty token.
    endRun();
    if (failure) {
        QCoro::Task<> showing = _showFailure(failure);
        co_await std::move(showing);
    }
}

// Clearing the token ends the run, and the refresh unlocks the controls and hides the progress.
// Called before a result is shown, so the dialog behind the message is ready again.
void ExportDialog::endRun()
{
    m_state.token.reset();
    refresh();
}

// Only asks for the stop. The run goes on until the exporter notices the token and returns, and
// endRun() follows then. A second request is ignored.
void ExportDialog::_cancelExport()
{
    if (!m_state.exporting() || m_state.cancelling())
        return;
    m_state.statusMessage = appStrings()->exportCancellingProgress();
    m_state.token->cancel();
    refresh();
}

// `fraction` runs from 0 to 1 over the whole export, not over one type.
void ExportDialog::showProgress(double fraction, const QString& message)
{
    m_state.progress = fraction;
    m_state.statusMessage = message;
    refresh();
}

QCoro::Task<> ExportDialog::_exportHtml()
{
    QPointer<ExportDialog> self(this);
    // A copy of the pointer keeps the exporters alive through the await, even if the dialog and
    // its own pointer are gone.
    const std::shared_ptr<Exporters> exporters = m_exporters;
    // Captures the guard and not `this`, because the exporter may still report progress after the
    // dialog was deleted.
    auto progress = [self](const ExportProgress& event) {
        if (self)
            self->showProgress(event.progress, event.message);
    };
    // Everything the export needs is read from the widgets, the state and the catalogue before the
    // first await.
    ExportConfig config;
    config.selectedTypes = {m_state.selectedTypes.begin(), m_state.selectedTypes.end()};
    config.baseFolder = *m_state.outputFolder;
    config.folderName = m_folderName->text().trimmed();
    config.labels = ViewerLabels::fromCatalogue(*appStrings());
    config.untitledSchool = appStrings()->schoolTreeViewNewTimetable();
    config.progressTexts = BundleProgressTexts::fromCatalogue(*appStrings());
    QCoro::Task<ExportResult> running = exporters->exportBundle(config, progress, *m_state.token);
    const ExportResult result = co_await std::move(running);
    if (!self)
        co_return;
    endRun();
    // Cancellation is looked at first, so a stopped run is told as such and not as a failure. A
    // failure can arrive here inside the result as well as by exception; an error in the result is
    // shown the same way _startExport() shows a thrown one.
    if (result.cancelled) {
        QCoro::Task<> showing = _showNothingWritten();
        co_await std::move(showing);
    } else if (result.success) {
        QCoro::Task<> showing = _showSuccess(result);
        co_await std::move(showing);
    } else if (result.error) {
        QCoro::Task<> showing = _showFailure(result.error);
        co_await std::move(showing);
    } else {
        // Data that failed the bundle's own checks: a fault of ours, whose list is for the log.
        ErrorLogger::logWarning(kLogContext, result.errorMessage.value_or(QStringLiteral("Export failed")));
        QCoro::Task<> showing = _showError(appStrings()->exportUnexpectedFailure());
        co_await std::move(showing);
    }
}

// `combine` is passed in and not read from the state, so the caller decides it for each call; the
// other values are the user's choices.
PDFExportConfig ExportDialog::pdfConfig(ExportType type, bool combine) const
{
    PDFExportConfig config;
    config.exportType = type;
    config.reportType = m_state.reportType;
    config.pageSize = m_state.pageSize;
    config.orientation = m_state.orientation;
    config.includeSchoolLogo = m_state.includeSchoolLogo;
    config.saveLocation = m_state.outputFolder;
    config.combinePdfs = combine;
    config.includeTableOfContents = m_state.includeTableOfContents;
    // Read here, on the interface's thread: the pages are painted on a worker.
    config.labels = PdfStrings::fromCatalogue(*appStrings());
    return config;
}

// Returns the paths of the written files. The exporters come by value, which keeps them alive
// until the coroutine ends, whatever happens to the dialog.
QCoro::Task<QStringList> ExportDialog::runPdfs(std::shared_ptr<Exporters> exporters)
{
    QPointer<ExportDialog> self(this);
    // The types and the token are copied, because the loop still uses them after awaits in which
    // the state may have gone away or changed.
    const std::vector<ExportType> types = m_state.selectedTypes;
    const CancellationToken token = *m_state.token;
    // Individual timetables that are to be combined go through a single call covering all the
    // types. Every other case takes the loop below, with one call per type.
    if (m_state.combinePdfs && m_state.reportType == ReportType::individualTimetables) {
        auto progress = [self](int current, int total) {
            if (self)
                self->showProgress(total == 0 ? 1.0 : double(current) / total,
                    appStrings()->exportGeneratingTimetables(current, total));
        };
        // The configuration holds one type, while the list is passed beside it; front() exists
        // because validationMessage() requires a selection.
        QCoro::Task<QStringList> running =
            exporters->generateCombinedPDF(types, pdfConfig(types.front(), true), progress, token);
        co_return co_await std::move(running);
    }
    QStringList written;
    const int runs = int(types.size());
    for (int run = 0; run < runs; ++run) {
        // Stops between two types and keeps what is already in `written`, so the message can tell
        // how many files there are.
        if (token.isCancelled())
            break;
        const ExportType type = types[std::size_t(run)];
        // The progress text names the type as its check box does; a type without a box is named by
        // toString().
        const auto box = std::find_if(
            m_typeBoxes.begin(), m_typeBoxes.end(), [type](const auto& entry) { return entry.first == type; });
        const QString typeText = box != m_typeBoxes.end() ? box->second->text() : toString(type);
        auto progress = [self, run, runs, typeText](int current, int total) {
            if (!self)
                return;
            // Each type takes an equal share of the bar. In the second of three runs (run 1) with
            // 5 of 10 pages done, the part is 0.5 and the bar stands at (1 + 0.5) / 3 = 0.5. A
            // type with nothing to do counts as complete, which also avoids a division by zero.
            const double part = total == 0 ? 1.0 : double(current) / total;
            self->showProgress((run + part) / runs, appStrings()->exportGeneratingTypePdfs(typeText, current, total));
        };
        QCoro::Task<QStringList> running =
            exporters->generatePDFs(pdfConfig(type, m_state.combinePdfs), progress, token);
        written += co_await std::move(running);
        // Another round would read the check boxes and the state of a dialog that no longer
        // exists.
        if (!self)
            break;
    }
    co_return written;
}

QCoro::Task<> ExportDialog::_exportPdf()
{
    QPointer<ExportDialog> self(this);
    // endRun() clears the token in the state, so a copy is needed to ask afterwards whether the
    // run was cancelled.
    const CancellationToken token = *m_state.token;
    QStringList written;
    std::exception_ptr failure;
    try {
        QCoro::Task<QStringList> running = runPdfs(m_exporters);
        written = co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    endRun();
    // Fetched whatever the outcome, though only the success message shows them.
    const QStringList warnings = m_exporters->takePdfWarnings();
    // An exception is told as a failure even when the user had also cancelled. A cancelled run
    // that returned normally tells how many files it left behind.
    if (failure) {
        QCoro::Task<> showing = _showFailure(failure);
        co_await std::move(showing);
    } else if (token.isCancelled()) {
        QCoro::Task<> showing = _showCancellationMessage(int(written.size()));
        co_await std::move(showing);
    } else {
        QCoro::Task<> showing = _showPdfSuccess(written, warnings);
        co_await std::move(showing);
    }
}

QCoro::Task<> ExportDialog::_exportExcel()
{
    QPointer<ExportDialog> self(this);
    // A folder "/data" and the name "Plan" give "/data/Plan.xlsx". The name was checked as one
    // path component before the run began.
    const QString path = *m_state.outputFolder + QLatin1Char('/') + workbookFileName(m_fileName->text());
    auto progress = [self](int done, int total) {
        if (self)
            self->showProgress(total == 0 ? 1.0 : double(done) / total, appStrings()->exportStartingProgress());
    };
    const std::shared_ptr<Exporters> exporters = m_exporters;
    // Stays empty when the export was cancelled, which selects the message below. Any other
    // exception passes through to _startExport() before endRun() is reached here.
    std::optional<QString> written;
    try {
        QCoro::Task<QString> running =
            exporters->exportWorkbook({m_state.selectedTypes.begin(), m_state.selectedTypes.end()}, path,
                ExcelStrings::fromCatalogue(*appStrings()), progress, *m_state.token);
        written = co_await std::move(running);
    } catch (const CancelledException&) {
        // Only the user's Cancel ends here; any other failure is reported by _startExport.
    }
    if (!self)
        co_return;
    endRun();
    QCoro::Task<> showing = written ? _showExcelSuccess(*written) : _showNothingWritten();
    co_await std::move(showing);
}

// Builds the alert without a button and without showing it. The caller adds the actions and shows
// it, either directly or through closeAfter(). The text can be selected, so an error can be
// copied.
AlertDialog* ExportDialog::messageDialog(const QString& title, const QString& text)
{
    auto* alert = new AlertDialog(title, this);
    auto* label = new QLabel(text, alert);
    label->setObjectName(QStringLiteral("message"));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    alert->addContent(label);
    return alert;
}

// Adds OK, shows the alert and then accepts the export dialog, which ends the wait in open(). Any
// further actions must be added before this call. Without an answer the export dialog stays open.
QCoro::Task<> ExportDialog::closeAfter(AlertDialog* alert)
{
    QPointer<ExportDialog> self(this);
    alert->addAction(appStrings()->ok(), 0, true);
    QCoro::Task<std::optional<int>> showing = showAlert(alert);
    const std::optional<int> answer = co_await std::move(showing);
    if (self && answer)
        accept();
}

// Unlike closeAfter(), this leaves the export dialog open, so the user can correct the input and
// try again. The text is taken by value because the coroutine may outlive the caller's string.
QCoro::Task<> ExportDialog::_showError(QString message)
{
    AlertDialog* alert = messageDialog(appStrings()->exportErrorTitle(), message);
    alert->addAction(appStrings()->ok(), 0, true);
    QCoro::Task<std::optional<int>> showing = showAlert(alert);
    co_await std::move(showing);
}

QCoro::Task<> ExportDialog::_showFailure(std::exception_ptr error)
{
    // The whole error, class and causes, is for the log; the user reads the catalogue's sentence.
    ErrorLogger::logError(kLogContext, QStringLiteral("export"), error);
    QCoro::Task<> showing = _showError(exportFailureMessage(*appStrings(), error));
    co_await std::move(showing);
}

QString ExportDialog::outputLocation() const
{
    return m_state.outputFolder && !m_state.outputFolder->isEmpty() ? *m_state.outputFolder
                                                                    : appStrings()->exportUnknownLocation();
}

QCoro::Task<> ExportDialog::_showPdfSuccess(QStringList files, QStringList warnings)
{
    // The folder is taken from the first file, which is where the files really went:
    // "/data/out/a.pdf" gives "/data/out". With no file written, the chosen folder is named.
    const QString location = files.isEmpty() ? outputLocation() : QFileInfo(files.front()).path();
    // A name that prints with empty boxes is told with the files, so it can be mended.
    QStringList body{appStrings()->exportPdfSuccessBody(files.size(), location)};
    body += warnings;
    QCoro::Task<> closing =
        closeAfter(messageDialog(appStrings()->exportPdfSuccessTitle(), body.join(QStringLiteral("\n\n"))));
    co_await std::move(closing);
}

// `count` is the number of files finished before the stop; they stay on disk, so the message names
// the folder too.
QCoro::Task<> ExportDialog::_showCancellationMessage(int count)
{
    QCoro::Task<> closing = closeAfter(messageDialog(
        appStrings()->exportPdfCancelledTitle(), appStrings()->exportPdfCancelledBody(count, outputLocation())));
    co_await std::move(closing);
}

// Used when a bundle or workbook export was cancelled; a cancelled PDF run has its own message
// with a count.
QCoro::Task<> ExportDialog::_showNothingWritten()
{
    QCoro::Task<> closing =
        closeAfter(messageDialog(appStrings()->exportCancelledTitle(), appStrings()->exportCancelledBody()));
    co_await std::move(closing);
}

// The button opens the parent of `path`: for "/data/Plan.xlsx" and for a bundle in "/data/web"
// alike that is "/data". As with messageDialog(), the closing button is left to closeAfter().
AlertDialog* ExportDialog::pathDialog(const QString& title, const QString& heading, const QString& path)
{
    auto* alert = new AlertDialog(title, this);
    auto* body = new QWidget(alert);
    body->setFixedWidth(460);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* label = new QLabel(heading, body);
    label->setObjectName(QStringLiteral("message"));
    column->addWidget(label);
    auto* pathLabel = new QLabel(path, body);
    pathLabel->setObjectName(QStringLiteral("path"));
    pathLabel->setWordWrap(true);
    pathLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pathLabel->setStyleSheet(QStringLiteral("font-family: monospace;"));
    column->addWidget(pathLabel);
    alert->addContent(body);
    // The folder holding the written workbook or bundle.
    addKeepOpenAction(alert, appStrings()->exportOpenFolderButton(), this,
        [this, folder = QFileInfo(path).path()] { openFolder(folder); });
    return alert;
}

QCoro::Task<> ExportDialog::_showExcelSuccess(QString path)
{
    QCoro::Task<> closing =
        closeAfter(pathDialog(appStrings()->exportExcelSuccessTitle(), appStrings()->exportExcelSuccessBody(), path));
    co_await std::move(closing);
}

QCoro::Task<> ExportDialog::_showSuccess(ExportResult result)
{
    // `folder` is captured by the button's handler below, so it is copied there and does not
    // depend on this coroutine's frame.
    const QString folder = result.outputPath.value_or(QString());
    AlertDialog* alert =
        pathDialog(appStrings()->exportSuccessTitle(), appStrings()->exportSuccessItems(result.itemCount), folder);
    alert->addContent(httpServerNotice(alert));
    // The instructions open on top of this alert, which stays so that the user can return to it.
    addKeepOpenAction(alert, appStrings()->exportHowToViewButton(), this, [this, folder] {
        runDetached(_showHttpServerInstructions(folder), QStringLiteral("ExportDialog::_showHttpServerInstructions"));
    });
    QCoro::Task<> closing = closeAfter(alert);
    co_await std::move(closing);
}

QWidget* ExportDialog::httpServerNotice(QWidget* parent) const
{
    const AppTheme& theme = AppTheme::of(this);
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("noticeBox"));
    box->setFixedWidth(460);
    // The rule is bound to the object name, so the background and the round corners apply to the
    // frame and not to the labels inside it.
    box->setStyleSheet(
        QStringLiteral("#noticeBox { background: %1; border-radius: 8px; }").arg(theme.roles.primaryContainer.name()));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    row->addWidget(
        new IconLabel(materialIconName(icons::info), 20, theme.roles.onPrimaryContainer, box), 0, Qt::AlignTop);
    auto* text = new QLabel(appStrings()->exportHttpServerNotice(), box);
    text->setObjectName(QStringLiteral("notice"));
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(theme.roles.onPrimaryContainer.name()));
    row->addWidget(text, 1);
    return box;
}

void ExportDialog::openFolder(const QString& folder)
{
    // A desktop that cannot open it leaves the path on screen to copy.
    m_desktop.openUrl(QUrl::fromLocalFile(folder));
}

// Gives a command to paste into a POSIX shell. The server starts only when the change of folder
// succeeded, and listens on the loopback interface alone, so other machines cannot reach it.
QString ExportDialog::posixServerCommand(const QString& folder)
{
    QString quoted = folder;
    // Inside single quotes a shell takes everything literally except the quote itself. Each quote
    // therefore closes the string, adds an escaped quote and opens it again: it's becomes
    // 'it'\''s' in the finished command.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QStringLiteral("cd '%1' && python3 -m http.server 8000 --bind 127.0.0.1").arg(quoted);
}

// Returns nothing for a folder that cannot be written into the command: a double quote would end
// the quoted path, and the Windows command prompt expands percent signs even between quotes. The
// /d switch lets cd change the drive as well as the folder.
std::optional<QString> ExportDialog::windowsServerCommand(const QString& folder)
{
    if (folder.contains(QLatin1Char('"')) || folder.contains(QLatin1Char('%')))
        return std::nullopt;
    return QStringLiteral("cd /d \"%1\" && python -m http.server 8000 --bind 127.0.0.1").arg(folder);
}

QCoro::Task<> ExportDialog::_showHttpServerInstructions(QString folder)
{
    const auto strings = appStrings();
    auto* alert = new AlertDialog(strings->exportServerTitle(), this);
    auto* body = new QWidget(alert);
    body->setFixedWidth(520);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* intro = new QLabel(strings->exportServerIntro(), body);
    intro->setWordWrap(true);
    column->addWidget(intro);
    column->addSpacing(kGap);
    column->addWidget(new CommandBlock(strings->exportServerMacLinux(), posixServerCommand(folder), m_desktop, body));
    column->addSpacing(kGap);
    // Without a command for this folder the heading still appears, followed by an explanation in
    // place of the copy button.
    if (const std::optional<QString> windows = windowsServerCommand(folder)) {
        column->addWidget(new CommandBlock(strings->exportServerWindows(), *windows, m_desktop, body));
    } else {
        column->addWidget(boldLabel(strings->exportServerWindows(), body));
        QLabel* refused = helperLabel(strings->exportServerWindowsUnquotable(), body);
        refused->setObjectName(QStringLiteral("windowsRefused"));
        column->addWidget(refused);
    }
    column->addSpacing(6);
    column->addWidget(helperLabel(strings->exportServerWindowsNote(), body));
    column->addSpacing(kGap);
    column->addWidget(new QLabel(strings->exportServerThenOpen(), body));
    // The address goes with the port written in the two commands, so a change of port has to be
    // made in all three places.
    auto* address = new QLabel(QString::fromLatin1(kServerAddress), body);
    address->setObjectName(QStringLiteral("address"));
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    address->setStyleSheet(QStringLiteral("font-family: monospace; font-weight: bold; color: palette(highlight);"));
    column->addWidget(address);
    alert->addContent(body);
    // Opens the exported folder itself, whereas the same button in pathDialog() opens its parent.
    addKeepOpenAction(alert, strings->exportOpenFolderButton(), this, [this, folder] { openFolder(folder); });
    alert->addAction(strings->close(), 0, true);
    // Shown directly and not through closeAfter(), so closing the instructions leaves the export
    // dialog and the success message open.
    QCoro::Task<std::optional<int>> showing = showAlert(alert);
    co_await std::move(showing);
}

ExportDialog::CommandBlock::CommandBlock(
    const QString& label, const QString& command, DesktopServices& desktop, QWidget* parent)
    : QWidget(parent)
    , m_command(command)
    , m_desktop(desktop)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(boldLabel(label, this));
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("commandBox"));
    // Bound to the object name, so the border is drawn round the box and not round the label and
    // the button in it.
    box->setStyleSheet(QStringLiteral("#commandBox { border: 1px solid palette(mid); border-radius: 6px; "
                                      "background: palette(alternate-base); }"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    auto* text = new QLabel(command, box);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setStyleSheet(QStringLiteral("font-family: monospace;"));
    m_button = new QToolButton(box);
    m_button->setAutoRaise(true);
    m_button->setIconSize(QSize(18, 18));
    row->addWidget(text, 1);
    row->addWidget(m_button);
    column->addWidget(box);
    connect(m_button, &QToolButton::clicked, this, &CommandBlock::_copy);
    // Gives the button its first text and tooltip; it has none until then.
    setCopied(false);
}

ExportDialog::CommandBlock::~CommandBlock() = default;

// The clipboard gets the stored command and not the label's text, so the wrapping on screen has no
// effect on what is pasted.
void ExportDialog::CommandBlock::_copy()
{
    m_desktop.setClipboardText(m_command);
    setCopied(true);
    // Replacing the handle cancels a reset still pending from an earlier copy.
    m_reset = Clock::current().singleShot(std::chrono::seconds(2), [this] { setCopied(false); });
}

// Both states set tooltip, font, text and style, so the reset undoes everything the copy changed.
// Font and text must change together, because the check mark needs the icon font and the word
// needs the normal one.
void ExportDialog::CommandBlock::setCopied(bool copied)
{
    m_button->setToolTip(copied ? appStrings()->exportServerCopied() : appStrings()->exportServerCopy());
    // The check mark comes from the icon font; "Copy" stays a word, which reads plainly.
    m_button->setFont(copied ? materialIconFont(18) : font());
    m_button->setText(copied ? materialIconName(icons::check) : appStrings()->exportServerCopy());
    m_button->setStyleSheet(copied ? QStringLiteral("color: palette(highlight);") : QString());
}

}  // namespace kt
