/*
 * Turns the school's objects into the flat list of items an export works through, and supplies the
 * names, errors and progress lines that go with a run. createExportItems picks the school's lists
 * by type and hands them to addItems, which makes the ids and names and keeps a borrowed pointer
 * to the object; schoolOf goes back from those pointers to the school. The enum names come from
 * tables indexed by the enum's value, so a table and its enum must change together.
 */
#include "kt01/export/export_models.h"

#include <array>

#include "generated/messages.h"
#include "kt01/export/timetable_item.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/school.h"
#include "kt01/objects/student_group.h"

namespace kt {

namespace {

struct TypeTexts {
    const char* name;
    const char* text;
};

// The rows stand in the order of ExportType: rooms has the value 2 and finds "rooms" and "room". A
// type added to the enum needs its row at the same position, or at() in textsOf throws
// std::out_of_range or a wrong row is read.
constexpr std::array<TypeTexts, 5> kTypeTexts = {{
    {"studentGroups", "studentGroup"},
    {"professors", "professor"},
    {"rooms", "room"},
    {"standBy", "standBy"},
    {"meetings", "meeting"},
}};

// In the order of ExportErrorType, whose value ExportError::toString uses as the index:
// dataValidation is 1.
constexpr std::array<const char*, 3> kErrorTypeNames = {"fileSystem", "dataValidation", "templateNotFound"};

const TypeTexts& textsOf(ExportType type)
{
    return kTypeTexts.at(static_cast<std::size_t>(type));
}

// The prefix keeps equal numbers of different kinds apart, as in "sg_7" and "room_7". The name is
// chosen by an ordinary conditional, so both branches are compiled for each Kind, which therefore
// needs getDescription() as well as name(). The pointers are dereferenced unchecked and must not
// be null.
template <typename Kind>
void addItems(std::vector<ExportItem>& items, const std::vector<Kind*>& objects, ExportType type, const char* prefix)
{
    for (const Kind* object : objects) {
        // A group is named with its course: "ESO1: 1A", "No Course: 1A".
        const QString name = std::is_same_v<Kind, StudentGroup> ? object->getDescription() : object->name();
        items.push_back({QString::fromLatin1(prefix) + QString::number(object->id), name, type, object});
    }
}

}  // namespace

QString toString(ExportType type)
{
    return QString::fromLatin1(textsOf(type).name);
}

QString exportTypeText(ExportType type)
{
    return QString::fromLatin1(textsOf(type).text);
}

QString ExportConfig::outputPath() const
{
    return baseFolder + QLatin1Char('/') + folderName;
}

ExportError::ExportError(ExportErrorType type, const QString& message, std::exception_ptr cause)
    : KTException(message)
    , m_type(type)
    , m_cause(std::move(cause))
{
}

// The base gets no cause, so cause() is null for this error; the system's reason travels as the
// error number instead.
BundleFolderError::BundleFolderError(FolderProblem problem, QString path, const QString& message, int osErrorCode)
    : ExportError(ExportErrorType::fileSystem, message)
    , m_problem(problem)
    , m_path(std::move(path))
    , m_osErrorCode(osErrorCode)
{
}

BundleProgressTexts BundleProgressTexts::fromCatalogue(const S& strings)
{
    BundleProgressTexts texts;
    texts.starting = strings.exportStartingProgress();
    texts.folderCreated = strings.webExportFolderCreated();
    texts.templatesCopied = strings.webExportTemplatesCopied();
    texts.extracting = strings.webExportExtracting();
    texts.branding = strings.webExportBranding();
    texts.validating = strings.webExportValidating();
    texts.writing = strings.webExportWriting();
    // The placeholder itself is passed as the name, so the catalogue's sentence comes back as a
    // template that exportedItem fills later.
    texts.exported = strings.webExportItemWritten(QStringLiteral("{1}"));
    texts.completed = strings.webExportCompleted();
    texts.cancelled = strings.webExportCancelled();
    texts.failed = strings.webExportFailed();
    return texts;
}

QString BundleProgressTexts::exportedItem(const QString& name) const
{
    // Replaces in a copy, because QString::replace changes the string it is called on and the
    // template is needed again for the next item.
    return QString(exported).replace(QStringLiteral("{1}"), name);
}

QString ExportError::toString() const
{
    return QStringLiteral("ExportError(ExportErrorType.")
        + QString::fromLatin1(kErrorTypeNames.at(static_cast<std::size_t>(m_type))) + QStringLiteral("): ") + message();
}

const School* schoolOf(const std::vector<ExportItem>& items)
{
    // Items without a source, or whose source yields no school, are passed over; an empty list
    // gives nullptr.
    for (const ExportItem& item : items) {
        if (const School* school = item.source ? itemSchool(*item.source) : nullptr)
            return school;
    }
    return nullptr;
}

// The order of these tests fixes the order of the items. Selecting standBy alone matches none of
// them and gives an empty list.
std::vector<ExportItem> createExportItems(const School& school, const std::set<ExportType>& types)
{
    std::vector<ExportItem> items;
    if (types.contains(ExportType::studentGroups))
        addItems(items, school.studentGroups(), ExportType::studentGroups, "sg_");
    if (types.contains(ExportType::professors))
        addItems(items, school.professors(), ExportType::professors, "prof_");
    if (types.contains(ExportType::rooms))
        addItems(items, school.rooms(), ExportType::rooms, "room_");
    if (types.contains(ExportType::meetings))
        addItems(items, school.meetings(), ExportType::meetings, "meet_");
    return items;
}

}  // namespace kt
