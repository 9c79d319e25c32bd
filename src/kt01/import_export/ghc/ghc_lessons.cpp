// The lessons, the fixed timetable and the meetings of a GHC file: group lectures with their
// sessions, and meetings with theirs.
#include <algorithm>
#include <cmath>
#include <numeric>

#include <QSet>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/ghc/ghc_parser.h"
#include "kt01/import_export/xml_import.h"
#include "kt01/objects/model_json.h"
#include "kt01/objects/sessions/session_status.h"

namespace kt {

namespace {

using model_json::idText;

// The first element of that name below the element, at any depth, in document order.
const XmlElement* firstDescendant(const XmlElement& element, QStringView name)
{
    // Each child is tested before its own descendants, so a match nearer the start of the file
    // wins even when a later sibling matches at a shallower level. The starting element itself is
    // not tested.
    for (const XmlElement& child : element.children) {
        if (child.name == name)
            return &child;
        if (const XmlElement* found = firstDescendant(child, name))
            return found;
    }
    return nullptr;
}

// The texts of the children named `entry` of the element's first child named `list`.
QStringList listTexts(const XmlElement& element, QStringView list, QStringView entry)
{
    // Just the first child named `list` is read; when there is none, the empty list lets callers
    // loop without a null check.
    const XmlElement* holder = element.child(list);
    return holder ? holder->childTexts(entry) : QStringList();
}

// The ids in order of first occurrence, as decimal texts.
QStringList uniqueIdTexts(const std::vector<qint64>& ids)
{
    // The set only answers whether an id was seen, while the list keeps the order: 7, 3, 7 gives
    // "7", "3".
    QSet<qint64> seen;
    QStringList texts;
    for (const qint64 id : ids) {
        if (!seen.contains(id)) {
            seen.insert(id);
            texts.append(idText(id));
        }
    }
    return texts;
}

}  // namespace

// Collects where the file puts lessons and meetings, without checking that the slots exist:
// addSessions does that against m_slotTable. The first map is keyed by the id a tramo's sesion
// holds as text, the second by meeting name, and one key gathers as many placements as the
// timetable lists for it.
std::pair<GhcParser::Placements, GhcParser::Placements> GhcParser::_parseHorarioPlacements() const
{
    Placements lessons;
    Placements meetings;
    for (const XmlElement& tramo : m_document.timetable) {
        m_cancellation.throwIfCancelled();
        Placement placement;
        // A tramo without a frame of its own belongs to the imported frame, so
        // _buildTimeCollection must have set m_frameId before this runs.
        placement.frame = tramo.hasAttribute(u"marco") ? tramo.attribute(u"marco") : m_frameId;
        // A missing or unreadable day arrives as -1 and the placement is kept; addSessions then
        // makes an unplaced session of it instead of losing it.
        placement.day = dayAttribute(tramo);
        placement.label = tramo.attribute(u"indice");
        tramo.forEachChild(u"aula", [&](const XmlElement& aula) {
            // A copy for each aula, so that a room id does not carry over to the next aula of the
            // same tramo. A lesson listed under two rooms in one slot therefore gets two
            // placements, and later two sessions.
            Placement inRoom = placement;
            if (aula.hasAttribute(u"id"))
                inRoom.room = aula.attribute(u"id");
            // An empty text is not stored as a key, so a lesson whose id is empty cannot pick up
            // placements in _parseSessions.
            aula.forEachChild(u"sesion", [&](const XmlElement& sesion) {
                if (!sesion.text().isEmpty())
                    lessons[sesion.text()].push_back(inRoom);
            });
        });
        tramo.forEachChild(u"reunion", [&](const XmlElement& reunion) {
            // The key must equal the nombre that _parseMeetings looks up; an entry without that
            // child is keyed by its own text.
            const QString name = reunion.childText(u"nombre");
            const QString key = name.isEmpty() ? reunion.text() : name;
            if (!key.isEmpty())
                meetings[key].push_back(placement);
        });
    }
    return {std::move(lessons), std::move(meetings)};
}

// Keeps the usable lengths in file order: "2", "0", "x", "1" gives 2, 1. An empty result tells
// _distribution to try its next source.
std::vector<qint64> GhcParser::_positiveNumSesiones(const XmlElement& element)
{
    std::vector<qint64> lengths;
    element.forEachChild(u"numSesiones", [&](const XmlElement& numSesiones) {
        const qint64 length = GhcDocument::integer(numSesiones.text()).value_or(0);
        if (length > 0)
            lengths.push_back(length);
    });
    return lengths;
}

// Tries the sources from most to least explicit: the fixed distribution, the personalised one, the
// variable one, then duracionSemanal. A source that yields nothing usable falls through to the
// next. The result is not empty and its lengths are positive, which _parseSessions relies on when
// it sums them.
std::vector<int> GhcParser::_distribution(const XmlElement& sesion) const
{
    // The lengths in order until they fill the weekly cap; the last one is cut to fit.
    const auto capped = [](const std::vector<qint64>& lengths) {
        std::vector<int> kept;
        // Counted in 64 bits, and each length is cut to the remaining room before the cast, so a
        // huge length in the file cannot overflow an int. With a cap of 40, lengths 30, 20, 5
        // would become 30, 10.
        qint64 room = kMaxWeeklySlots;
        for (const qint64 length : lengths) {
            if (room == 0)
                break;
            kept.push_back(static_cast<int>(std::min(length, room)));
            room -= kept.back();
        }
        return kept;
    };
    // No value means that the text is no number or not positive, and the caller moves on. A small
    // fraction still counts: 0.4 rounds to 0, which _spread raises to 1. `what` names the field in
    // the exception for a number that is not finite.
    const auto spreadOf = [this](const QString& text, const QString& what) -> std::optional<std::vector<int>> {
        const std::optional<double> weekly = GhcDocument::number(text, what);
        if (!weekly || *weekly <= 0)
            return std::nullopt;
        // The cap is applied while the value is still a double, because converting a double beyond
        // the range of qint64 is undefined.
        return _spread(static_cast<qint64>(std::min(std::round(*weekly), double(kMaxWeeklySlots))));
    };
    if (const XmlElement* weekly = firstDescendant(sesion, u"distribucionSemanal")) {
        if (const XmlElement* fixed = weekly->child(u"distribucionFija")) {
            if (std::vector<int> lengths = capped(_positiveNumSesiones(*fixed)); !lengths.empty())
                return lengths;
        }
        // The lengths sit one level deeper here than in the fixed form, and either level may be
        // missing.
        const XmlElement* personal = weekly->child(u"distribucionPersonalizada");
        if (const XmlElement* custom = personal ? personal->child(u"distribucion") : nullptr) {
            if (std::vector<int> lengths = capped(_positiveNumSesiones(*custom)); !lengths.empty())
                return lengths;
        }
        if (const XmlElement* variable = weekly->child(u"distribucionVariable")) {
            if (auto spread = spreadOf(variable->childText(u"numSesiones"), QStringLiteral("numSesiones")))
                return *spread;
        }
    }
    if (auto spread = spreadOf(sesion.childText(u"duracionSemanal"), QStringLiteral("duracionSemanal")))
        return *spread;
    // With no usable length anywhere, the lesson counts as one weekly session of length 1.
    return {1};
}

// Turns each lesson into one group lecture, stored in its student group and linked by id from the
// course lecture. It runs after rooms, teachers, courses and groups are read, so that declared
// records are found first; names met only here get records made on demand.
void GhcParser::_parseSessions(const Placements& lessonPlacements)
{
    // A named empty vector lets the conditional expression below yield a reference, so existing
    // placements are not copied.
    static const std::vector<Placement> kNone;
    for (const XmlElement& sesion : m_document.lessons) {
        m_cancellation.throwIfCancelled();
        const QString subject = sesion.childText(u"materia");
        const QString groupName = sesion.childText(u"grupo");
        // Skipped before any id is drawn, so such a lesson leaves no record behind and its
        // placements go unused.
        if (subject.isEmpty() || groupName.isEmpty())
            continue;
        // A group that is already known keeps its course; for a new one the course is derived from
        // the group's name alone.
        const auto known = m_courseByGroup.constFind(groupName);
        const std::size_t course = known != m_courseByGroup.constEnd() ? *known : _courseForGroup(groupName, QString());
        // This reference and the next stay valid because the rest of the loop body adds nothing to
        // m_groups or m_lectures. Code that creates a group or lecture further down would have to
        // fetch them again.
        StudentGroup& group = m_groups[_ensureStudentGroup(groupName, course)];
        CourseLecture& lecture = m_lectures[_ensureCourseLecture(course, subject)];

        std::vector<qint64> teachers;
        // The lesson's own teacher comes first, then the others; uniqueIdTexts keeps that order
        // and drops repeats.
        QStringList codes{sesion.childText(u"profesor")};
        codes += listTexts(sesion, u"otrosProfesores", u"profesor");
        if (const XmlElement* shared = sesion.child(u"otrasMateriasProfesores"))
            shared->forEachChild(
                u"otraMateriaProfesor", [&](const XmlElement& other) { codes.append(other.childText(u"profesor")); });
        // Empty codes are left out here, as _profIdFor would otherwise create a teacher without a
        // name.
        for (const QString& code : codes) {
            if (!code.isEmpty())
                teachers.push_back(_profIdFor(code));
        }
        std::vector<qint64> rooms;
        for (const QString& name : listTexts(sesion, u"listaDeAulas", u"aula")) {
            if (!name.isEmpty())
                rooms.push_back(_roomIdFor(name));
        }
        const std::vector<int> distribution = _distribution(sesion);
        // addSessions makes sessions of length 1, so the sum of the lengths is the number of
        // sessions needed: 2 and 1 give three.
        const int total = std::accumulate(distribution.begin(), distribution.end(), 0);

        // Group lectures draw from the same counter as course lectures, so the two kinds share no
        // id and count towards one limit.
        const qint64 id = drawId(m_ids.lectures, "lectures");
        const auto placements = lessonPlacements.constFind(sesion.attribute(u"id"));
        const QStringList sessionIds = addSessions(placements == lessonPlacements.constEnd() ? kNone : *placements,
            total, "SimpleLectureSession", "lectureID", id, true);

        Json groupLecture = Json::object();
        groupLecture["id"] = id;
        groupLecture["name"] = lecture.name;
        groupLecture["type"] = "simple";
        groupLecture["courseLectureID"] = idText(lecture.id);
        groupLecture["studentGroupID"] = idText(group.id);
        groupLecture["professorIDs"] = xml_import::textList(uniqueIdTexts(teachers));
        groupLecture["roomIDs"] = xml_import::textList(uniqueIdTexts(rooms));
        groupLecture["sessionIDs"] = xml_import::textList(sessionIds);
        group.groupLectures.push_back(std::move(groupLecture));
        lecture.groupLectureIds.append(idText(id));

        // Every session of the lesson, placed or not, is part of its weekly load, and the course
        // lecture carries the largest load of its lessons; its distribution always sums to it.
        const int weekly = static_cast<int>(std::min<qsizetype>(sessionIds.size(), kMaxWeeklySlots));
        // Strictly greater, so among lessons of equal load the first one's distribution stays.
        // When the timetable places more sessions than the lengths add up to, say 4 against 2 + 1,
        // the lesson's own distribution no longer fits and _spread(4) replaces it.
        if (weekly > lecture.sessionsPerWeek) {
            lecture.sessionsPerWeek = weekly;
            lecture.distribution = weekly == total ? distribution : _spread(weekly);
        }
    }
}

// Builds one meeting for each named entry, with its sessions placed by addSessions from the
// timetable entries of the same name.
void GhcParser::_parseMeetings(const Placements& meetingPlacements)
{
    static const std::vector<Placement> kNone;
    for (const XmlElement& reunion : m_document.meetings) {
        m_cancellation.throwIfCancelled();
        const QString name = reunion.childText(u"nombre");
        if (name.isEmpty())
            continue;
        const qint64 id = drawId(m_ids.meetings, "meetings");
        std::vector<qint64> teachers;
        for (const QString& code : listTexts(reunion, u"integrantes", u"integrante")) {
            if (!code.isEmpty())
                teachers.push_back(_profIdFor(code));
        }
        // A missing or unreadable count means one meeting, while a readable 0 stays 0 and leaves
        // only the sessions the timetable places. A huge count is not clamped here: drawId stops
        // it inside addSessions with a FormatException.
        const qint64 count = reunion.child(u"numeroDeReuniones")
            ? GhcDocument::integer(reunion.childText(u"numeroDeReuniones")).value_or(1)
            : 1;
        const auto placements = meetingPlacements.constFind(name);
        const QStringList sessionIds = addSessions(placements == meetingPlacements.constEnd() ? kNone : *placements,
            count, "MeetingSession", "meetingID", id, false);

        Json meeting = Json::object();
        meeting["id"] = id;
        meeting["name"] = name;
        meeting["professorIDs"] = xml_import::textList(uniqueIdTexts(teachers));
        meeting["roomIDs"] = Json::array();
        meeting["roomRequirements"] = Json::array();
        meeting["sessionIDs"] = xml_import::textList(sessionIds);
        meeting["wisher"] = _wisher(&reunion);
        m_meetings.push_back(std::move(meeting));
    }
}

// Makes one session for each placement, then free ones until `total` is reached. The total is a
// minimum: 2 placements with a total of 4 give two more free sessions, while 5 placements with a
// total of 3 give five. The returned ids follow that order.
QStringList GhcParser::addSessions(const std::vector<Placement>& placements, qint64 total, const char* type,
    const char* ownerKey, qint64 ownerId, bool withRooms)
{
    QStringList ids;
    for (const Placement& placement : placements) {
        const auto slot = m_slotTable.constFind(slotKey(placement.frame, placement.day, placement.label));
        const bool placed = slot != m_slotTable.constEnd() && placement.day >= 0;
        Json session = Json::object();
        session["id"] = drawId(m_ids.sessions, "sessions");
        session["type"] = type;
        session["length"] = 1;
        session[ownerKey] = idText(ownerId);
        // Day and hour are set to -1 together, so a session has either a full position or none.
        session["day"] = placed ? placement.day : -1;
        session["hour"] = placed ? *slot : -1;
        session["status"] = sessionStatusIndex(placed ? SessionStatus::fixed : SessionStatus::free);
        // The room is kept even when the slot is unknown. A room name without a record is not
        // created here, and the session then goes without a roomID.
        if (withRooms && placement.room) {
            if (const auto room = m_roomIds.constFind(*placement.room); room != m_roomIds.constEnd())
                session["roomID"] = idText(*room);
        }
        (placed ? m_placed : m_unplaced) += 1;
        // The id is read back before the next line moves the session away.
        ids.append(idText(session["id"].get<qint64>()));
        m_sessions.push_back(std::move(session));
    }
    // Ends at once when the placements already cover the total, or when the total is zero or
    // negative.
    while (ids.size() < total) {
        const qint64 id = drawId(m_ids.sessions, "sessions");
        m_sessions.push_back(Json{{"id", id}, {"type", type}, {"day", -1}, {"hour", -1}, {"length", 1},
            {"status", sessionStatusIndex(SessionStatus::free)}, {ownerKey, idText(ownerId)}});
        ids.append(idText(id));
        ++m_unplaced;
    }
    return ids;
}

}  // namespace kt
