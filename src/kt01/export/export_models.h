// The values every timetable export shares: what is exported (format, item types, the items
// themselves), where it goes, and how a run reports its progress, its outcome and its errors.
// The export dialog builds the configuration; the web bundle and the spreadsheet export build
// their items with createExportItems. Items borrow their source object from the school.
#pragma once

#include <exception>
#include <optional>
#include <set>
#include <vector>

#include <QString>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/export/web/viewer_labels.h"

namespace kt {

class KTObject;
class School;

enum class ExportFormat { html, pdf, excel };

// The kinds of item whose timetables are exported; the PDF export takes the same values.
enum class ExportType { studentGroups, professors, rooms, standBy, meetings };

// The value names as the text forms write them: "studentGroups", "professors", "rooms",
// "standBy", "meetings".
QString toString(ExportType type);
// The item type the data files write: "studentGroup", "professor", "room", "standBy", "meeting".
QString exportTypeText(ExportType type);

// The lines a web bundle's run reports its steps with, in the interface's language (the English
// catalogue's words until filled from it); the run itself knows no catalogue. `exported` holds "{1}" where the item's name goes.
struct BundleProgressTexts {
    QString starting = QStringLiteral("Starting export...");
    QString folderCreated = QStringLiteral("Created the export folder");
    QString templatesCopied = QStringLiteral("Copied the viewer's files");
    QString extracting = QStringLiteral("Reading the timetables...");
    QString branding = QStringLiteral("Adding the school's logo...");
    QString validating = QStringLiteral("Checking the export's data...");
    QString writing = QStringLiteral("Writing the data files...");
    QString exported = QStringLiteral("Exported {1}");
    QString completed = QStringLiteral("Export finished");
    QString cancelled = QStringLiteral("Export cancelled");
    QString failed = QStringLiteral("Export failed");

    static BundleProgressTexts fromCatalogue(const S& strings);
    // `exported` with the item's name in its place.
    QString exportedItem(const QString& name) const;
};

struct ExportConfig {
    // Ordered by the enumeration; the items follow the fixed kind order whatever was ticked first.
    std::set<ExportType> selectedTypes;
    // The folder the bundle folder is created in.
    QString baseFolder;
    // The bundle folder's own name: it must be one safe path component.
    QString folderName;
    // The viewer's words, written into the manifest.
    ViewerLabels labels;
    // The school's title while it has no name, as the school tree shows it.
    QString untitledSchool = QStringLiteral("New Timetable");
    // The lines the run reports its steps with.
    BundleProgressTexts progressTexts;

    // baseFolder + "/" + folderName.
    QString outputPath() const;
};

// One exported timetable owner. The source (a StudentGroup, Professor, Room or Meeting) is
// borrowed from the school and must outlive the item.
struct ExportItem {
    QString id;  // "sg_12", "prof_3", "room_7", "meet_2"
    QString name;
    ExportType type = ExportType::studentGroups;
    const KTObject* source = nullptr;
};

struct ExportProgress {
    QString message;
    double progress = 0;  // always within 0 and 1
};

struct ExportResult {
    bool success = false;
    std::optional<QString> outputPath;
    std::optional<QString> errorMessage;
    int itemCount = 0;
    // The run stopped because its cancellation token was cancelled; nothing was written.
    bool cancelled = false;
    // The error that ended a failed run, for the caller to word for the user (errorMessage is the
    // console's English); none for a cancellation or for data that failed its checks.
    std::exception_ptr error;
};

enum class ExportErrorType { fileSystem, dataValidation, templateNotFound };

// A failure of an export step, or one problem found in the extracted data.
class ExportError : public KTException {
public:
    // `cause` is the error the step met (a full disk's file-system error), kept for the words
    // the user reads.
    ExportError(ExportErrorType type, const QString& message, std::exception_ptr cause = nullptr);

    ExportErrorType type() const { return m_type; }
    const std::exception_ptr& cause() const { return m_cause; }
    // "ExportError(ExportErrorType.fileSystem): Failed to copy templates: ..."
    QString toString() const override;

private:
    ExportErrorType m_type;
    std::exception_ptr m_cause;
};

// What is wrong with the web bundle's folder, for the sentence the user reads.
enum class FolderProblem {
    notAnExport,  // the target exists and no export wrote it
    badName,  // the folder name is not one folder name
    noBaseFolder,
    notWritable,  // a folder could not be made or renamed
};

// The web bundle's refusal of its folder, or its failure to make or rename one. `path` is the
// folder (or, for a bad name, the name); `osErrorCode` the system's error number, 0 when none.
class BundleFolderError : public ExportError {
public:
    BundleFolderError(FolderProblem problem, QString path, const QString& message, int osErrorCode = 0);

    FolderProblem problem() const { return m_problem; }
    const QString& path() const { return m_path; }
    int osErrorCode() const { return m_osErrorCode; }

private:
    FolderProblem m_problem;
    QString m_path;
    int m_osErrorCode = 0;
};

// The school the items' sources belong to (that of the first source that has one), or none.
const School* schoolOf(const std::vector<ExportItem>& items);

// One item per object of the school's lists of the selected kinds, in the fixed order student
// groups, professors, rooms, meetings (stand-by duties add none), each list in its stored order.
// A student group is named "<course>: <group>", "No Course: <group>" without a named course.
std::vector<ExportItem> createExportItems(const School& school, const std::set<ExportType>& types);

}  // namespace kt
