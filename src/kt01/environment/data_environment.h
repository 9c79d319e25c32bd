// One open document: its School, header, file path, problem list, the history and stream of its
// change records, the dirty flag, and the loading and saving guards. Windows and panels edit the
// model and report a DataChange here; the document broadcasts it, marks itself changed (which
// schedules its backup) and marks validation stale. The checks see it only as a CheckedDocument.
// The workspace owns one per open file.
//
// Its members are defined in four files: data_environment.cpp (changes, history, dirty flag,
// validation), data_environment_file.cpp (loading, saving, backups), solve_pipeline.cpp (running a
// solve) and pending_solutions.cpp (solver answers waiting to be applied).
//
// Ownership: the DataEnvironment owns its School (std::unique_ptr), which owns every model
// object; a school replaced by loading is kept until the document is destroyed, so pointers
// taken from it never dangle while the document lives.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QSet>
#include <QString>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include "kt01/environment/backup_service.h"
#include "kt01/environment/change_stream.h"
#include "kt01/environment/data_change.h"
#include "kt01/environment/document_file.h"
#include "kt01/environment/document_metadata.h"
#include "kt01/environment/solver_services.h"
#include "kt01/environment/solver_state.h"
#include "kt01/services/history/undo_redo_service.h"
#include "kt01/utils/notifier.h"
#include "kt01/utils/wait_list.h"
#include "kt01/validation/checked_document.h"
#include "kt01/validation/timetable_problem.h"
#include "kt01/validation/validation_engine.h"

namespace kt {

class School;
class Session;

class DataEnvironment : public Notifier, public CheckedDocument {
public:
    // Without metadata, a header is made for the path. Starts clean, with the one "validation not
    // performed" problem that blocks the solver until a check has run. Does not notify.
    DataEnvironment(QString filePath, std::unique_ptr<School> school, std::optional<DocumentMetadata> metadata = {});
    ~DataEnvironment() override;

    // ---- State ----
    const QString& filePath() const { return m_filePath; }
    // Save As moves the document to another file.
    void setFilePath(const QString& path) { m_filePath = path; }
    School& school() const override { return *m_school; }
    DocumentMetadata& metadata() { return m_metadata; }
    const DocumentMetadata& metadata() const { return m_metadata; }
    bool hasUnsavedChanges() const { return m_hasUnsavedChanges; }
    bool isLoading() const { return m_isLoading; }
    bool isSaving() const { return m_isSaving; }
    bool isDisposed() const { return m_disposed; }
    bool isUseRooms() const;
    const std::vector<DataChange>& changeHistory() const { return m_changeHistory; }
    UndoRedoService& undoRedoService() { return m_undoRedo; }
    bool isTemporaryFilePath() const { return isTemporaryDocumentPath(m_filePath); }

    // ---- Problems ----
    // The current findings.
    const std::vector<TimetableProblem>& problems() const { return m_problems; }
    // Moves on whenever the findings change, to a value no findings of any document had before:
    // the document notifies on every step of a solve, and views that re-read thousands of
    // findings each time held the window for seconds.
    std::uint64_t problemsRevision() const { return m_problemsRevision; }
    void addProblem(TimetableProblem problem)
    {
        m_problems.push_back(std::move(problem));
        m_problemsRevision = nextProblemsRevision();
    }
    // Removes every finding of that kind.
    void removeProblems(ProblemType type);
    void setProblems(std::vector<TimetableProblem> problems)
    {
        m_problems = std::move(problems);
        m_problemsRevision = nextProblemsRevision();
    }
    bool hasFatalErrors() const;

    // ---- Windows ----
    const QSet<QString>& registeredWindowIds() const { return m_windowIds; }
    void registerWindow(const QString& windowId);
    void unregisterWindow(const QString& windowId);

    // ---- Changes ----
    ChangeStream& changeStream() { return m_changeStream; }
    // Reports a change already made to the model: recorded, streamed, and (unless it is a load
    // or save record) the document is marked changed and validation stale. Never raises.
    void broadcastChange(const DataChange& change);
    // Applies a session placement, a school rename, ... to the model, then broadcasts it whether
    // or not it applied. Never raises.
    void applyChange(const DataChange& change);
    // Sets the dirty flag and (re)schedules the automatic backup. Does not notify.
    void markAsChanged();
    // Whether the session belongs to the accepted part of a solver proposal: its lecture's group
    // or one of its lecture's teachers is among the chosen ids.
    static bool sessionInSelection(
        const Session& session, const QSet<QString>& groupIds, const QSet<QString>& professorIds);

    // ---- The document file ----
    // Writes {"metadata", "school"} to the file atomically; on success the version counts up,
    // the document is clean, the history is cleared and the backup discarded. A failure leaves
    // the old file, the version and the dirty flag as they were, records a problem and raises.
    // A save asked for while one runs raises StateError: it did not save.
    QCoro::Task<> saveToFile();
    // Replaces the header and the school by the file's; the file's own name and path are
    // ignored. A failure records a problem and raises; the previous school stays.
    QCoro::Task<> loadFromFile();
    // {"school", "metadata", "problems"}
    Json exportToJson() const;
    // Renames every course's Break and Lunch lectures; marks nothing changed.
    void applyLocalizedBreakLunchNames(const QString& breakName, const QString& lunchName);
    // Deletes the backup file beside the document, if there is one; raises on failure.
    void discardBackup() { m_backup.discardBackup(); }
    // Tests inject failing file operations.
    void setFileWriter(DocumentFile::Writer writer) { m_writeFile = std::move(writer); }

    // ---- Hooks the workspace, validation and backups fill ----
    // Called when the backup timer fires while the document is still dirty and not saving.
    void setBackupAction(std::function<void()> action) { m_backupAction = std::move(action); }
    // ---- Validation runs ----
    static constexpr std::chrono::seconds kValidationTimeLimit{30};
    static constexpr std::chrono::seconds kAutoValidationInterval{300};
    // After the first run, a change adds one "Re-check Required" error (once until the next
    // run); before it, or during a run, nothing. `notify` tells listeners.
    void markValidationStale(bool notify = false);
    // Runs every check with the time limit; findings replace the problem list. Never raises; a
    // run asked for while one runs waits for that run and completes with it.
    QCoro::Task<> validateTimetable();
    bool isValidating() const { return m_isValidating; }
    bool hasValidated() const { return m_hasValidated; }
    // Re-runs the check every interval until a run leaves the problem list empty.
    void startAutoValidation();
    void stopAutoValidation();
    const std::optional<Timestamp>& autoValidationCycleStart() const { return m_autoValidationCycleStart; }
    bool isAutoValidating() const { return m_autoValidationTimer.isActive(); }
    ValidationEngine& validationEngine() { return *m_validationEngine; }
    // Tests shorten the limits.
    void setValidationTimeLimit(std::chrono::milliseconds limit) { m_validationTimeLimit = limit; }
    void setAutoValidationInterval(std::chrono::milliseconds interval) { m_autoValidationTimer.setInterval(interval); }
    // The document's backup file and its pending automatic backup.
    BackupService& backup() { return m_backup; }
    // Writes the backup now, unless a save is running. Never raises.
    QCoro::Task<> doBackup();
    bool checkForBackup() const { return m_backup.checkForBackup(); }
    // Replaces the school and the header by the backup's, keeping the document's own file name
    // and path where the backup has none; the document is then dirty with an empty undo history.
    // Without a backup nothing changes; an unreadable backup raises and changes nothing.
    QCoro::Task<> restoreBackup();

    // ---- Solver runs (the pipeline is SolvePipeline) ----
    // Places the movable sessions as a pending solution. isAdmin and the access token only decide
    // the upload of a heuristic result. Does nothing while a run is in progress. Never raises: an
    // error ends the run with the status "Error: <error>".
    QCoro::Task<> runSolver(bool isAdmin, std::optional<QString> token);
    // While a run is in progress: asks it to stop and write nothing.
    void cancelSolver();
    // While a run is in progress: asks it to stop and write the best result found so far.
    void requestBestSolution();
    bool isSolving() const { return m_solverState.isSolving(); }
    SolverState& solverState() { return m_solverState; }
    const SolverState& solverState() const { return m_solverState; }
    const std::vector<SolverMovedSession>& solverMovedWished() const { return m_solverState.movedWished(); }
    bool hasPendingSolverSolution() const { return m_solverState.hasPendingSolution(); }
    SolverServices& solverServices() { return m_solverServices; }
    const SolverServices& solverServices() const { return m_solverServices; }
    // A status line with its fraction; notifies the document's listeners.
    void updateSolverProgress(const QString& text, double fraction);
    // The fraction only, for the progress bar; the document's listeners are not told.
    void updateSolverProgressOnly(double fraction);
    // The step the constraint engine reports; notifies the document's listeners.
    void updateSolverPhase(SolverPhase phase);
    // The constraint search's figures; notifies the document's listeners.
    void updateSearchFigures(const SearchFigures& figures);
    // Accepts the pending solution: its sessions become fixed. With groupIds, only the sessions
    // of those groups and of professorIds; the others are freed.
    void applyPendingSolution(
        const std::optional<QSet<QString>>& groupIds = {}, const std::optional<QSet<QString>>& professorIds = {});
    // Puts the user's placements back where they stood before the run, as free sessions without
    // room, and frees the solver's other placements.
    void discardPendingSolution();

    // Gives the school to the document that takes this one's place (Save As) and keeps an empty
    // one, so this document no longer hears or changes it.
    std::unique_ptr<School> handOverSchool();

    // Stops the timers, stops listening to the school, closes the stream and drops listeners;
    // afterwards nothing is written or notified.
    void dispose();

private:
    void applyChangeToModel(const DataChange& change);
    void applySessionChange(const DataChange& change);
    void listenToSchool();
    void onSchoolChanged();
    void addValidationNotPerformedProblem();
    void writeDocument();
    void readDocument();
    void replaceSchool(std::unique_ptr<School> school);
    void recordSaveFailure(const std::exception& error);
    void recordLoadFailure(const std::exception& error);
    QCoro::Task<> performValidation();
    QCoro::Task<> runAutoValidation();
    // Added when the time limit passes, when the walk fails, and when the model is out of date.
    void addSchoolProblem(const QString& title, const QString& description, ProblemSeverity severity,
        ProblemType type = ProblemType::none, std::optional<QString> entityType = {});

    QString m_filePath;
    DocumentMetadata m_metadata;
    bool m_hasUnsavedChanges = false;
    bool m_isLoading = false;
    bool m_isSaving = false;
    bool m_disposed = false;
    bool m_isValidating = false;
    bool m_hasValidated = false;
    std::chrono::milliseconds m_validationTimeLimit = kValidationTimeLimit;
    std::optional<Timestamp> m_autoValidationCycleStart;
    QTimer m_autoValidationTimer;
    WaitList m_validationWaiters;
    // Expires with the document, so coroutines suspended in a run know not to come back.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
    std::unique_ptr<ValidationEngine> m_validationEngine;
    std::unique_ptr<School> m_school;
    std::vector<std::unique_ptr<School>> m_replacedSchools;
    Notifier::Token m_schoolListener = 0;
    std::vector<DataChange> m_changeHistory;
    std::vector<TimetableProblem> m_problems;
    static std::uint64_t nextProblemsRevision();
    std::uint64_t m_problemsRevision = nextProblemsRevision();
    UndoRedoService m_undoRedo;
    QSet<QString> m_windowIds;
    ChangeStream m_changeStream;
    BackupService m_backup;
    DocumentFile::Writer m_writeFile = DocumentFile::writeAtomically;
    std::function<void()> m_backupAction;
    SolverState m_solverState;
    SolverServices m_solverServices = SolverServices::defaults();
};

}  // namespace kt
