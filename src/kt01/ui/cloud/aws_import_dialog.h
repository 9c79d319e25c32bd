// The administrators' cloud import: lists the solver results uploaded in a date range, filters
// them by school, downloads one, writes it as a document file into a private temporary folder,
// opens it with a window and starts Save As so the user keeps it under a name of their choice.
// Failures are shown in the dialog's banner; nothing is raised or logged (the token least of all).
#pragma once

#include <optional>
#include <vector>

#include <QDate>
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "kt01/services/online/solver_results_browser.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kt {

class CloudImportWorkspace;

class AwsImportDialog : public QDialog {
    Q_OBJECT
public:
    // Answers a date picker: the chosen date, none when cancelled.
    using DatePicker = std::function<std::optional<QDate>(QWidget* parent, QDate initial, QDate first, QDate last)>;

    AwsImportDialog(
        QString token, ServiceEndpoint endpoint, CloudImportWorkspace& workspace, QWidget* parent = nullptr);
    ~AwsImportDialog() override;

    void setDatePicker(DatePicker picker) { m_datePicker = std::move(picker); }

    // "07/03/2025"
    static QString displayDate(const QDate& date);
    // The local time of an ISO date-time as "07/03/2025  14:05"; unparsable text unchanged.
    static QString displayDateTime(const QString& iso);

    QCoro::Task<> search();
    QCoro::Task<> loadFile(SolverResultEntry entry);
    void pickFromDate();
    void pickToDate();
    void selectSchool(const QString& name);

    QDate fromDate() const { return m_fromDate; }
    QDate toDate() const { return m_toDate; }
    bool isLoading() const { return m_loading; }
    bool hasSearched() const { return m_searched; }
    const std::optional<QString>& error() const { return m_error; }
    const std::vector<SolverResultEntry>& items() const { return m_items; }
    const QStringList& schoolNames() const { return m_schoolNames; }
    const std::optional<QString>& selectedSchool() const { return m_selectedSchool; }
    const std::optional<QString>& loadingId() const { return m_loadingId; }
    // The entries of the selected school, in the order received.
    std::vector<SolverResultEntry> visibleEntries() const;
    // The path of the last written file; empty before.
    const QString& writtenPath() const { return m_writtenPath; }

    // Parts the tests drive.
    QLineEdit* fromField() const { return m_fromField; }
    QLineEdit* toField() const { return m_toField; }
    QPushButton* searchButton() const { return m_searchButton; }
    QLabel* errorLabel() const { return m_errorText; }
    QWidget* errorBanner() const { return m_errorBanner; }
    QWidget* resultsBlock() const { return m_results; }
    QLabel* noResultsLabel() const { return m_noResults; }
    QComboBox* schoolBox() const { return m_schoolBox; }
    QLabel* countLabel() const { return m_count; }
    const std::vector<QPushButton*>& loadButtons() const { return m_loadButtons; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildDateRow();
    QWidget* buildErrorBanner();
    QWidget* buildResults();
    void clearResults();
    void setError(std::optional<QString> error);
    void refresh();
    void rebuildEntries();
    SolverResultsBrowser browser() const;

    QString m_token;
    ServiceEndpoint m_endpoint;
    CloudImportWorkspace& m_workspace;
    DatePicker m_datePicker;
    QDate m_fromDate;
    QDate m_toDate;
    bool m_loading = false;
    bool m_searched = false;
    std::optional<QString> m_error;
    std::vector<SolverResultEntry> m_items;
    QStringList m_schoolNames;
    std::optional<QString> m_selectedSchool;
    std::optional<QString> m_loadingId;
    QString m_writtenPath;
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);

    QLineEdit* m_fromField = nullptr;
    QLineEdit* m_toField = nullptr;
    QPushButton* m_searchButton = nullptr;
    QWidget* m_errorBanner = nullptr;
    QLabel* m_errorText = nullptr;
    QWidget* m_results = nullptr;
    QLabel* m_noResults = nullptr;
    QWidget* m_schoolBlock = nullptr;
    QComboBox* m_schoolBox = nullptr;
    QLabel* m_count = nullptr;
    QVBoxLayout* m_entryList = nullptr;
    std::vector<QPushButton*> m_loadButtons;
};

}  // namespace kt
