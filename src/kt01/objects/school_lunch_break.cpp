// The Lunch and Break sessions: every run of lunch or break slots of a group's week carries one
// locked session of the group's Lunch or Break group lecture, and no such session sits anywhere
// else.
#include <algorithm>

#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/model_json.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/time/time_collection.h"

namespace kt {

using model_json::idFromText;
using model_json::idText;

namespace {

constexpr int kBreakSlot = 1;
constexpr int kLunchSlot = 2;

// -10 or -11 for a group lecture of Lunch or Break; the course lecture id otherwise (0 without).
// The stored id names the course lecture the group lecture was made from.
qint64 specialIdOf(const GroupLecture& lecture)
{
    return idFromText(lecture.getCourseLectureID().value_or(QString()));
}

qint64 wantedIdFor(int slotType)
{
    return slotType == kLunchSlot ? CourseLecture::kLunchId : CourseLecture::kBreakId;
}

// The special id of a Lunch or Break session, or 0 for any other session.
qint64 specialIdOf(const Session& session)
{
    if (!session.className().contains(QLatin1String("LectureSession")))
        return 0;
    const auto* lecture = dynamic_cast<const GroupLecture*>(session.getLecture());
    if (!lecture)
        return 0;
    const qint64 specialId = specialIdOf(*lecture);
    return specialId == CourseLecture::kLunchId || specialId == CourseLecture::kBreakId ? specialId : 0;
}

// The group's placed sessions by where they start, in the group's order: for each day and slot of
// the grid, and apart those that start on a day or slot the grid no longer has. One pass over the
// group's sessions serves the whole enforcement: each position is looked at once, and a session
// moves only off the grid or onto the position being looked at.
struct SessionsByStart {
    std::vector<std::vector<std::vector<Session*>>> onGrid;
    std::vector<Session*> offGrid;
};

SessionsByStart sessionsByStart(const StudentGroup& group, const TimeCollection& collection)
{
    SessionsByStart byStart;
    byStart.onGrid.resize(static_cast<std::size_t>(collection.getDays()));
    for (int day = 0; day < collection.getDays(); ++day)
        byStart.onGrid[static_cast<std::size_t>(day)].resize(static_cast<std::size_t>(collection.getNumSlots(day)));
    for (Session* session : group.getSessions()) {
        if (session->day < 0 || session->hour < 0)
            continue;
        if (session->day >= collection.getDays()) {
            byStart.offGrid.push_back(session);
            continue;
        }
        std::vector<std::vector<Session*>>& slots = byStart.onGrid[static_cast<std::size_t>(session->day)];
        if (session->hour < static_cast<int>(slots.size()))
            slots[static_cast<std::size_t>(session->hour)].push_back(session);
        else
            byStart.offGrid.push_back(session);
    }
    return byStart;
}

// Which kinds of special slot a collection has, within the slots of its days.
struct OfferedSlots {
    bool lunch = false;
    bool pause = false;
};

OfferedSlots offeredSlots(const TimeCollection& collection)
{
    OfferedSlots offered;
    for (int day = 0; day < collection.getDays(); ++day) {
        const std::vector<int> types = collection.getSlotTypesForDay(day);
        const int slotCount = std::min(static_cast<int>(types.size()), collection.getNumSlots(day));
        for (int slot = 0; slot < slotCount; ++slot) {
            offered.lunch = offered.lunch || types[static_cast<std::size_t>(slot)] == kLunchSlot;
            offered.pause = offered.pause || types[static_cast<std::size_t>(slot)] == kBreakSlot;
        }
    }
    return offered;
}

// Off the grid and free; the caller knows the session changed.
void release(Session& session)
{
    session.setStatus(SessionStatus::free);
    session.setLocation(-1, -1);
}

// The group's Lunch or Break group lecture; made from the course's lecture when the group has
// none. None when the course has no such lecture either.
GroupLecture* specialGroupLecture(StudentGroup& group, qint64 wantedId)
{
    for (GroupLecture* lecture : group.getLectures()) {
        if (specialIdOf(*lecture) == wantedId)
            return lecture;
    }
    Course* course = group.getCourse();
    CourseLecture* special = course ? course->getLecture(wantedId) : nullptr;
    if (!special)
        return nullptr;
    auto lecture = std::make_unique<GroupSimpleLecture>(special->name());
    lecture->setCourseLectureID(idText(special->id));
    return group.addLecture(std::move(lecture));
}

}  // namespace

bool School::isLunchOrBreakSession(const Session& session)
{
    return specialIdOf(session) != 0;
}

int School::removeSessions(const QStringList& ids)
{
    int removed = 0;
    {
        // One cascade for the whole list: the references are reconciled once, not per session.
        const Cascade cascade(*this);
        for (const QString& id : ids) {
            if (Session* session = findSessionById(id))
                removed += retireSession(*session) ? 1 : 0;
        }
    }
    if (removed > 0)
        notifyListeners();
    return removed;
}

void School::applyLunchBreakConstraints()
{
    {
        // The spare sessions of all groups leave in one cascade, so the references are
        // reconciled once for the school rather than once per group.
        const Cascade cascade(*this);
        for (StudentGroup* group : studentGroups())
            applyLunchBreakConstraintsForGroup(*group);
    }
    for (StudentGroup* group : studentGroups())
        group->invalidateSessionCache();
}

void School::applyLunchBreakConstraintsForGroup(StudentGroup& group)
{
    enforceLunchBreak(group, SpecialKinds{});
}

void School::placeMissingLunchBreakSessions()
{
    {
        const Cascade cascade(*this);
        // A kind of special session is placed only on a run of its slots, so a group whose
        // collection has none of either kind is passed over without listing its sessions (a
        // read of 100,000 groups in a collection without such slots spent seconds listing them).
        QHash<const TimeCollection*, OfferedSlots> offeredBy;
        for (StudentGroup* group : studentGroups()) {
            const TimeCollection* collection =
                group->getTimeCollection() ? group->getTimeCollection() : getTimeCollection();
            if (!collection)
                continue;
            auto offered = offeredBy.constFind(collection);
            if (offered == offeredBy.constEnd())
                offered = offeredBy.insert(collection, offeredSlots(*collection));
            if (!offered->lunch && !offered->pause)
                continue;
            SpecialKinds missing{offered->lunch, offered->pause};
            for (const Session* session : group->getSessions()) {
                const qint64 specialId = specialIdOf(*session);
                missing.lunch = missing.lunch && specialId != CourseLecture::kLunchId;
                missing.pause = missing.pause && specialId != CourseLecture::kBreakId;
            }
            if (missing.lunch || missing.pause)
                enforceLunchBreak(*group, missing);
        }
    }
    for (StudentGroup* group : studentGroups())
        group->invalidateSessionCache();
}

bool School::SpecialKinds::coversId(qint64 specialId) const
{
    return (lunch && specialId == CourseLecture::kLunchId) || (pause && specialId == CourseLecture::kBreakId);
}

bool School::SpecialKinds::coversSlotType(int slotType) const
{
    return coversId(wantedIdFor(slotType));
}

void School::enforceLunchBreak(StudentGroup& group, SpecialKinds kinds)
{
    const TimeCollection* collection = group.getTimeCollection() ? group.getTimeCollection() : getTimeCollection();
    if (!collection)
        return;
    bool changed = false;
    const SessionsByStart byStart = sessionsByStart(group, *collection);
    for (int day = 0; day < collection->getDays(); ++day) {
        const std::vector<int> types = collection->getSlotTypesForDay(day);
        const std::vector<std::vector<Session*>>& starting = byStart.onGrid[static_cast<std::size_t>(day)];
        const int slotCount = std::min(static_cast<int>(types.size()), static_cast<int>(starting.size()));
        const auto at = [&starting](int slot) -> const std::vector<Session*>& {
            return starting[static_cast<std::size_t>(slot)];
        };
        for (int slot = 0; slot < slotCount;) {
            const int type = types[static_cast<std::size_t>(slot)];
            if (type != kLunchSlot && type != kBreakSlot) {
                changed = _clearSpecialSessions(at(slot), kinds) || changed;
                ++slot;
                continue;
            }
            int length = 1;
            while (slot + length < slotCount && types[static_cast<std::size_t>(slot + length)] == type)
                ++length;
            if (kinds.coversSlotType(type)) {
                changed = _enforceSpecialSession(group, day, slot, length, type, at(slot)) || changed;
                for (int inner = 1; inner < length; ++inner)
                    changed = _clearSpecialSessions(at(slot + inner), kinds) || changed;
            }
            slot += length;
        }
    }
    // A day made shorter, or gone, takes its lunch or break run along: the session that covered
    // it is no longer anyone's and leaves like any other spare.
    changed = _clearSpecialSessions(byStart.offGrid, kinds) || changed;
    // Free special sessions are spares nobody placed: they leave the school in one step.
    group.invalidateSessionCache();
    QStringList spare;
    for (const Session* session : group.getSessions()) {
        if (kinds.coversId(specialIdOf(*session)) && session->getStatus() == SessionStatus::free)
            spare.append(idText(session->id));
    }
    if (!spare.isEmpty()) {
        removeSessions(spare);
        changed = true;
    }
    if (changed)
        group.refreshSessions();
}

bool School::_enforceSpecialSession(
    StudentGroup& group, int day, int slot, int length, int slotType, const std::vector<Session*>& atStart)
{
    const qint64 wantedId = wantedIdFor(slotType);
    bool changed = false;
    bool served = false;
    for (Session* session : atStart) {
        if (!served && specialIdOf(*session) == wantedId) {
            if (session->getStatus() != SessionStatus::locked) {
                session->setStatus(SessionStatus::locked);
                changed = true;
            }
            if (session->getLength() != length) {
                session->setLength(length);
                changed = true;
            }
            served = true;
        } else if (session->getStatus() != SessionStatus::free) {
            release(*session);
            changed = true;
        }
    }
    if (served)
        return changed;
    GroupLecture* lecture = specialGroupLecture(group, wantedId);
    if (!lecture)
        return changed;
    Session* spare = nullptr;
    for (Session* session : lecture->sessions()) {
        if (session->getStatus() == SessionStatus::free && session->day == -1) {
            spare = session;
            break;
        }
    }
    if (!spare) {
        std::unique_ptr<Session> made = createSimpleLectureSession();
        made->setLecture(lecture);
        spare = addSession(std::move(made));
        if (!spare)
            return changed;
        lecture->addSession(*spare);
    }
    spare->setLocation(day, slot);
    spare->setLength(length);
    spare->setStatus(SessionStatus::locked);
    group.invalidateSessionCache();
    return true;
}

bool School::_clearSpecialSessions(const std::vector<Session*>& at, SpecialKinds kinds)
{
    bool found = false;
    for (Session* session : at) {
        if (kinds.coversId(specialIdOf(*session))) {
            release(*session);
            found = true;
        }
    }
    return found;
}

}  // namespace kt
