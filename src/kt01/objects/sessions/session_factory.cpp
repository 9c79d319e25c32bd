// Session::createFromJson: the one place that knows every session kind.
#include <functional>

#include "kt01/objects/sessions/lecture_session.h"
#include "kt01/objects/sessions/meeting_session.h"
#include "kt01/objects/sessions/multi_lecture_session.h"

namespace kt {

namespace {

using Maker = std::function<std::unique_ptr<Session>()>;

template <typename Kind>
std::unique_ptr<Session> make()
{
    return std::make_unique<Kind>();
}

bool hasValue(const Json& json, std::string_view key)
{
    return json::member(json, key) != nullptr;
}

// Sessions that name no kind of their own are recognised by the references they carry.
Maker kindFromReferences(const Json& json)
{
    if (hasValue(json, "lectureID"))
        return make<SimpleLectureSession>;
    if (hasValue(json, "meetingID"))
        return make<MeetingSession>;
    return make<StandBySession>;
}

Maker kindOf(const Json& json)
{
    const std::optional<QString> type = json::readOptionalString(json, "type");
    if (type == QLatin1String("SimpleLectureSession"))
        return make<SimpleLectureSession>;
    if (type == QLatin1String("MultiLectureSession"))
        return make<MultiLectureSession>;
    if (type == QLatin1String("MeetingSession"))
        return make<MeetingSession>;
    if (type == QLatin1String("MultiSession"))
        return make<MultiSession>;
    if (type == QLatin1String("StandBySession"))
        return kindFromReferences(json);
    // The key alone marks a multi-lecture session, even with a null value.
    if (json.is_object() && json.contains("subLectureRoomMappings"))
        return make<MultiLectureSession>;
    return kindFromReferences(json);
}

}  // namespace

std::unique_ptr<Session> Session::createFromJson(const Json& json)
{
    std::unique_ptr<Session> session = kindOf(json)();
    session->fromJson(json);
    return session;
}

}  // namespace kt
