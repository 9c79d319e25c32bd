// The document form of course lectures: the common keys every kind writes and reads, and the
// kinds' own "type" and sub-lectures.
#include <numeric>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/model_json.h"
#include "kt01/utils/logging_system.h"

namespace kt {

namespace {

// A count from a document: an integer of at least 0 that fits the model.
int readCount(const Json& json, std::string_view key, int fallback)
{
    // The check runs on the 64-bit value before the cast, so 3000000000 raises FormatException
    // instead of wrapping to a negative int; 0 and 2147483647 both pass.
    const qint64 value = json::readInt(json, key, fallback);
    if (value < 0 || value > std::numeric_limits<int>::max())
        throw FormatException(QStringLiteral("Field \"%1\" must be between 0 and %2, got %3")
                                  .arg(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())))
                                  .arg(std::numeric_limits<int>::max())
                                  .arg(value));
    return static_cast<int>(value);
}

// One bad element discards the whole list: the exception leaves no partial result, and
// readDistribution answers it with the default split.
std::vector<int> readLengths(const Json& list)
{
    std::vector<int> lengths;
    for (const Json& element : json::asList(list, QStringLiteral("distribution"))) {
        const qint64 length = json::asInt(element, QStringLiteral("distribution"));
        if (length < 0 || length > std::numeric_limits<int>::max())
            throw FormatException(QStringLiteral("Session length out of range: %1").arg(length));
        lengths.push_back(static_cast<int>(length));
    }
    return lengths;
}

// A lecture of the kind with the common keys read.
template <typename Kind>
std::unique_ptr<Kind> readKind(const Json& json)
{
    // The name goes in through the constructor because restoreBaseFieldsFromJson does not read it.
    // The "type" key is not checked here, so the caller must already have chosen the right kind.
    auto lecture = std::make_unique<Kind>(json::readString(json, "name"));
    lecture->restoreBaseFieldsFromJson(json);
    return lecture;
}

}  // namespace

// restoreBaseFieldsFromJson is the counterpart, apart from "name", which readKind reads. A key
// added here needs its reader there too, or its value is lost on loading.
Json CourseLecture::baseJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["name"] = name();
    json["timeCollectionID"] = json::optionalText(timeCollectionID);
    json["relationIDs"] = json::textArray(relationIDs);
    json["lectureType"] = lectureType;
    json["sessionsPerWeek"] = m_sessionsPerWeek;
    json["distribution"] = Json(getDistribution());
    json["optional"] = optional;
    json["seminar"] = json::optionalText(seminar);
    // Both keys are left out for a common lecture, since an absent role reads back as common. A
    // typed lecture without a topic writes diverTopicId as null.
    if (diverRole != DiverRole::common) {
        json["diverRole"] = diverRoleName(diverRole);
        json["diverTopicId"] = diverTopicId ? Json(*diverTopicId) : Json();
    }
    json["groupLectureIDs"] = json::textArray(m_groupLectureIDs);
    json["roomIDs"] = json::textArray(m_roomIDs);
    json["color"] = getColor();
    json["active"] = active;
    json["wisher"] = m_wisher ? m_wisher->toJson() : Json();
    json["imported"] = isImported();
    json["additional"] = additional();
    json["importParameters"] = importParametersJson();
    json["alias"] = json::optionalText(getAlias());
    return json;
}

// Writes no "type", unlike the simple, sub and multi kinds, which go through kindJson.
Json CourseLecture::toJson() const
{
    return baseJson();
}

Json CourseLecture::kindJson(const char* type) const
{
    Json json = baseJson();
    json["type"] = type;
    return json;
}

// The order matters: id comes first because the log messages of readDistribution and readColor
// name it, and sessionsPerWeek must be set before readDistribution compares the lengths with it. A
// sessionsPerWeek out of range raises and ends the reading, whereas a bad distribution or color
// text is logged and replaced by a default.
void CourseLecture::restoreBaseFieldsFromJson(const Json& json)
{
    id = json::readId(json, "id");
    setAlias(json::readOptionalString(json, "alias"));
    timeCollectionID = json::readOptionalString(json, "timeCollectionID");
    relationIDs = model_json::readTextList(json, "relationIDs");
    diverRole = diverRoleFromName(json::readString(json, "diverRole"));
    diverTopicId = json::readOptionalInt(json, "diverTopicId");
    // A topic goes with the substitute and main roles, so an id found beside a common role is
    // dropped; baseJson would not write it back either.
    if (diverRole == DiverRole::common)
        diverTopicId.reset();
    lectureType = json::readString(json, "lectureType", QStringLiteral("theory"));
    m_sessionsPerWeek = readCount(json, "sessionsPerWeek", 1);
    readDistribution(json);
    optional = json::readBool(json, "optional", false);
    seminar = json::readOptionalString(json, "seminar");
    setGroupLectureIDs(model_json::readTextList(json, "groupLectureIDs"));
    m_roomIDs = model_json::readTextList(json, "roomIDs");
    readColor(json);
    active = json::readBool(json, "active", true);
    const Json* wishes = json::member(json, "wisher");
    // Without a "wisher" entry the lecture gets a fresh Wisher rather than a null pointer.
    m_wisher = wishes ? Wisher::fromJson(*wishes) : std::make_unique<Wisher>();
    model_json::readRecordTail(*this, json, model_json::ImportParameters::strict);
}

// Ends with either the document's split or the default one. With sessionsPerWeek 4, the list [2,
// 2] sums to 4 and is kept, while [2, 1] sums to 3 and is replaced with a warning. An absent list
// takes the default without a log entry.
void CourseLecture::readDistribution(const Json& json)
{
    const Json* list = json::member(json, "distribution");
    if (!list) {
        m_distribution = defaultDistribution();
        return;
    }
    try {
        const std::vector<int> lengths = readLengths(*list);
        const int sum = std::accumulate(lengths.begin(), lengths.end(), 0);
        // An empty list sums to 0, so it passes this test only when sessionsPerWeek is 0; with 2
        // sessions it counts as a mismatch.
        if (sum != m_sessionsPerWeek) {
            LoggingSystem::logWarning(QStringLiteral("CourseLecture %1: Distribution sum (%2) does not match sessions "
                                                     "per week (%3). Resetting to default.")
                                          .arg(id)
                                          .arg(sum)
                                          .arg(m_sessionsPerWeek));
            m_distribution = defaultDistribution();
        } else {
            // An empty split is the one of a lecture without weekly sessions.
            m_distribution = lengths.empty() ? SessionDistributor::forNoWeeklySessions() : SessionDistributor(lengths);
        }
    } catch (const std::exception& error) {
        // An exception from building the SessionDistributor lands here as well as one from
        // readLengths, so neither stops the lecture from loading.
        LoggingSystem::logError(QStringLiteral("CourseLecture %1: Failed to parse distribution: %2. Using default.")
                                    .arg(QString::number(id), errorText(error)));
        m_distribution = defaultDistribution();
    }
}

void CourseLecture::readColor(const Json& json)
{
    // The read stands outside the try: a text that fromHex refuses is replaced by the default
    // color, but an exception from the read itself goes on to the caller.
    const QString text = json::readString(json, "color", QStringLiteral("#3F51B5"));
    try {
        m_color = KTColor::fromHex(text);
    } catch (const std::exception&) {
        LoggingSystem::logWarning(QStringLiteral("CourseLecture %1: Invalid color in JSON: %2, using default")
                                      .arg(QString::number(id), text));
        m_color = KTColor::fromHex(QStringLiteral("#3F51B5"));
    }
}

Json CourseSimpleLecture::toJson() const
{
    return kindJson("simple");
}

std::unique_ptr<CourseSimpleLecture> CourseSimpleLecture::fromJson(const Json& json)
{
    return readKind<CourseSimpleLecture>(json);
}

Json CourseSubLecture::toJson() const
{
    return kindJson("sub");
}

std::unique_ptr<CourseSubLecture> CourseSubLecture::fromJson(const Json& json)
{
    return readKind<CourseSubLecture>(json);
}

Json CourseMultiLecture::toJson() const
{
    Json json = kindJson("multi");
    // Both lists are filled in one pass, so the same index names the same sub-lecture in each.
    // fromJson reads back "subLectures" alone, as every record there carries its own id.
    QStringList ids;
    Json subs = Json::array();
    for (const auto& sub : m_subLectures) {
        ids.append(QString::number(sub->id));
        subs.push_back(sub->toJson());
    }
    json["subLectureIDs"] = json::textArray(ids);
    json["subLectures"] = subs;
    return json;
}

std::unique_ptr<CourseMultiLecture> CourseMultiLecture::fromJson(const Json& json)
{
    auto lecture = readKind<CourseMultiLecture>(json);
    // Read into the list directly: no ids are drawn and no group is told while reading.
    lecture->m_subLectures = model_json::readRecords<std::unique_ptr<CourseSubLecture>>(
        json, "subLectures", [](const Json& element) { return CourseSubLecture::fromJson(element); });
    return lecture;
}

}  // namespace kt
