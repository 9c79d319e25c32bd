// The document-file operations of DataEnvironment: saving, loading and exporting.
#include <cerrno>

#include "kt01/environment/application_factory.h"
#include "kt01/environment/data_environment.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/course.h"
#include "kt01/objects/document_validator.h"
#include "kt01/objects/school.h"
#include "kt01/utils/console.h"

namespace kt {
namespace {

// Sets a flag for the life of a scope and tells the document's listeners when it starts and ends.
class BusyFlag {
public:
    // Takes references, so the flag and the notifier must outlive the guard; both callers pass the
    // document and its own member.
    BusyFlag(bool& flag, Notifier& notifier)
        : m_flag(flag)
        , m_notifier(notifier)
    {
        // Set before notifying, so a listener that asks isSaving() or isLoading() during this call
        // already reads true.
        m_flag = true;
        m_notifier.notifyListeners();
    }
    // Runs on return and on a raised error alike, so a failed save or load cannot leave the
    // document marked busy. The flag drops first, then listeners are told.
    ~BusyFlag()
    {
        m_flag = false;
        m_notifier.notifyListeners();
    }

private:
    bool& m_flag;
    Notifier& m_notifier;
};

// The failure of a write as the user reads it.
FileSystemException translatedWriteError(const FileSystemException& error)
{
    // Lowercased once so the text tests below ignore case. They catch failures whose code says
    // nothing: code 0 with the message "Disk Full" still ends as the disk full text.
    const QString lower = error.message().toLower();
    const int code = error.osErrorCode();
    // A full quota is a full disk to the user.
    if (code == ENOSPC || code == EDQUOT || lower.contains(QLatin1String("no space"))
        || lower.contains(QLatin1String("disk full")))
        return FileSystemException(
            QStringLiteral("Disk full: Not enough space to save file. Please free up disk space."), error.path(), code);
    if (code == EACCES || lower.contains(QLatin1String("permission")))
        return FileSystemException(
            QStringLiteral("Permission denied: Cannot write to file. Check file permissions."), error.path(), code);
    // Each rewording keeps the path and the system code, so only the message differs. That message
    // becomes the description of the problem recordSaveFailure adds.
    return FileSystemException(QStringLiteral("Cannot save file: ") + error.message(), error.path(), code);
}

QByteArray readDocumentBytes(const QString& path)
{
    try {
        return DocumentFile::readWhole(path);
    } catch (const PathNotFoundException&) {
        // A missing file keeps its own exception type and is not reworded as a permission problem.
        throw;
    } catch (const FileSystemException& error) {
        if (error.osErrorCode() == EACCES || error.message().toLower().contains(QLatin1String("permission")))
            throw FileSystemException(QStringLiteral("Permission denied: Cannot read file"), path, error.osErrorCode());
        throw;
    }
}

}  // namespace

// A coroutine, so its errors, the refusal below included, reach the caller when the task is
// awaited.
QCoro::Task<> DataEnvironment::saveToFile()
{
    // Tested before the guard and outside the try: a refused save adds no problem, and it leaves
    // the flag to the save that set it.
    if (m_isSaving)
        throw StateError(QStringLiteral("A save of this document is already running; this one did not save."));
    // Declared outside the try, so it outlives the catch block: when the closing notification goes
    // out, the failure is already in the problem list.
    BusyFlag saving(m_isSaving, *this);
    try {
        writeDocument();
    } catch (const std::exception& error) {
        recordSaveFailure(error);
        throw;
    }
    // Nothing here awaits, so this statement is what makes the function a coroutine.
    co_return;
}

void DataEnvironment::writeDocument()
{
    // The header counts the save only once the file is really written.
    DocumentMetadata saved = m_metadata;
    saved.lastModified = Timestamp::now();
    // Counted on the copy: from version 4 the file says 5, and m_metadata stays at 4 if encoding
    // or writing raises.
    saved.version += 1;
    Json envelope = Json::object();
    envelope["metadata"] = saved.toJson();
    envelope["school"] = m_school->toJson();
    QByteArray bytes;
    // Encoding finishes before the file is touched, so data that cannot be encoded leaves the old
    // file as it was.
    try {
        bytes = QByteArray::fromStdString(envelope.dump());
    } catch (const Json::exception& error) {
        throw FormatException(QStringLiteral("Failed to encode data to JSON: ") + QString::fromUtf8(error.what()));
    }
    try {
        m_writeFile(m_filePath, bytes);
    } catch (const FileSystemException& error) {
        throw translatedWriteError(error);
    }
    // Reached only after the write succeeded. The broadcast comes last, so whoever receives the
    // saved record finds the new version and a clean document.
    m_metadata = std::move(saved);
    m_hasUnsavedChanges = false;
    m_undoRedo.clear();
    discardBackup();
    broadcastChange(DataChange(ChangeType::saved, change_entity::document, std::nullopt, std::nullopt,
        QStringLiteral("Document saved to file")));
}

void DataEnvironment::recordSaveFailure(const std::exception& error)
{
    // Tells the kinds apart by dynamic type, which the bare rethrow in saveToFile also preserves
    // for the caller. Known kinds show their message alone; others get the "Unexpected error: "
    // prefix.
    if (const auto* fileError = dynamic_cast<const FileSystemException*>(&error)) {
        Console::print(QStringLiteral("File system error saving document: ") + errorText(error));
        addSchoolProblem(QStringLiteral("Save Error"), fileError->message(), ProblemSeverity::error);
    } else if (const auto* formatError = dynamic_cast<const FormatException*>(&error)) {
        Console::print(QStringLiteral("Format error saving document: ") + errorText(error));
        addSchoolProblem(QStringLiteral("Data Format Error"), formatError->message(), ProblemSeverity::error);
    } else {
        Console::print(QStringLiteral("Unexpected error saving document: ") + errorText(error));
        addSchoolProblem(QStringLiteral("Save Error"), QStringLiteral("Unexpected error: ") + errorText(error),
            ProblemSeverity::error);
    }
}

QCoro::Task<> DataEnvironment::loadFromFile()
{
    // Unlike a second save, a second load returns quietly: the task completes without having read
    // anything.
    if (m_isLoading)
        co_return;
    BusyFlag loading(m_isLoading, *this);
    try {
        readDocument();
    } catch (const std::exception& error) {
        recordLoadFailure(error);
        throw;
    }
}

void DataEnvironment::readDocument()
{
    const QByteArray bytes = readDocumentBytes(m_filePath);
    Json document;
    try {
        // The limits hold while parsing: a hostile file is refused before it is built.
        document = DocumentValidator::parseDocument(bytes);
    } catch (const DocumentValidationException& error) {
        throw FormatException(QStringLiteral("Invalid school data: ") + error.message());
    } catch (const FormatException& error) {
        throw FormatException(QStringLiteral("Invalid JSON format: ") + error.message());
    }
    Json& envelope = document;
    // The member lookups below need an object at the top level.
    json::asObject(envelope, QStringLiteral("document"));
    if (const Json* metadata = json::member(envelope, "metadata")) {
        try {
            DocumentMetadata read = DocumentMetadata::fromJson(*metadata);
            // The document keeps its own name and path, so a file copied or renamed outside the
            // program does not bring its old location along.
            read.fileName = m_metadata.fileName;
            read.filePath = m_metadata.filePath;
            m_metadata = std::move(read);
        } catch (const std::exception& error) {
            // An unreadable header does not stop the load: the assignment was not reached, so the
            // current header stays and the school is still read.
            Console::print(QStringLiteral("Warning: Could not load metadata: ") + errorText(error));
        }
    }
    // A "school" that is null is there all the same: it is refused, not taken for a missing one.
    if (const auto school = envelope.find("school"); school != envelope.end()) {
        // Built completely before replaceSchool, so a failure keeps the current school. An error
        // "x" here becomes "Invalid school data: x" and ends up under "File Format Error".
        std::unique_ptr<School> built;
        try {
            built = ApplicationFactory::createSchoolFromJson(std::move(*school));
        } catch (const std::exception& error) {
            throw FormatException(QStringLiteral("Invalid school data: ") + errorText(error));
        }
        replaceSchool(std::move(built));
    }
    m_hasUnsavedChanges = false;
    broadcastChange(DataChange(ChangeType::loaded, change_entity::document, std::nullopt, std::nullopt,
        QStringLiteral("Document loaded from file")));
    // Removed before it is added again, so repeated loads leave one such problem, not one per
    // load.
    removeProblems(ProblemType::validationNotPerformed);
    addValidationNotPerformedProblem();
}

// Needs a non-null school, since other methods dereference m_school unchecked. Each call keeps one
// more old school in memory until the document goes.
void DataEnvironment::replaceSchool(std::unique_ptr<School> school)
{
    // Must precede the move below, which leaves m_school null; the token belongs to the old
    // school.
    m_school->removeListener(m_schoolListener);
    // The old school stays alive with the document: panels may still hold pointers into it.
    m_replacedSchools.push_back(std::move(m_school));
    m_school = std::move(school);
    Console::print(QStringLiteral("DataEnvironment: Model data environments will be initialized by GuiEnvironment"));
    // Only after the assignment, so that it is the new school that is listened to.
    listenToSchool();
}

void DataEnvironment::recordLoadFailure(const std::exception& error)
{
    // Tested ahead of the broader kinds, so an oversized document is titled "Load Error" whatever
    // else its type derives from.
    if (dynamic_cast<const DocumentTooLargeException*>(&error)) {
        Console::print(QStringLiteral("Error loading document: ") + errorText(error));
        addSchoolProblem(
            QStringLiteral("Load Error"), static_cast<const KTException&>(error).message(), ProblemSeverity::error);
    } else if (const auto* fileError = dynamic_cast<const FileSystemException*>(&error)) {
        Console::print(QStringLiteral("File system error loading document: ") + errorText(error));
        addSchoolProblem(QStringLiteral("File System Error"), fileError->message(), ProblemSeverity::error);
    } else if (const auto* formatError = dynamic_cast<const FormatException*>(&error)) {
        Console::print(QStringLiteral("Format error loading document: ") + errorText(error));
        addSchoolProblem(QStringLiteral("File Format Error"), formatError->message(), ProblemSeverity::error);
    } else {
        Console::print(QStringLiteral("Unexpected error loading document: ") + errorText(error));
        addSchoolProblem(QStringLiteral("Load Error"), QStringLiteral("Unexpected error: ") + errorText(error),
            ProblemSeverity::error);
    }
}

// Errors go straight to the awaiting caller; unlike loadFromFile, no problem is recorded here.
QCoro::Task<> DataEnvironment::restoreBackup()
{
    std::optional<Json> backup = m_backup.restoreBackup();
    if (!backup)
        co_return;
    Json& envelope = *backup;
    json::asObject(envelope, QStringLiteral("backup"));
    // Everything is read before anything is replaced, so a damaged backup leaves the document.
    std::unique_ptr<School> school;
    if (const auto schoolJson = envelope.find("school"); schoolJson != envelope.end())
        school = ApplicationFactory::createSchoolFromJson(std::move(*schoolJson));
    std::optional<DocumentMetadata> metadata;
    if (const Json* metadataJson = json::member(envelope, "metadata"))
        metadata = DocumentMetadata::fromJson(*metadataJson);
    if (school)
        replaceSchool(std::move(school));
    if (metadata) {
        // The placeholder name counts as no name: a backup called "untitled" restored into "plan"
        // stays "plan". If the document has no name either, "untitled" is kept.
        if ((metadata->fileName.isEmpty() || metadata->fileName == QLatin1String("untitled"))
            && !m_metadata.fileName.isEmpty())
            metadata->fileName = m_metadata.fileName;
        if (metadata->filePath.isEmpty())
            metadata->filePath = m_metadata.filePath;
        m_metadata = std::move(*metadata);
    }
    // The restored content is not in the document's file yet, so it counts as unsaved. Setting the
    // flag directly, not through markAsChanged, schedules no new backup.
    m_hasUnsavedChanges = true;
    // The undo steps were recorded against the content just replaced.
    m_undoRedo.clear();
    // No BusyFlag is used here, so listeners must be told explicitly.
    notifyListeners();
}

// Unlike a save, it includes the findings and takes the header as it stands, without a new version
// or time.
Json DataEnvironment::exportToJson() const
{
    Json problems = Json::array();
    for (const TimetableProblem& problem : m_problems)
        problems.push_back(problem.toJson());
    Json out = Json::object();
    out["school"] = m_school->toJson();
    out["metadata"] = m_metadata.toJson();
    out["problems"] = std::move(problems);
    return out;
}

void DataEnvironment::applyLocalizedBreakLunchNames(const QString& breakName, const QString& lunchName)
{
    // A translation of display names is no edit of the document.
    m_school->removeListener(m_schoolListener);
    for (Course* course : m_school->courses())
        course->setLocalizedBreakLunchNames(breakName, lunchName);
    // Listening resumes once all courses are renamed, so the document does not hear the renames as
    // edits.
    listenToSchool();
}

}  // namespace kt
