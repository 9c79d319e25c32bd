// The one place from which the user exports the open document's timetables: a web bundle, PDF files
// or a spreadsheet workbook. It collects the options, checks them, runs one export with progress and
// a Cancel button, and reports the outcome in follow-up dialogs. It only reads the school.
//
// Ownership: a heap dialog opened with answerOf over the toolbar; the school, the preference store
// and the desktop services belong to the caller and outlive it. The exporters it runs are the real
// ones over the school unless a test hands it others.
#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QDialog>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "kt01/export/export_models.h"
#include "kt01/export/pdf/pdf_export_config.h"
#include "kt01/utils/cancellation_token.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace kt {

class AlertDialog;
class DesktopServices;
class Exporters;
class PreferenceStore;
class School;

// What the dialog's controls stand for; the widgets show it and write it back.
struct ExportDialogState {
    ExportFormat format = ExportFormat::html;
    // In the order the user ticked them: the PDF runs follow it.
    std::vector<ExportType> selectedTypes;
    std::optional<QString> outputFolder;
    ReportType reportType = ReportType::individualTimetables;
    PageSize pageSize = PageSize::a4;
    PageOrientation orientation = PageOrientation::landscape;
    bool includeSchoolLogo = true;
    bool combinePdfs = false;
    bool includeTableOfContents = false;
    double progress = 0;
    QString statusMessage;
    // Held while an export runs; Cancel cancels it.
    std::optional<CancellationToken> token;

    bool exporting() const { return token.has_value(); }
    bool cancelling() const { return token && token->isCancelled(); }
};

class ExportDialog : public QDialog {
    Q_OBJECT
public:
    // The preference key of the last base folder chosen with Browse.
    static constexpr const char* kLastExportPathKey = "last_export_path";

    // Without `exporters` the dialog runs the real exports over `school`.
    ExportDialog(const School& school, PreferenceStore& preferences, DesktopServices& desktop,
        QWidget* parent = nullptr, std::shared_ptr<Exporters> exporters = nullptr);
    ~ExportDialog() override;

    // Shows a new dialog modally over `parent`; ends when it has closed.
    static QCoro::Task<> open(
        const School& school, PreferenceStore& preferences, DesktopServices& desktop, QWidget* parent);

    const ExportDialogState& state() const { return m_state; }

    QAbstractButton* formatButton(ExportFormat format) const;
    QCheckBox* typeBox(ExportType type) const;
    QWidget* pdfBlock() const { return m_pdfBlock; }
    QComboBox* reportTypeBox() const { return m_reportType; }
    QComboBox* pageSizeBox() const { return m_pageSize; }
    QComboBox* orientationBox() const { return m_orientation; }
    QCheckBox* logoBox() const { return m_logo; }
    QCheckBox* combineBox() const { return m_combine; }
    QCheckBox* tableOfContentsBox() const { return m_tableOfContents; }
    QLabel* outputFolderLabel() const { return m_folderLabel; }
    QPushButton* browseButton() const { return m_browse; }
    QLineEdit* folderNameField() const { return m_folderName; }
    QLineEdit* fileNameField() const { return m_fileName; }
    QProgressBar* progressBar() const { return m_progressBar; }
    QLabel* statusLabel() const { return m_status; }
    QPushButton* progressCancelButton() const { return m_progressCancel; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* closeButton() const { return m_close; }

    void selectFormat(ExportFormat format);

    // The message under a name field after a refused export, or empty.
    QString fieldError(const QLineEdit* field) const;

    // The first failing check of the options, or none; the order is fixed (types, folder, names).
    std::optional<QString> validationMessage() const;
    // "Timetable_<school>_<yyyyMMdd>" for the given day.
    static QString presetName(const QString& schoolName, const QDate& day);
    // The address the local server answers on: it listens on the loopback only.
    static constexpr const char* kServerAddress = "http://127.0.0.1:8000/";
    // The command that serves the folder, the folder in POSIX single quotes.
    static QString posixServerCommand(const QString& folder);
    // The same for the Windows command line, or none when the folder holds '"' or '%', which it
    // cannot quote.
    static std::optional<QString> windowsServerCommand(const QString& folder);
    // The trimmed name with ".xlsx" appended unless it already ends so, in any case.
    static QString workbookFileName(const QString& name);

private:
    class CommandBlock;

    QCoro::Task<> _selectOutputFolder();
    // Checks the options and runs the export of the selected format; ends when its result dialog
    // has been answered.
    QCoro::Task<> _startExport();
    // School-wide reports print on A0, individual timetables on A4; both landscape.
    void _applyPdfDefaults();
    void _cancelExport();
    // The instructions for viewing the bundle in `folder`; ends when they are closed.
    QCoro::Task<> _showHttpServerInstructions(QString folder);
    QWidget* buildFormatRow();
    QWidget* buildPdfBlock();
    QWidget* buildFolderRow();
    QWidget* buildItemsBlock();
    QWidget* buildProgressBlock();
    QLineEdit* addNameField(
        QVBoxLayout* column, QWidget** block, const QString& label, const QString& hint, const QString& helper);
    void _loadLastExportPath();
    // The shown name field whose value is not one safe path component, or null.
    QLineEdit* unsafeNameField() const;
    // The message label under a name field.
    static QLabel* errorLabelOf(const QLineEdit* field);
    void showProgress(double fraction, const QString& message);
    // Back to idle once a run has ended, before its outcome is shown: a message about a finished
    // run must not sit over a progress bar with a live Cancel button.
    void endRun();
    QCoro::Task<> _exportHtml();
    QCoro::Task<> _exportPdf();
    QCoro::Task<> _exportExcel();
    QCoro::Task<QStringList> runPdfs(std::shared_ptr<Exporters> exporters);
    PDFExportConfig pdfConfig(ExportType type, bool combine) const;
    QString outputLocation() const;
    AlertDialog* messageDialog(const QString& title, const QString& text);
    AlertDialog* pathDialog(const QString& title, const QString& heading, const QString& path);
    // Shows the message with "OK", which closes it and then this dialog.
    QCoro::Task<> closeAfter(AlertDialog* alert);
    QCoro::Task<> _showError(QString message);
    // Logs the whole error and shows the catalogue's sentence for it.
    QCoro::Task<> _showFailure(std::exception_ptr error);
    QCoro::Task<> _showPdfSuccess(QStringList files, QStringList warnings);
    QCoro::Task<> _showCancellationMessage(int count);
    // A web or spreadsheet run stopped by Cancel leaves nothing behind.
    QCoro::Task<> _showNothingWritten();
    QCoro::Task<> _showExcelSuccess(QString path);
    QCoro::Task<> _showSuccess(ExportResult result);
    // The tinted box of the web success message that says how to view the bundle.
    QWidget* httpServerNotice(QWidget* parent) const;
    void openFolder(const QString& folder);
    void setType(ExportType type, bool selected);
    void refresh();

    const School& m_school;
    PreferenceStore& m_preferences;
    DesktopServices& m_desktop;
    // Shared with the run in progress, which may outlive the dialog.
    std::shared_ptr<Exporters> m_exporters;
    ExportDialogState m_state;

    std::vector<QAbstractButton*> m_formatButtons;
    std::vector<std::pair<ExportType, QCheckBox*>> m_typeBoxes;
    QWidget* m_pdfBlock = nullptr;
    QComboBox* m_reportType = nullptr;
    QComboBox* m_pageSize = nullptr;
    QComboBox* m_orientation = nullptr;
    QCheckBox* m_logo = nullptr;
    QCheckBox* m_combine = nullptr;
    QCheckBox* m_tableOfContents = nullptr;
    QLabel* m_folderLabel = nullptr;
    QPushButton* m_browse = nullptr;
    QWidget* m_folderNameBlock = nullptr;
    QLineEdit* m_folderName = nullptr;
    QWidget* m_fileNameBlock = nullptr;
    QLineEdit* m_fileName = nullptr;
    QWidget* m_progressBlock = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_progressCancel = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_export = nullptr;
};

}  // namespace kt
