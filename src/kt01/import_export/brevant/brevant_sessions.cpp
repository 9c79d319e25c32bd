// The sessions of a Brevant file and their synchronisation into multi-sessions.
#include <algorithm>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/brevant/brevant_school_mapper.h"
#include "kt01/import_export/xml_import.h"
#include "kt01/objects/document_validator.h"
#include "kt01/objects/sessions/session_status.h"

namespace kt {

namespace {

// Gives the fallback both when the child is absent and when its text is no integer that toInteger
// accepts, so a caller cannot tell the two cases apart.
qint64 childInteger(const XmlElement& element, QStringView name, qint64 fallback)
{
    const XmlElement* child = element.child(name);
    return child ? BrevantSchoolMapper::toInteger(child->rawText).value_or(fallback) : fallback;
}

// Brevant's states 1 to 3 are placements the user settled; everything else is open.
int sessionStatus(const XmlElement& session)
{
    const qint64 status = childInteger(session, u"status", sessionStatusIndex(SessionStatus::free));
    return sessionStatusIndex(status >= 1 && status <= 3 ? SessionStatus::fixed : SessionStatus::free);
}

// The JSON stores these ids as numbers while links and lists name them by text, so lookups go
// through this decimal form.
QString idText(const Json& id)
{
    return QString::number(id.get<qint64>());
}

// A union of sets of texts: texts linked directly or through others end in one set.
class TextSets {
public:
    // Returns the number of the text, adding it as a set of its own on first sight. The number is
    // the text's position in both m_parent and m_texts, so the two must grow together.
    int node(const QString& text)
    {
        const auto found = m_nodes.constFind(text);
        if (found != m_nodes.cend())
            return *found;
        const int node = int(m_parent.size());
        m_parent.push_back(node);
        m_nodes.insert(text, node);
        m_texts.append(text);
        return node;
    }

    // Hangs the root with the larger number under the smaller, so no parent has a larger number
    // than its child. Uniting nodes 2 and 0 sets m_parent[2] to 0; uniting 2 with 1 afterwards
    // sets m_parent[1] to 0.
    void unite(int a, int b)
    {
        a = root(a);
        b = root(b);
        // The set is named after its earliest text, so sets keep the order they first appeared in.
        if (a != b)
            m_parent[std::size_t(std::max(a, b))] = std::min(a, b);
    }

    // The sets, each in first-appearance order, ordered by their earliest text.
    std::vector<QStringList> sets()
    {
        std::vector<QStringList> result;
        QHash<int, std::size_t> indexOfRoot;
        // A root has the smallest number of its set, so ascending order meets it before the set's
        // other nodes. With texts A, B, C, D and only A and C linked, the result is [A, C], [B],
        // [D].
        for (int node = 0; node < int(m_parent.size()); ++node) {
            const int r = root(node);
            if (!indexOfRoot.contains(r)) {
                indexOfRoot.insert(r, result.size());
                result.emplace_back();
            }
            result[indexOfRoot.value(r)].append(m_texts.at(node));
        }
        return result;
    }

private:
    // Climbs to the node that is its own parent, pointing visited nodes at their grandparents to
    // shorten later walks. On the chain 3, 2, 1, 0 a call with 3 points 3 at 1, leaves 1 at 0 and
    // returns 0.
    int root(int node)
    {
        while (m_parent[std::size_t(node)] != node) {
            m_parent[std::size_t(node)] = m_parent[std::size_t(m_parent[std::size_t(node)])];
            node = m_parent[std::size_t(node)];
        }
        return node;
    }

    QHash<QString, int> m_nodes;
    std::vector<int> m_parent;
    QStringList m_texts;
};

}  // namespace

// Works in two passes: the first reads the sessions and records their links, the second corrects
// partner texts. The correction has to wait because a link may name a session that comes later in
// the same element.
QStringList BrevantSchoolMapper::_extractSessions(
    const XmlElement& parent, const std::optional<QString>& lectureID, const std::optional<QString>& meetingID)
{
    QStringList ids;
    QHash<QString, QString> renumbered;
    parent.forEachChild(u"session", [&](const XmlElement& session) {
        // A session without the attribute is skipped with its links; one whose id is unreadable or
        // 0 is still read, under a fresh id.
        if (!session.hasAttribute(u"id"))
            return;
        const QString id = QString::number(sessionId(session, renumbered));
        recordSynchronisation(session, id);
        Json json = Json::object();
        json["id"] = id.toLongLong();
        json["type"] = meetingID ? "MeetingSession" : "SimpleLectureSession";
        // A missing or unreadable day or hour becomes -1, the same value makeMultiSession falls
        // back to.
        json["day"] = childInteger(session, u"day", -1);
        json["hour"] = childInteger(session, u"hour", -1);
        json["status"] = sessionStatus(session);
        if (const XmlElement* room = session.child(u"room"))
            json["roomID"] = room->rawText;
        if (lectureID)
            json["lectureID"] = *lectureID;
        if (meetingID)
            json["meetingID"] = *meetingID;
        appendSession(std::move(json));
        ids.append(id);
    });
    // Partners named by a file id that was given up now name the id given instead; only the
    // sessions of this element see the renumbering.
    if (!renumbered.isEmpty()) {
        // If file id 5 was given up for 90, a partner "5" recorded by these sessions becomes "90";
        // a text that is not in the map stays as it is.
        for (const QString& id : ids) {
            const auto links = m_syncIndex.constFind(id);
            if (links == m_syncIndex.cend())
                continue;
            for (QString& partner : m_syncLinks[*links].second)
                partner = renumbered.value(partner, partner);
        }
    }
    return ids;
}

// Missing, unreadable and out-of-range ids all count as 0 and draw a fresh one. A result that
// differs from the file's id is what marks the session as renumbered.
qint64 BrevantSchoolMapper::sessionId(const XmlElement& session, QHash<QString, QString>& renumbered)
{
    const qint64 fileId = BrevantSchoolMapper::toInteger(session.attribute(u"id")).value_or(0);
    const qint64 id = fileId != 0 ? m_sessionIds.keep(fileId) : m_sessionIds.next();
    if (id != fileId)
        renumbered.insert(QString::number(fileId), QString::number(id));
    return id;
}

// A session gets an entry as soon as it has one synchronise child, even a blank one. Without any
// partner, and named by no other session, it forms a set of one, which synchronise skips.
void BrevantSchoolMapper::recordSynchronisation(const XmlElement& session, const QString& id)
{
    if (!session.child(u"synchronise"))
        return;
    if (!m_syncIndex.contains(id)) {
        // The size is the position the new entry is about to take, so it must be read before the
        // entry is appended.
        m_syncIndex.insert(id, m_syncLinks.size());
        m_syncLinks.emplace_back(id, QStringList());
    }
    QStringList& partners = m_syncLinks[m_syncIndex.value(id)].second;
    session.forEachChild(u"synchronise", [&](const XmlElement& link) {
        const QString partner = link.rawText.trimmed();
        if (!partner.isEmpty())
            partners.append(partner);
    });
}

// Multi-sessions are added through here too, so they count towards the same cap. Appending may
// move the array's elements, so a reference to a single session must not be used after this call.
void BrevantSchoolMapper::appendSession(Json session)
{
    Json& sessions = m_school["sessions"];
    if (qsizetype(sessions.size()) >= DocumentValidator::kMaxListEntries)
        throw FormatException(
            QStringLiteral("The file holds more than %1 sessions.").arg(DocumentValidator::kMaxListEntries));
    sessions.push_back(std::move(session));
}

// Belongs before synchronise: run afterwards, it could remove a session that a multi-session
// already names as its child.
void BrevantSchoolMapper::dropUnreferencedLectureSessions()
{
    QSet<QString> referenced;
    for (const Json& course : m_school["courses"])
        for (const Json& group : course["studentGroups"])
            for (const Json& groupLecture : group["groupLectures"])
                referenced.insert(idText(groupLecture["id"]));
    Json kept = Json::array();
    QSet<QString> dropped;
    for (Json& session : m_school["sessions"]) {
        // A session without a lectureID, such as one read for a meeting alone, is kept whatever
        // the groups refer to.
        if (session.contains("lectureID") && !referenced.contains(fromUtf8(session["lectureID"].get<std::string>())))
            dropped.insert(idText(session["id"]));
        else
            kept.push_back(std::move(session));
    }
    m_school["sessions"] = std::move(kept);
    if (dropped.isEmpty())
        return;
    // Erasing shifts the later entries, so the index is rebuilt below. A dropped id may survive as
    // another session's partner; makeMultiSession passes over texts that have no session.
    std::erase_if(m_syncLinks, [&](const auto& link) { return dropped.contains(link.first); });
    m_syncIndex.clear();
    for (std::size_t index = 0; index < m_syncLinks.size(); ++index)
        m_syncIndex.insert(m_syncLinks[index].first, index);
}

// Links work in both directions and over several steps: when 4 names 7 and 9 names 7, the set is
// 4, 7, 9, although 4 and 9 do not name each other.
std::vector<QStringList> BrevantSchoolMapper::synchronisationGroups() const
{
    TextSets sets;
    for (const auto& [id, partners] : m_syncLinks) {
        const int node = sets.node(id);
        for (const QString& partner : partners)
            sets.unite(node, sets.node(partner));
    }
    return sets.sets();
}

void BrevantSchoolMapper::synchronise()
{
    if (m_syncLinks.empty())
        return;
    QHash<QString, qsizetype> firstIndex;
    const Json& sessions = m_school["sessions"];
    // Inserting from the end keeps the first session of an id.
    for (qsizetype index = qsizetype(sessions.size()) - 1; index >= 0; --index)
        firstIndex.insert(idText(sessions[std::size_t(index)]["id"]), index);
    // The pointers lead into the group lectures inside m_school and stay valid only while no
    // course, group or group-lecture list grows; the loop over the sets appends to the sessions
    // alone.
    QHash<QString, std::vector<Json*>> listsHolding;
    for (Json& course : m_school["courses"])
        for (Json& group : course["studentGroups"])
            for (Json& groupLecture : group["groupLectures"])
                for (const Json& id : groupLecture["sessionIDs"])
                    listsHolding[fromUtf8(id.get<std::string>())].push_back(&groupLecture);
    for (const QStringList& group : synchronisationGroups()) {
        if (group.size() >= 2)
            makeMultiSession(group, firstIndex, listsHolding);
    }
}

// Creates a parent for the group's existing sessions, sets those to free and puts the parent's id
// in their place in the group lectures that held them. Both maps are extended with the new id.
void BrevantSchoolMapper::makeMultiSession(
    const QStringList& group, QHash<QString, qsizetype>& firstIndex, QHash<QString, std::vector<Json*>>& listsHolding)
{
    std::vector<qsizetype> members;
    for (const QString& text : group) {
        if (firstIndex.contains(text))
            members.push_back(firstIndex.value(text));
    }
    if (members.empty())
        return;
    // Sorted positions let the earliest session in the list supply day, hour and status, whatever
    // order the links named them in.
    std::sort(members.begin(), members.end());
    Json& sessions = m_school["sessions"];
    // Must be read before the loop below resets the members' status and before appendSession,
    // which may move the elements.
    const Json& first = sessions[std::size_t(members.front())];
    const qint64 multiId = m_sessionIds.next();
    Json multi = Json::object();
    multi["id"] = multiId;
    multi["type"] = "MultiSession";
    multi["day"] = first.value("day", qint64(-1));
    multi["hour"] = first.value("hour", qint64(-1));
    multi["status"] = first.value("status", qint64(sessionStatusIndex(SessionStatus::free)));
    QStringList children;
    for (const qsizetype member : members) {
        sessions[std::size_t(member)]["status"] = sessionStatusIndex(SessionStatus::free);
        children.append(idText(sessions[std::size_t(member)]["id"]));
    }
    multi["childSessionIDs"] = xml_import::textList(children);
    const QString multiText = QString::number(multiId);
    appendSession(std::move(multi));
    if (!firstIndex.contains(multiText))
        firstIndex.insert(multiText, qsizetype(sessions.size()) - 1);
    std::vector<Json*> candidates;
    for (const QString& child : children) {
        const std::vector<Json*> holding = listsHolding.value(child);
        candidates.insert(candidates.end(), holding.begin(), holding.end());
    }
    // A group lecture holding several of the children is collected once for each; sorting puts
    // equal pointers side by side so that unique leaves one.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    for (Json* groupLecture : candidates) {
        Json ids = (*groupLecture)["sessionIDs"];
        bool removed = false;
        for (const QString& child : children) {
            // The list holds texts, so the child is compared as a JSON string. Erasing invalidates
            // iterators, hence a new search for each child.
            const auto found = std::find(ids.begin(), ids.end(), Json(toUtf8(child)));
            if (found != ids.end()) {
                ids.erase(found);
                removed = true;
            }
        }
        if (!removed)
            continue;
        // With children 4 and 9 and parent 12, the list "4", "7", "9" becomes "7", "12", and
        // numSynchronisations rises by one, not by the number of children replaced.
        ids.push_back(toUtf8(multiText));
        (*groupLecture)["sessionIDs"] = std::move(ids);
        (*groupLecture)["numSynchronisations"] = groupLecture->value("numSynchronisations", qint64(0)) + 1;
        listsHolding[multiText].push_back(groupLecture);
    }
}

}  // namespace kt
