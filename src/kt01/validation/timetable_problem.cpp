/*
 * Builds the findings that checks return and turns them into JSON, a short text or a jump to the
 * object concerned. The constructor fills the fields and then lets retargetSource move a finding
 * about a session to its lecture, with lectureOf picking the object and lectureEntityType naming
 * its kind. navigateTo hands the finding to one process-wide function that setNavigator replaces,
 * so all findings share the same navigator.
 */
#include "kt01/validation/timetable_problem.h"

#include <exception>

#include "kt01/objects/kt_object.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/utils/console.h"

namespace kt {
namespace {

// The function-local static is created on first use and stays empty until setNavigator assigns it.
TimetableProblem::Navigator& navigator()
{
    static TimetableProblem::Navigator installed;
    return installed;
}

// The lecture a finding about this session belongs to: its lecture, else its parent (the
// meeting of a meeting session), else none.
KTObject* lectureOf(const Session& session)
{
    if (KTObject* lecture = session.getLecture())
        return lecture;
    return session.getParentLecture();
}

}  // namespace

QString lectureEntityType(const QString& lectureClassName)
{
    // First match wins: "GroupMultiLecture" also contains "Group".
    static const std::pair<const char*, const char*> rules[] = {
        {"Meeting", "meeting"},
        {"GroupMultiLecture", "group_multi_lecture"},
        {"GroupSubLecture", "group_sub_lecture"},
        {"Group", "group_lecture"},
        {"CourseMultiLecture", "course_multi_lecture"},
        {"CourseSubLecture", "course_sub_lecture"},
    };
    for (const auto& [fragment, type] : rules) {
        if (lectureClassName.contains(QLatin1String(fragment)))
            return QString::fromLatin1(type);
    }
    // Names with none of the fragments above land here, "CourseLecture" for one.
    return QStringLiteral("course_lecture");
}

// The id is the creation time in milliseconds since the epoch as decimal text: 1500000
// microseconds give "1500".
TimetableProblem::TimetableProblem(QString title, QString description, KTObject* source, Options options)
    : m_id(QString::number(Timestamp::now().microsecondsSinceEpoch() / 1000))
    , m_severity(options.severity.value_or(defaultSeverity(options.problemType)))
    , m_title(std::move(title))
    , m_description(std::move(description))
    , m_problemType(options.problemType)
    , m_source(source)
    , m_timestamp(Timestamp::now())
    , m_entityId(std::move(options.entityId))
    , m_entityType(std::move(options.entityType))
    , m_metadata(std::move(options.metadata))
{
    // Runs last because it overwrites m_source, m_entityId and m_entityType: the lecture's values
    // win over those given in the options.
    retargetSource();
}

void TimetableProblem::retargetSource()
{
    const auto* session = dynamic_cast<const Session*>(m_source);
    // A null source makes the cast give null too, so className is not reached for it.
    if (!session || !m_source->className().contains(QLatin1String("Session")))
        return;
    KTObject* lecture = lectureOf(*session);
    if (!lecture)
        return;
    m_source = lecture;
    m_entityId = QString::number(lecture->id);
    m_entityType = lectureEntityType(lecture->className());
}

Json TimetableProblem::toJson() const
{
    Json out = Json::object();
    out["id"] = m_id;
    out["severity"] = problemSeverityName(m_severity);
    out["title"] = m_title;
    out["description"] = m_description;
    out["problemType"] = problemTypeName(m_problemType);
    out["timestamp"] = m_timestamp.toIso();
    out["entityId"] = json::optionalText(m_entityId);
    out["entityType"] = json::optionalText(m_entityType);
    out["metadata"] = m_metadata.value_or(Json());
    return out;
}

QString TimetableProblem::toString() const
{
    return QStringLiteral("TimetableProblem(id: %1, severity: %2, title: %3)")
        .arg(m_id, problemSeverityName(m_severity), m_title);
}

void TimetableProblem::navigateTo() const
{
    try {
        // Calling an empty std::function throws, so without this test a missing navigator would be
        // logged as an error.
        if (navigator())
            navigator()(*this);
    } catch (const std::exception& error) {
        Console::print(QStringLiteral("Error navigating to problem: ") + QString::fromUtf8(error.what()));
    }
}

void TimetableProblem::setNavigator(Navigator installed)
{
    navigator() = std::move(installed);
}

}  // namespace kt
