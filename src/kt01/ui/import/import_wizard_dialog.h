// The import wizard: the user picks the program the data comes from, the file (or, for Untis, the
// export folder) and where the new document goes; the format's converter writes the document,
// which then opens in a window of its own, with the converter's warnings shown as messages. An
// import never writes over a document that is open. Cancel stays available while the file
// converts: it stops the conversion, which writes nothing, and closes the wizard. Opened by the
// toolbar's Import through the dialog launcher; the wizard deletes itself once closed.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include <QPointer>
#include <qcoro/qcorotask.h>

#include "kt01/ui/dialogs/object_dialog.h"
#include "kt01/ui/import/import_formats.h"
#include "kt01/utils/cancellation_token.h"

class QButtonGroup;
class QPushButton;
class QRadioButton;

namespace kt {

class AlertDialog;
class ImportWizardWorkspace;

class ImportWizardDialog : public ObjectDialog {
    Q_OBJECT
public:
    static constexpr int kContentWidth = 400;
    static inline const QString kInitialFormat = QStringLiteral("brevant");

    // `formats` in the order listed; the workspace must outlive the wizard.
    ImportWizardDialog(ImportWizardWorkspace& workspace, std::vector<ImportFormat> formats = importFormats(),
        QWidget* parent = nullptr);

    // Shows the wizard over the parent and completes once it has closed.
    static QCoro::Task<> open(ImportWizardWorkspace& workspace, QWidget* parent);

    // "brevant" at first, or the first format that can be chosen when Brevant cannot.
    const QString& selectedFormat() const { return m_selected; }
    // Ignored for an unknown key, a format without converter and while converting.
    void selectFormat(const QString& key);
    bool isConverting() const { return m_converting; }

    QRadioButton* choice(const QString& key) const;
    QPushButton* downloadButton() const { return m_download; }
    QWidget* convertingIndicator() const { return m_convertingRow; }

    // What a refused input's faults are (ImportFaultsException): the introduction and a line each.
    struct Faults {
        QString intro;
        QStringList lines;
    };
    // The dialog listing them, a bulleted line per fault under the introduction.
    static AlertDialog* faultsDialog(const Faults& faults, QWidget* parent);

    // While the file converts: stops the conversion and closes. Ignored once the converted
    // document is opening, which nothing may interrupt.
    void reject() override;

protected:
    QCoro::Task<bool> save() override;

private:
    struct Paths {
        QString input;
        QString output;
    };

    // Asks where to save the blank spreadsheet template and writes it there.
    QCoro::Task<> _downloadTemplate();

    // Next: asks for the input and the output, converts, opens the new document and reports.
    // True once the document is open (the wizard then closes); false when the attempt ended
    // otherwise (cancelled, already open, refused, failed), leaving the wizard open.
    QCoro::Task<bool> _handleNext();
    // Shows faultsDialog; completes once it is closed.
    static QCoro::Task<> _showFaults(Faults faults, QWidget* parent);

    void buildChoices();
    QWidget* buildTemplateHint(QWidget* parent);
    QWidget* buildConvertingRow(QWidget* parent);
    const ImportFormat& selectedEntry() const;
    // `cancellable`: the converter is running, so Cancel stops it.
    void setConverting(bool converting, bool cancellable = false);
    void refresh();
    QCoro::Task<std::optional<Paths>> askPaths(ImportFormat format);
    static QCoro::Task<> openImported(
        ImportWizardWorkspace& workspace, ImportConversionResult result, QPointer<ImportWizardDialog> wizard);

    ImportWizardWorkspace& m_workspace;
    std::vector<ImportFormat> m_formats;
    QString m_selected;
    bool m_converting = false;
    // The running conversion's token, while Cancel may stop it.
    std::optional<CancellationToken> m_cancellation;
    QButtonGroup* m_group = nullptr;
    std::map<QString, QRadioButton*> m_choices;
    QWidget* m_templateHint = nullptr;
    QPushButton* m_download = nullptr;
    QWidget* m_convertingRow = nullptr;
};

}  // namespace kt
