/*
 * Holds one open document and keeps its unsaved flag, backup timer, problem list and change stream
 * in step with the school. Edits arrive from the school's own listener or through broadcastChange;
 * both paths mark the document changed, mark the last check stale and notify listeners. Checks are
 * coroutines that may still be suspended when the object dies, so they hold m_lifetime weakly and
 * test it after a wait before touching members. dispose stops the timers and closes the stream,
 * and the destructor runs it before ending m_lifetime.
 */
#include "kt01/environment/data_environment.h"

#include <atomic>
#include <exception>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/utils/console.h"

namespace kt {
namespace {

// A status index from a change record: 0..5 select that status, any other integer free.
std::optional<SessionStatus> statusFromJson(const Json& value)
{
    // None makes applySessionChange leave the status as it was.
    if (!value.is_number_integer())
        return std::nullopt;
    const auto index = value.get<qint64>();
    if (index < 0 || index > 5)
        return SessionStatus::free;
    return static_cast<SessionStatus>(index);
}

}  // namespace

// The argument is moved into m_filePath, so the metadata and the backup read the member instead.
// This relies on m_filePath being declared before them.
DataEnvironment::DataEnvironment(
    QString filePath, std::unique_ptr<School> school, std::optional<DocumentMetadata> metadata)
    : m_filePath(std::move(filePath))
    , m_metadata(metadata ? std::move(*metadata) : DocumentMetadata::create(m_filePath))
    , m_school(std::move(school))
    , m_backup(m_filePath)
{
    m_autoValidationTimer.setInterval(kAutoValidationInterval);
    QObject::connect(&m_autoValidationTimer, &QTimer::timeout, [this] { runAutoValidation(); });
    Console::print(QStringLiteral("DataEnvironment: Model data environments will be initialized by GuiEnvironment"));
    listenToSchool();
    m_validationEngine = std::make_unique<ValidationEngine>(*this, m_lifetime);
    // This entry has error severity, so a newly opened document reports fatal errors until a check
    // clears the list.
    addValidationNotPerformedProblem();
}

DataEnvironment::~DataEnvironment()
{
    dispose();
    // Ended after dispose has stopped the timers; a check that is still suspended then finds it
    // expired and returns without touching members.
    m_lifetime.reset();
}

bool DataEnvironment::isUseRooms() const
{
    return m_school->isUseRooms;
}

std::uint64_t DataEnvironment::nextProblemsRevision()
{
    // One counter serves all documents, so a remembered revision cannot match the list of another
    // document. The first number given out is 1.
    static std::atomic<std::uint64_t> revisions{0};
    return ++revisions;
}

void DataEnvironment::removeProblems(ProblemType type)
{
    // The revision moves only when something was erased, so an unchanged list keeps its number.
    if (std::erase_if(m_problems, [type](const TimetableProblem& problem) { return problem.problemType() == type; })
        > 0)
        m_problemsRevision = nextProblemsRevision();
}

bool DataEnvironment::hasFatalErrors() const
{
    return std::any_of(m_problems.begin(), m_problems.end(),
        [](const TimetableProblem& problem) { return problem.severity() == ProblemSeverity::error; });
}

void DataEnvironment::registerWindow(const QString& windowId)
{
    m_windowIds.insert(windowId);
    notifyListeners();
}

void DataEnvironment::unregisterWindow(const QString& windowId)
{
    m_windowIds.remove(windowId);
    notifyListeners();
}

void DataEnvironment::broadcastChange(const DataChange& change)
{
    // The history takes the record even when the stream is closed and nothing can be delivered.
    m_changeHistory.push_back(change);
    if (m_changeStream.isClosed()) {
        Console::print(QStringLiteral("Warning: Attempted to broadcast change on closed stream"));
        return;
    }
    try {
        m_changeStream.add(change);
        // Loaded and saved records tell about the file, not about an edit. Marking them would
        // leave the document unsaved right after a save and start the backup timer.
        if (change.changeType() != ChangeType::loaded && change.changeType() != ChangeType::saved) {
            markAsChanged();
            // No notification here, as the call below covers both steps.
            markValidationStale(false);
        }
        notifyListeners();
    } catch (const std::exception& error) {
        Console::print(QStringLiteral("Error broadcasting change: ") + errorText(error));
        addProblem(TimetableProblem(QStringLiteral("Synchronization Warning"),
            QStringLiteral("Failed to broadcast change to all windows: ") + errorText(error), nullptr,
            {.severity = ProblemSeverity::warning}));
    }
}

void DataEnvironment::applyChange(const DataChange& change)
{
    // The model goes first, so listeners that read the school on the broadcast see the new state.
    // A failure becomes a problem entry, and the record is broadcast all the same.
    applyChangeToModel(change);
    broadcastChange(change);
}

void DataEnvironment::applyChangeToModel(const DataChange& change)
{
    try {
        const QString& type = change.entityType();
        if (type == change_entity::school) {
            const Json* name = change.newValue() ? json::member(*change.newValue(), "name") : nullptr;
            if (change.changeType() == ChangeType::updated && name)
                m_school->setName(json::asString(*name, QStringLiteral("name")));
        } else if (type == change_entity::session) {
            applySessionChange(change);
        } else if (type != change_entity::course && type != change_entity::professor) {
            // Course and professor records pass without a word. Other types, even listed ones such
            // as room, are logged here and leave the model alone.
            Console::print(QStringLiteral("Unknown entity type: ") + type);
        }
    } catch (const std::exception& error) {
        Console::print(QStringLiteral("Error applying change: ") + errorText(error));
        addProblem(TimetableProblem(QStringLiteral("Change Application Error"),
            QStringLiteral("Failed to apply change: ") + errorText(error), nullptr,
            {.severity = ProblemSeverity::error, .entityId = change.entityId(), .entityType = change.entityType()}));
    }
}

void DataEnvironment::applySessionChange(const DataChange& change)
{
    if (change.changeType() != ChangeType::updated || !change.newValue())
        return;
    // A record without an entity id searches for an empty one; a miss is logged, not raised.
    const QString id = change.entityId().value_or(QString());
    Session* session = m_school->findSessionById(id);
    if (!session) {
        Console::print(QStringLiteral("Warning: Session %1 not found for update").arg(id));
        return;
    }
    // A key that is absent leaves its field alone: {"hour": 3} changes the hour and keeps day and
    // status.
    const Json& value = *change.newValue();
    if (const Json* day = json::member(value, "day"))
        session->day = static_cast<int>(json::asInt(*day, QStringLiteral("day")));
    if (const Json* hour = json::member(value, "hour"))
        session->hour = static_cast<int>(json::asInt(*hour, QStringLiteral("hour")));
    if (const Json* status = json::member(value, "status")) {
        if (const auto newStatus = statusFromJson(*status))
            session->setStatus(*newStatus);
    }
}

void DataEnvironment::markAsChanged()
{
    m_hasUnsavedChanges = true;
    // The flag is still set after dispose, but no timer may start then, because its callback uses
    // this object.
    if (m_disposed)
        return;
    m_backup.scheduleAutoSave([this] {
        // Read when the timer fires, not when it is set, so a document without unsaved changes by
        // then, or one being saved, triggers no backup.
        if (m_hasUnsavedChanges && !m_isSaving && m_backupAction)
            m_backupAction();
    });
}

void DataEnvironment::markValidationStale(bool notify)
{
    // Skipped before the first check, for which the constructor has added its own entry of this
    // type, and while a check is running.
    if (!m_hasValidated || m_isValidating)
        return;
    // One notice is enough: of ten edits after a check, the first adds it and the other nine find
    // it here.
    const bool alreadyStale = std::any_of(m_problems.begin(), m_problems.end(),
        [](const TimetableProblem& problem) { return problem.problemType() == ProblemType::validationNotPerformed; });
    if (!alreadyStale)
        addSchoolProblem(appStrings()->problemRecheckRequiredTitle(), appStrings()->problemRecheckRequiredDesc(),
            ProblemSeverity::error, ProblemType::validationNotPerformed, QStringLiteral("System"));
    if (notify)
        notifyListeners();
}

QCoro::Task<> DataEnvironment::validateTimetable()
{
    if (m_disposed)
        co_return;
    // Kept in the coroutine frame, so it can be tested even after the object itself is gone.
    const std::weak_ptr<int> alive = m_lifetime;
    if (m_isValidating) {
        // The running check has cleared the findings it is about to replace: its outcome is the
        // answer to this one too (a second click on Check, or Check during the automatic one).
        do {
            // The flag is tested again after waking, since a caller resumed earlier may have
            // started another check.
            co_await m_validationWaiters.wait();
            if (alive.expired())
                co_return;
        } while (m_isValidating);
        co_return;
    }
    m_isValidating = true;
    notifyListeners();
    co_await performValidation();
    if (alive.expired())
        co_return;
    // Lowered before the waiters are released; one that woke with the flag still set would go back
    // to waiting.
    m_isValidating = false;
    notifyListeners();
    // Comes last because a resumed caller may run any code, even destroy the document; no member
    // is used afterwards.
    m_validationWaiters.release();
}

QCoro::Task<> DataEnvironment::performValidation()
{
    const std::weak_ptr<int> alive = m_lifetime;
    // This also drops the "not performed" and "recheck" entries, which lets markValidationStale
    // add a new one at the next edit.
    m_problems.clear();
    m_problemsRevision = nextProblemsRevision();
    // Set before the engine runs, so a check that fails or times out still counts as performed.
    m_hasValidated = true;
    try {
        const auto deadline = ValidationEngine::Clock::now() + m_validationTimeLimit;
        ValidationEngine::Outcome outcome = co_await m_validationEngine->validate(deadline);
        if (alive.expired())
            co_return;
        if (m_school->name().isEmpty())
            outcome.problems.push_back(TimetableProblem(appStrings()->problemEmptySchoolNameTitle(),
                appStrings()->problemEmptySchoolNameDesc(), m_school.get(),
                {.severity = ProblemSeverity::warning, .entityType = QStringLiteral("school")}));
        for (TimetableProblem& problem : outcome.problems)
            m_problems.push_back(std::move(problem));
        // A second new number, because a reader may have seen the emptied list while the engine
        // was running.
        m_problemsRevision = nextProblemsRevision();
        // A timeout is not an exception here: the problems in the outcome have been kept above,
        // and the warning joins them.
        if (outcome.timedOut) {
            Console::print(QStringLiteral("Validation timeout: Validation timeout"));
            addSchoolProblem(appStrings()->problemValidationTimeoutTitle(),
                appStrings()->problemValidationTimeoutDesc(), ProblemSeverity::warning);
        }
    } catch (const std::exception& error) {
        // The engine may raise after the document has gone, so this path needs its own test before
        // it uses a member.
        if (alive.expired())
            co_return;
        Console::print(QStringLiteral("Validation check failed: ") + errorText(error));
        addSchoolProblem(appStrings()->problemValidationCheckFailedTitle(),
            appStrings()->problemValidationCheckFailedDesc(errorText(error)), ProblemSeverity::error);
    }
}

void DataEnvironment::startAutoValidation()
{
    if (m_autoValidationTimer.isActive() || m_disposed)
        return;
    // runAutoValidation sets this again at each tick, so it marks the start of the current
    // interval, not of the whole run.
    m_autoValidationCycleStart = Timestamp::now();
    m_autoValidationTimer.start();
    notifyListeners();
}

void DataEnvironment::stopAutoValidation()
{
    if (!m_autoValidationTimer.isActive())
        return;
    m_autoValidationTimer.stop();
    m_autoValidationCycleStart.reset();
    notifyListeners();
}

QCoro::Task<> DataEnvironment::runAutoValidation()
{
    const std::weak_ptr<int> alive = m_lifetime;
    m_autoValidationCycleStart = Timestamp::now();
    notifyListeners();
    co_await validateTimetable();
    // The lifetime test must stand first, as m_problems is a member. The cycle ends itself when a
    // check leaves an empty list; one warning, such as the timeout notice, keeps the timer going.
    if (!alive.expired() && m_problems.empty())
        stopAutoValidation();
}

void DataEnvironment::addSchoolProblem(const QString& title, const QString& description, ProblemSeverity severity,
    ProblemType type, std::optional<QString> entityType)
{
    addProblem(TimetableProblem(title, description, m_school.get(),
        {.problemType = type, .severity = severity, .entityType = std::move(entityType)}));
}

bool DataEnvironment::sessionInSelection(
    const Session& session, const QSet<QString>& groupIds, const QSet<QString>& professorIds)
{
    // The parent lecture stands in when the session has no lecture of its own. With neither, the
    // cast of null gives null and the session does not match.
    KTObject* lecture = session.getLecture() ? session.getLecture() : session.getParentLecture();
    const auto* groupLecture = dynamic_cast<const GroupLecture*>(lecture);
    if (!groupLecture)
        return false;
    // Either the group or one professor is enough. Ids are compared as decimal text, so group 12
    // matches "12" in the set.
    if (const StudentGroup* group = groupLecture->getGroup(); group && groupIds.contains(QString::number(group->id)))
        return true;
    for (const Professor* professor : groupLecture->professors()) {
        if (professor && professorIds.contains(QString::number(professor->id)))
            return true;
    }
    return false;
}

QCoro::Task<> DataEnvironment::doBackup()
{
    if (m_isSaving || m_disposed)
        co_return;
    // Nothing suspends between building the envelope and writing it, so no other event-loop work
    // can change the school in between.
    m_backup.performBackup(Json{{"metadata", m_metadata.toJson()}, {"school", m_school->toJson()}});
}

std::unique_ptr<School> DataEnvironment::handOverSchool()
{
    // Detached first, so changes the new owner makes to the school no longer mark this document as
    // unsaved.
    m_school->removeListener(m_schoolListener);
    m_schoolListener = 0;
    std::unique_ptr<School> school = std::move(m_school);
    // An empty school fills the gap because isUseRooms, dispose and others use m_school without a
    // null test.
    m_school = std::make_unique<School>(QString(), true);
    return school;
}

void DataEnvironment::listenToSchool()
{
    m_schoolListener = m_school->addListener([this] { onSchoolChanged(); });
}

// Covers edits made directly on the model, which come without a DataChange and so add nothing to
// the history or the stream.
void DataEnvironment::onSchoolChanged()
{
    markAsChanged();
    markValidationStale(false);
    notifyListeners();
}

void DataEnvironment::addValidationNotPerformedProblem()
{
    const auto strings = appStrings();
    addProblem(
        TimetableProblem(strings->validationNotPerformedTitle(), strings->validationNotPerformedMessage(), nullptr,
            {.problemType = ProblemType::validationNotPerformed,
                .severity = ProblemSeverity::error,
                .entityType = QStringLiteral("System")}));
}

void DataEnvironment::dispose()
{
    if (m_disposed)
        return;
    // Set before the steps below, so anything they trigger finds the document disposed:
    // markAsChanged starts no timer and validateTimetable returns at once.
    m_disposed = true;
    m_solverState.requestCancel();
    m_solverState.dispose();
    m_backup.dispose();
    m_autoValidationTimer.stop();
    m_school->removeListener(m_schoolListener);
    // Records still queued are dropped, so a change broadcast just before this may reach no stream
    // listener.
    m_changeStream.close();
    // The qualified name is needed: a plain dispose() would come back here and return at the
    // guard.
    Notifier::dispose();
}

}  // namespace kt
