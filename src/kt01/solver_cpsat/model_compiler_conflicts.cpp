// The hard rules between sessions: resource conflicts and the day spread of one group lecture as
// at-most-one constraints (one per resource and time, one per lecture and day: far fewer
// literals than a clause per forbidden pair), the diversification matrix and the relations
// between lectures as not-both clauses.
#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <tuple>

#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/relations/lecture_relation.h"
#include "kt01/objects/school.h"
#include "kt01/objects/student_group.h"
#include "kt01/solver_cpsat/model_compiler.h"
#include "kt01/utils/console.h"

namespace kt {

namespace {

bool sharesAny(const std::set<qint64>& a, const std::set<qint64>& b)
{
    auto i = a.begin();
    auto j = b.begin();
    while (i != a.end() && j != b.end()) {
        if (*i == *j)
            return true;
        if (*i < *j)
            ++i;
        else
            ++j;
    }
    return false;
}

// Groups the items by key, keys and items in order of first appearance.
template <typename Item, typename KeyOf>
std::vector<std::vector<Item>> groupInOrder(const std::vector<Item>& items, KeyOf keyOf)
{
    std::vector<std::vector<Item>> groups;
    QHash<QString, std::size_t> positions;
    for (const Item& item : items) {
        const QString key = keyOf(item);
        const auto found = positions.constFind(key);
        if (found == positions.constEnd()) {
            positions.insert(key, groups.size());
            groups.push_back({item});
        } else {
            groups[*found].push_back(item);
        }
    }
    return groups;
}

// A placement pair a relation of this type forbids; none for a type without pair rule.
using PairRule = bool (*)(const CandidateSlot&, const CandidateSlot&);

int weekKey(const CandidateSlot& slot)
{
    return slot.day * 10000 + slot.startMinute;
}

std::optional<PairRule> pairRuleOf(const QString& type)
{
    static const std::map<QString, PairRule> rules{
        {QStringLiteral("NeverSameDay"), [](const CandidateSlot& a, const CandidateSlot& b) { return a.day == b.day; }},
        {QStringLiteral("NeverBefore"),
            [](const CandidateSlot& a, const CandidateSlot& b) { return weekKey(a) < weekKey(b); }},
        {QStringLiteral("NeverAfter"),
            [](const CandidateSlot& a, const CandidateSlot& b) { return weekKey(a) > weekKey(b); }},
        {QStringLiteral("AlwaysBefore"),
            [](const CandidateSlot& a, const CandidateSlot& b) { return weekKey(a) >= weekKey(b); }},
        {QStringLiteral("AlwaysAfter"),
            [](const CandidateSlot& a, const CandidateSlot& b) { return weekKey(a) <= weekKey(b); }},
    };
    const auto found = rules.find(type);
    return found == rules.end() ? std::nullopt : std::optional<PairRule>(found->second);
}

struct DiverEntry {
    bool isMain = false;
    const CompiledSession* session = nullptr;
    std::optional<qint64> topic;
};

bool diverEntriesClash(const DiverEntry& e, const DiverEntry& f)
{
    const bool mainAgainstOrdinary = (e.isMain && !f.isMain && !f.topic) || (f.isMain && !e.isMain && !e.topic);
    const bool differentTopics = e.topic && f.topic && *e.topic != *f.topic;
    return mainAgainstOrdinary || differentTopics;
}

}  // namespace

void ModelCompiler::_forbidOverlaps(const CompiledSession& a, const CompiledSession& b)
{
    m_work += static_cast<long long>(a.candidates.size() * b.candidates.size());
    for (std::size_t i = 0; i < a.candidates.size(); ++i) {
        for (std::size_t j = 0; j < b.candidates.size(); ++j) {
            if (a.candidates[i].overlaps(b.candidates[j]))
                addNotBoth(a.vars[i], b.vars[j]);
        }
    }
}

ModelCompiler::Steps ModelCompiler::_addResourceConflicts(const Sessions& sessions)
{
    // The sessions of every group, professor and room, in session order; resources in order of
    // kind and id, so that the model is the same for the same school.
    std::array<std::map<qint64, SessionRefs>, 3> users;
    for (const CompiledSession& session : sessions) {
        for (const qint64 id : session.groupIds)
            users[0][id].push_back(&session);
        for (const qint64 id : session.professorIds)
            users[1][id].push_back(&session);
        for (const qint64 id : session.roomIds)
            users[2][id].push_back(&session);
    }
    // A teacher of one group often has the group's cliques again: one constraint is enough.
    std::set<std::vector<int>> stated;
    for (const auto& byId : users) {
        for (const auto& [id, own] : byId) {
            if (own.size() < 2)
                continue;
            for (std::vector<int>& clique : overlapCliques(own)) {
                m_work += static_cast<long long>(clique.size());
                if (stated.insert(clique).second)
                    addAtMostOne(clique);
            }
            co_yield takeWork();
        }
    }
}

std::vector<std::vector<int>> ModelCompiler::overlapCliques(const SessionRefs& sessions)
{
    struct Entry {
        int day;
        int start;
        int end;
        int literal;
        const CompiledSession* session;
    };
    std::vector<Entry> entries;
    for (const CompiledSession* session : sessions) {
        for (std::size_t j = 0; j < session->candidates.size(); ++j) {
            const CandidateSlot& c = session->candidates[j];
            if (c.startMinute < c.endMinute)
                entries.push_back({c.day, c.startMinute, c.endMinute, session->vars[j], session});
        }
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.day, a.start, a.literal) < std::tie(b.day, b.start, b.literal);
    });

    // Spans that overlap pairwise all hold the latest start among them, so the spans holding
    // each start minute are the largest sets of mutually overlapping spans (those of a start
    // whose spans all still run at the next start are a part of the next set, and left out).
    std::vector<std::vector<int>> cliques;
    std::vector<const Entry*> running;
    for (std::size_t first = 0; first < entries.size();) {
        const int day = entries[first].day;
        const int start = entries[first].start;
        std::size_t next = first;
        while (next < entries.size() && entries[next].day == day && entries[next].start == start)
            ++next;
        if (!running.empty() && running.front()->day != day)
            running.clear();
        std::erase_if(running, [start](const Entry* e) { return e->end <= start; });
        for (std::size_t k = first; k < next; ++k)
            running.push_back(&entries[k]);
        const bool nextSameDay = next < entries.size() && entries[next].day == day;
        const int nextStart = nextSameDay ? entries[next].start : 0;
        const bool allRunOn = nextSameDay
            && std::all_of(running.begin(), running.end(), [nextStart](const Entry* e) { return e->end > nextStart; });
        const bool severalSessions = std::any_of(running.begin(), running.end(),
            [&running](const Entry* e) { return e->session != running.front()->session; });
        if (!allRunOn && severalSessions) {
            std::vector<int> clique;
            clique.reserve(running.size());
            for (const Entry* e : running)
                clique.push_back(e->literal);
            std::sort(clique.begin(), clique.end());
            cliques.push_back(std::move(clique));
        }
        first = next;
    }
    return cliques;
}

ModelCompiler::Steps ModelCompiler::_addSameGlDaySpread(const Sessions& sessions)
{
    SessionRefs spread;
    for (const CompiledSession& session : sessions) {
        if (!session.isDiverMain)
            spread.push_back(&session);
    }
    const auto groups = groupInOrder(spread, [](const CompiledSession* session) {
        return session->lecture ? QString::number(session->lecture->id) : QString();
    });
    for (const SessionRefs& group : groups) {
        if (group.size() < 2)
            continue;
        // A session takes one candidate, so at most one candidate of the lecture's sessions on
        // a day is the same as no two of its sessions on that day.
        std::map<int, std::vector<int>> byDay;
        std::map<int, std::set<const CompiledSession*>> holders;
        for (const CompiledSession* session : group) {
            for (std::size_t j = 0; j < session->candidates.size(); ++j) {
                byDay[session->candidates[j].day].push_back(session->vars[j]);
                holders[session->candidates[j].day].insert(session);
            }
        }
        for (const auto& [day, literals] : byDay) {
            if (holders[day].size() >= 2)
                addAtMostOne(literals);
        }
        co_yield takeWork();
    }
}

ModelCompiler::Steps ModelCompiler::_addDiverMatrix(const Sessions& sessions, const School& school)
{
    for (const Course* course : school.courses()) {
        if (!course)
            continue;
        for (const StudentGroup* dg : course->diversificationGroups()) {
            if (!dg)
                continue;
            std::set<qint64> members{dg->id};
            members.insert(dg->feederGroupIds.begin(), dg->feederGroupIds.end());

            std::vector<DiverEntry> entries;
            for (const CompiledSession& session : sessions) {
                if (!sharesAny(session.groupIds, members))
                    continue;
                const CourseLecture* courseLecture = session.lecture ? session.lecture->courseLecture() : nullptr;
                if (!courseLecture)
                    continue;
                if (session.groupIds.contains(dg->id)) {
                    if (courseLecture->isDiverMain() && courseLecture->diverTopicId)
                        entries.push_back({true, &session, courseLecture->diverTopicId});
                } else {
                    entries.push_back({false, &session,
                        courseLecture->isDiverSubstitute() ? courseLecture->diverTopicId : std::nullopt});
                }
            }
            m_work += static_cast<long long>(sessions.size());
            for (std::size_t e = 0; e < entries.size(); ++e) {
                for (std::size_t f = e + 1; f < entries.size(); ++f) {
                    if (diverEntriesClash(entries[e], entries[f]))
                        _forbidOverlaps(*entries[e].session, *entries[f].session);
                }
                co_yield takeWork();
            }
            co_yield takeWork();
        }
    }
}

ModelCompiler::Steps ModelCompiler::_addRelations(
    const Sessions& sessions, const School& school, const Occupancy& occupancy)
{
    const std::vector<LectureRelation*> relations = school.lectureRelations();
    if (relations.empty())
        co_return;
    SessionRefs all;
    for (const CompiledSession& session : sessions)
        all.push_back(&session);
    QHash<QString, SessionRefs> byCourseLecture;
    for (SessionRefs& group : groupInOrder(all, [](const CompiledSession* s) { return s->courseLectureId; }))
        byCourseLecture.insert(group.front()->courseLectureId, std::move(group));
    const std::vector<CandidateSlot> noSpans;
    const auto fixedSpansOf = [&](const QString& courseLecture) -> const std::vector<CandidateSlot>& {
        const auto found = occupancy.courseLectures.find(courseLecture);
        return found == occupancy.courseLectures.end() ? noSpans : found->second;
    };

    for (const LectureRelation* relation : relations) {
        if (!relation || !relation->enabled || !relation->lecture1ID || !relation->lecture2ID)
            continue;
        const SessionRefs a = byCourseLecture.value(*relation->lecture1ID);
        const SessionRefs b = byCourseLecture.value(*relation->lecture2ID);
        const std::vector<CandidateSlot>& fixedA = fixedSpansOf(*relation->lecture1ID);
        const std::vector<CandidateSlot>& fixedB = fixedSpansOf(*relation->lecture2ID);
        // Between fixed sessions alone there is nothing to decide, and a lecture with no session
        // in the timetable constrains nothing.
        if ((a.empty() && b.empty()) || (a.empty() && fixedA.empty()) || (b.empty() && fixedB.empty()))
            continue;
        const QString type = relation->getRelationType();
        if (type == QLatin1String("AlwaysSameDay")) {
            _addAlwaysSameDay(a, b, fixedA, fixedB, *relation);
            co_yield takeWork();
            continue;
        }
        const std::optional<PairRule> forbidden = pairRuleOf(type);
        if (!forbidden)
            continue;
        for (const CompiledSession* sa : a) {
            for (const CompiledSession* sb : b) {
                m_work += static_cast<long long>(sa->candidates.size() * sb->candidates.size());
                for (std::size_t i = 0; i < sa->candidates.size(); ++i) {
                    for (std::size_t j = 0; j < sb->candidates.size(); ++j) {
                        if ((*forbidden)(sa->candidates[i], sb->candidates[j]))
                            addNotBoth(sa->vars[i], sb->vars[j]);
                    }
                }
                // A relation between lectures of many groups holds thousands of pairs.
                co_yield takeWork();
            }
        }
        // A placement that breaks the relation with a session already fixed is never taken.
        const auto forbidAgainstFixed = [&](const SessionRefs& open, const std::vector<CandidateSlot>& fixed,
                                            bool openIsFirst) {
            for (const CompiledSession* session : open) {
                for (std::size_t i = 0; i < session->candidates.size(); ++i) {
                    const CandidateSlot& candidate = session->candidates[i];
                    const bool breaks = std::any_of(fixed.begin(), fixed.end(), [&](const CandidateSlot& span) {
                        return openIsFirst ? (*forbidden)(candidate, span) : (*forbidden)(span, candidate);
                    });
                    if (breaks)
                        addBoolOr({_not(session->vars[i])});
                }
            }
        };
        forbidAgainstFixed(a, fixedB, true);
        forbidAgainstFixed(b, fixedA, false);
        co_yield takeWork();
    }
}

void ModelCompiler::_addAlwaysSameDay(const SessionRefs& a, const SessionRefs& b,
    const std::vector<CandidateSlot>& fixedA, const std::vector<CandidateSlot>& fixedB, const LectureRelation& relation)
{
    const auto fixedOn = [](const std::vector<CandidateSlot>& spans, int day) {
        return std::any_of(spans.begin(), spans.end(), [day](const CandidateSlot& span) { return span.day == day; });
    };
    std::vector<int> days;
    const auto addDay = [&days](int day) {
        if (std::find(days.begin(), days.end(), day) == days.end())
            days.push_back(day);
    };
    for (const SessionRefs* side : {&a, &b}) {
        for (const CompiledSession* session : *side) {
            for (const CandidateSlot& candidate : session->candidates)
                addDay(candidate.day);
        }
    }
    for (const std::vector<CandidateSlot>* side : {&fixedA, &fixedB}) {
        for (const CandidateSlot& span : *side)
            addDay(span.day);
    }
    std::vector<int> both;
    for (const int day : days) {
        const bool aFixed = fixedOn(fixedA, day);
        const bool bFixed = fixedOn(fixedB, day);
        // Fixed sessions of both lectures already share a day: the relation holds.
        if (aFixed && bFixed)
            return;
        const std::optional<int> ua = aFixed ? std::nullopt : _dayUsedVar(a, day, QStringLiteral("a"));
        const std::optional<int> ub = bFixed ? std::nullopt : _dayUsedVar(b, day, QStringLiteral("b"));
        if ((!aFixed && !ua) || (!bFixed && !ub))
            continue;
        if (aFixed || bFixed) {
            // One side is there anyway: the day is shared when the other side uses it.
            both.push_back(aFixed ? *ub : *ua);
            continue;
        }
        const int together = _newBoolVar(QStringLiteral("asd_both_d%1").arg(day));
        addBoolOr({_not(together), *ua});
        addBoolOr({_not(together), *ub});
        both.push_back(together);
    }
    if (!both.empty()) {
        addBoolOr(both);
        return;
    }
    // No day can hold both lectures: the relation cannot be met while all their sessions are
    // placed. A normal run gets an empty clause (infeasible); a get-best run must leave at least
    // one of the sessions unplaced.
    Console::print(QStringLiteral("[CPSAT] warning: AlwaysSameDay between lectures %1 and %2 cannot be met: "
                                  "they share no candidate day")
                       .arg(relation.lecture1ID.value_or(QString()), relation.lecture2ID.value_or(QString())));
    std::vector<int> unplaced;
    for (const SessionRefs* side : {&a, &b}) {
        for (const CompiledSession* session : *side) {
            const auto found = m_notPlaced.constFind(session->id);
            if (found != m_notPlaced.constEnd())
                unplaced.push_back(*found);
        }
    }
    addBoolOr(unplaced);
}

std::optional<int> ModelCompiler::_dayUsedVar(const SessionRefs& sessions, int day, const QString& tag)
{
    std::vector<int> literals;
    for (const CompiledSession* session : sessions) {
        for (std::size_t j = 0; j < session->candidates.size(); ++j) {
            if (session->candidates[j].day == day)
                literals.push_back(session->vars[j]);
        }
    }
    if (literals.empty())
        return std::nullopt;
    return indicatorOf(QStringLiteral("asd_%1_d%2").arg(tag).arg(day), literals);
}

}  // namespace kt
