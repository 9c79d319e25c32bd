// The hard rules between sessions: resource conflicts, the day spread of one group lecture and
// the diversification matrix as at-most-one constraints (one per resource and time, one per
// lecture and day, one per start of two clashing sessions: far fewer literals than a clause per
// forbidden pair), and the relations between lectures through a variable per day or a chain over
// the week where a clause per pair would be many.
#include <algorithm>
#include <array>
#include <limits>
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
#include "kt01/utils/sorted_ranges.h"

namespace kt {

namespace {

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

int weekKey(const CandidateSlot& slot)
{
    return slot.day * 10000 + slot.startMinute;
}

int dayKey(const CandidateSlot& slot)
{
    return slot.day;
}

std::optional<ModelCompiler::PairRule> pairRuleOf(const QString& type)
{
    using Rule = ModelCompiler::PairRule;
    using Order = Rule::Order;
    static const std::map<QString, Rule> rules{
        {QStringLiteral("NeverSameDay"), {dayKey, Order::same, false}},
        {QStringLiteral("NeverBefore"), {weekKey, Order::firstBefore, false}},
        {QStringLiteral("NeverAfter"), {weekKey, Order::firstBefore, true}},
        {QStringLiteral("AlwaysBefore"), {weekKey, Order::firstNotAfter, true}},
        {QStringLiteral("AlwaysAfter"), {weekKey, Order::firstNotAfter, false}},
    };
    const auto found = rules.find(type);
    return found == rules.end() ? std::nullopt : std::optional<Rule>(found->second);
}

// The literals of the sessions' candidates with the rule's key of each, in key order.
std::vector<std::pair<int, int>> keyedLiterals(
    const ModelCompiler::SessionRefs& sessions, int (*key)(const CandidateSlot&))
{
    std::vector<std::pair<int, int>> keyed;
    for (const CompiledSession* session : sessions) {
        for (std::size_t j = 0; j < session->candidates.size(); ++j)
            keyed.emplace_back(key(session->candidates[j]), session->vars[j]);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return keyed;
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

// The sessions of the diversification group and of its feeder groups, as entries of its matrix:
// the group's own main lectures with a topic, and every lecture of the feeders with its topic
// when it is a substitute.
std::vector<DiverEntry> diverEntriesOf(const StudentGroup& dg, const std::vector<CompiledSession>& sessions)
{
    std::set<qint64> members{dg.id};
    members.insert(dg.feederGroupIds.begin(), dg.feederGroupIds.end());
    std::vector<DiverEntry> entries;
    for (const CompiledSession& session : sessions) {
        if (!sortedRangesIntersect(session.groupIds, members))
            continue;
        const CourseLecture* courseLecture = session.lecture ? session.lecture->courseLecture() : nullptr;
        if (!courseLecture)
            continue;
        if (session.groupIds.contains(dg.id)) {
            if (courseLecture->isDiverMain() && courseLecture->diverTopicId)
                entries.push_back({true, &session, courseLecture->diverTopicId});
        } else {
            entries.push_back(
                {false, &session, courseLecture->isDiverSubstitute() ? courseLecture->diverTopicId : std::nullopt});
        }
    }
    return entries;
}

// A candidate's span with its literal, as the overlap cliques read it.
struct SpanEntry {
    int day;
    int start;
    int end;
    int literal;
    const CompiledSession* session;
};

// Adds the value to the sorted values unless it is there already.
void insertSortedOnce(std::vector<int>& values, int value)
{
    const auto at = std::lower_bound(values.begin(), values.end(), value);
    if (at == values.end() || *at != value)
        values.insert(at, value);
}

// Sorts by day, start and literal. The days and starts of a school's week are few, so the
// entries are counted into one bucket per day and start (keeping their order) and only a bucket
// whose literals are out of order is sorted: a comparison sort of every resource's candidates
// was a quarter of the conflicts' compile.
void sortByStartAndLiteral(std::vector<SpanEntry>& entries)
{
    std::vector<int> days;
    std::vector<int> starts;
    for (const SpanEntry& e : entries) {
        insertSortedOnce(days, e.day);
        insertSortedOnce(starts, e.start);
    }
    const auto indexOf = [](const std::vector<int>& values, int value) {
        return static_cast<std::size_t>(std::lower_bound(values.begin(), values.end(), value) - values.begin());
    };
    std::vector<std::size_t> bucketOf(entries.size());
    std::vector<std::size_t> bucketStart(days.size() * starts.size() + 1, 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        bucketOf[i] = indexOf(days, entries[i].day) * starts.size() + indexOf(starts, entries[i].start);
        ++bucketStart[bucketOf[i] + 1];
    }
    for (std::size_t b = 1; b < bucketStart.size(); ++b)
        bucketStart[b] += bucketStart[b - 1];
    std::vector<SpanEntry> sorted(entries.size());
    std::vector<std::size_t> next(bucketStart.begin(), bucketStart.end() - 1);
    for (std::size_t i = 0; i < entries.size(); ++i)
        sorted[next[bucketOf[i]]++] = entries[i];
    const auto byLiteral = [](const SpanEntry& a, const SpanEntry& b) { return a.literal < b.literal; };
    for (std::size_t b = 0; b + 1 < bucketStart.size(); ++b) {
        const auto first = sorted.begin() + static_cast<std::ptrdiff_t>(bucketStart[b]);
        const auto last = sorted.begin() + static_cast<std::ptrdiff_t>(bucketStart[b + 1]);
        if (!std::is_sorted(first, last, byLiteral))
            std::sort(first, last, byLiteral);
    }
    entries = std::move(sorted);
}

// The sessions' candidates that last a while, by start and literal.
std::vector<SpanEntry> spanEntriesOf(const std::vector<const CompiledSession*>& sessions)
{
    // Sized at once: grown candidate by candidate, the copying took a third of the cliques' time.
    std::size_t candidates = 0;
    for (const CompiledSession* session : sessions)
        candidates += session->candidates.size();
    std::vector<SpanEntry> entries;
    entries.reserve(candidates);
    for (const CompiledSession* session : sessions) {
        for (std::size_t j = 0; j < session->candidates.size(); ++j) {
            const CandidateSlot& c = session->candidates[j];
            if (c.startMinute < c.endMinute)
                entries.push_back({c.day, c.startMinute, c.endMinute, session->vars[j], session});
        }
    }
    sortByStartAndLiteral(entries);
    return entries;
}

}  // namespace

void ModelCompiler::_forbidOverlaps(const CompiledSession& a, const CompiledSession& b)
{
    // Two candidates overlap exactly when both run at the later one's start: an at-most-one set
    // per start holds every overlapping pair.
    for (const std::vector<int>& clique : overlapCliques({&a, &b})) {
        m_work += static_cast<long long>(clique.size());
        addAtMostOne(clique);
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
    std::set<SessionRefs> covered;
    static constexpr std::array<char, 3> kinds{'g', 'p', 'r'};
    for (std::size_t kind = 0; kind < users.size(); ++kind) {
        for (const auto& [id, own] : users[kind]) {
            if (own.size() < 2)
                continue;
            for (std::vector<int>& clique : overlapCliques(own)) {
                m_work += static_cast<long long>(clique.size());
                if (stated.insert(clique).second)
                    addAtMostOne(clique);
            }
            if (covered.insert(own).second)
                _fillFullWeek(own, kinds[kind] + std::to_string(id));
            co_yield takeWork();
        }
    }
}

void ModelCompiler::_fillFullWeek(const SessionRefs& own, const std::string& tag)
{
    // The places are the stretches between two neighbouring ends of the candidates on a day; a
    // candidate covers those inside its span. Placed without overlaps, the sessions cover at
    // least the sum of their fewest places: when that sum reaches every place any of them can
    // take, each place holds one of them. Most resources have room to spare, so the places are
    // counted before any place's literals are gathered.
    const PlaceCover cover = placeCoverOf(own);
    std::vector<bool> covered(static_cast<std::size_t>(cover.places), false);
    long long fewestTotal = 0;
    for (const CompiledSession* session : own) {
        long long fewest = session->candidates.empty() ? 0 : std::numeric_limits<long long>::max();
        for (const CandidateSlot& candidate : session->candidates) {
            const auto [first, last] = cover.placesOf(candidate);
            fewest = std::min(fewest, static_cast<long long>(last - first));
            std::fill(covered.begin() + first, covered.begin() + last, true);
        }
        fewestTotal += fewest;
        m_work += static_cast<long long>(session->candidates.size());
    }
    if (fewestTotal < std::count(covered.begin(), covered.end(), true))
        return;
    std::vector<std::vector<int>> coverers(covered.size());
    for (const CompiledSession* session : own) {
        for (std::size_t j = 0; j < session->candidates.size(); ++j) {
            const auto [first, last] = cover.placesOf(session->candidates[j]);
            for (int place = first; place < last; ++place)
                coverers[static_cast<std::size_t>(place)].push_back(session->vars[j]);
        }
    }
    // In a get-best run that holds only while every one of the sessions is placed.
    std::optional<int> someUnplaced;
    if (m_allowUnplaced) {
        someUnplaced = _newBoolVar(tag + "_short");
        std::vector<int> unplaced{_not(*someUnplaced)};
        for (const CompiledSession* session : own)
            unplaced.push_back(m_notPlaced.value(session->id));
        addBoolOr(unplaced);
    }
    for (std::vector<int>& literals : coverers) {
        if (literals.empty())
            continue;
        if (someUnplaced)
            literals.push_back(*someUnplaced);
        addBoolOr(literals);
    }
}

ModelCompiler::PlaceCover ModelCompiler::placeCoverOf(const SessionRefs& sessions)
{
    // A day has few distinct ends: each is kept once, in order, as it is met.
    PlaceCover cover;
    for (const CompiledSession* session : sessions) {
        for (const CandidateSlot& c : session->candidates) {
            std::vector<int>& ends = cover.days[c.day].ends;
            insertSortedOnce(ends, c.startMinute);
            insertSortedOnce(ends, c.endMinute);
        }
    }
    for (auto& [day, places] : cover.days) {
        places.firstPlace = cover.places;
        cover.places += static_cast<int>(places.ends.size());
    }
    return cover;
}

std::pair<int, int> ModelCompiler::PlaceCover::placesOf(const CandidateSlot& candidate) const
{
    const Day& day = days.at(candidate.day);
    const auto first = std::lower_bound(day.ends.begin(), day.ends.end(), candidate.startMinute);
    const auto last = std::max(first, std::lower_bound(first, day.ends.end(), candidate.endMinute));
    return {day.firstPlace + static_cast<int>(first - day.ends.begin()),
        day.firstPlace + static_cast<int>(last - day.ends.begin())};
}

std::vector<std::vector<int>> ModelCompiler::overlapCliques(const SessionRefs& sessions)
{
    using Entry = SpanEntry;
    const std::vector<Entry> entries = spanEntriesOf(sessions);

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

ModelCompiler::Steps ModelCompiler::_addSameGlDaySpread(const Sessions& sessions, const Occupancy& occupancy)
{
    // A session several lectures share is one of each lecture's sessions on its day.
    for (const LectureSessions& byLecture : _sessionsByLecture(sessions)) {
        if (!byLecture.lecture || !_spreadOverDays(*byLecture.lecture))
            continue;
        const SessionRefs& group = byLecture.sessions;
        _forbidGivenDays(group, givenDaysOf(givenOf(occupancy.lectureGiven, byLecture.lecture->id)));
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

void ModelCompiler::_forbidGivenDays(const SessionRefs& group, const std::set<int>& days)
{
    if (days.empty())
        return;
    for (const CompiledSession* session : group) {
        m_work += static_cast<long long>(session->candidates.size());
        for (std::size_t j = 0; j < session->candidates.size(); ++j) {
            if (days.contains(session->candidates[j].day))
                addBoolOr({_not(session->vars[j])});
        }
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
            const std::vector<DiverEntry> entries = diverEntriesOf(*dg, sessions);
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
    const QHash<QString, SessionRefs> byCourseLecture = sessionsByCourseLecture(sessions);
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
        const std::optional<PairRule> rule = pairRuleOf(type);
        if (!rule)
            continue;
        _forbidRelatedPairs(a, b, *rule, QStringLiteral("rel%1").arg(relation->id));
        co_yield takeWork();
        _forbidAgainstFixed(a, fixedB, *rule, true);
        _forbidAgainstFixed(b, fixedA, *rule, false);
        co_yield takeWork();
    }
}

QHash<QString, ModelCompiler::SessionRefs> ModelCompiler::sessionsByCourseLecture(const Sessions& sessions)
{
    SessionRefs all;
    for (const CompiledSession& session : sessions)
        all.push_back(&session);
    QHash<QString, SessionRefs> byCourseLecture;
    for (SessionRefs& group : groupInOrder(all, [](const CompiledSession* s) { return s->courseLectureId; }))
        byCourseLecture.insert(group.front()->courseLectureId, std::move(group));
    return byCourseLecture;
}

void ModelCompiler::_forbidAgainstFixed(
    const SessionRefs& open, const std::vector<CandidateSlot>& fixed, const PairRule& rule, bool openIsFirst)
{
    for (const CompiledSession* session : open) {
        for (std::size_t i = 0; i < session->candidates.size(); ++i) {
            const CandidateSlot& candidate = session->candidates[i];
            const bool breaks = std::any_of(fixed.begin(), fixed.end(), [&](const CandidateSlot& span) {
                return openIsFirst ? rule.forbids(candidate, span) : rule.forbids(span, candidate);
            });
            if (breaks)
                addBoolOr({_not(session->vars[i])});
        }
    }
}

bool ModelCompiler::PairRule::forbids(const CandidateSlot& a, const CandidateSlot& b) const
{
    const int x = key(swapped ? b : a);
    const int y = key(swapped ? a : b);
    switch (order) {
    case Order::same:
        return x == y;
    case Order::firstBefore:
        return x < y;
    case Order::firstNotAfter:
        return x <= y;
    }
    return false;
}

void ModelCompiler::_forbidRelatedPairs(
    const SessionRefs& a, const SessionRefs& b, const PairRule& rule, const QString& tag)
{
    const std::vector<std::pair<int, int>> first = keyedLiterals(rule.swapped ? b : a, rule.key);
    const std::vector<std::pair<int, int>> second = keyedLiterals(rule.swapped ? a : b, rule.key);
    m_work += static_cast<long long>(first.size() + second.size());
    if (rule.order == PairRule::Order::same)
        forbidSameKeys(first, second, tag);
    else
        forbidOrderedKeys(first, second, rule.order == PairRule::Order::firstNotAfter, tag);
}

void ModelCompiler::forbidSameKeys(const KeyedLiterals& first, const KeyedLiterals& second, const QString& tag)
{
    // Per key, "a first-side literal holds" is a variable each first-side literal implies and
    // each second-side literal excludes: a clause per literal instead of one per pair.
    std::map<int, std::vector<int>> byKey;
    for (const auto& [key, literal] : second)
        byKey[key].push_back(literal);
    for (auto x = first.begin(); x != first.end();) {
        const int key = x->first;
        const auto end = std::find_if(x, first.end(), [key](const auto& keyed) { return keyed.first != key; });
        const auto found = byKey.find(key);
        if (found != byKey.end()) {
            const std::vector<int>& ys = found->second;
            const auto xs = static_cast<std::size_t>(end - x);
            if (xs * ys.size() <= xs + ys.size()) {
                for (auto i = x; i != end; ++i) {
                    for (const int y : ys)
                        addNotBoth(i->second, y);
                }
            } else {
                const int held = _newBoolVar(QStringLiteral("%1_k%2").arg(tag).arg(key));
                for (auto i = x; i != end; ++i)
                    addBoolOr({_not(i->second), held});
                for (const int y : ys)
                    addNotBoth(y, held);
            }
        }
        x = end;
    }
}

void ModelCompiler::forbidOrderedKeys(
    const KeyedLiterals& first, const KeyedLiterals& second, bool orEqual, const QString& tag)
{
    // A second-side literal is excluded by every first-side literal of a smaller key (or an equal
    // one): "a first-side literal holds at a key up to here" is a chain of variables, each implied
    // by the first-side literals of its key and by the one before it.
    std::vector<int> keys;
    for (const auto& [key, literal] : first) {
        if (keys.empty() || keys.back() != key)
            keys.push_back(key);
    }
    if (keys.empty() || second.empty())
        return;
    // The index of the last first-side key that excludes a second-side literal of the key.
    const auto lastExcluding = [&keys, orEqual](int key) {
        const auto end =
            orEqual ? std::upper_bound(keys.begin(), keys.end(), key) : std::lower_bound(keys.begin(), keys.end(), key);
        return static_cast<int>(end - keys.begin()) - 1;
    };
    if (first.size() * second.size() <= first.size() + second.size() + 2 * keys.size()) {
        for (const auto& [keyY, y] : second) {
            const int last = lastExcluding(keyY);
            if (last >= 0)
                forbidWithKeysUpTo(first, keys[static_cast<std::size_t>(last)], y);
        }
        return;
    }
    std::vector<int> upTo;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        upTo.push_back(_newBoolVar(QStringLiteral("%1_p%2").arg(tag).arg(keys[k])));
        if (k > 0)
            addBoolOr({_not(upTo[k - 1]), upTo[k]});
    }
    for (const auto& [key, x] : first) {
        const auto k = static_cast<std::size_t>(std::lower_bound(keys.begin(), keys.end(), key) - keys.begin());
        addBoolOr({_not(x), upTo[k]});
    }
    for (const auto& [key, y] : second) {
        const int last = lastExcluding(key);
        if (last >= 0)
            addNotBoth(y, upTo[static_cast<std::size_t>(last)]);
    }
}

void ModelCompiler::forbidWithKeysUpTo(const KeyedLiterals& first, int key, int y)
{
    for (const auto& [keyX, x] : first) {
        if (keyX <= key)
            addNotBoth(x, y);
    }
}

void ModelCompiler::_addAlwaysSameDay(const SessionRefs& a, const SessionRefs& b,
    const std::vector<CandidateSlot>& fixedA, const std::vector<CandidateSlot>& fixedB, const LectureRelation& relation)
{
    const auto fixedOn = [](const std::vector<CandidateSlot>& spans, int day) {
        return std::any_of(spans.begin(), spans.end(), [day](const CandidateSlot& span) { return span.day == day; });
    };
    std::vector<int> both;
    for (const int day : candidateDays({&a, &b}, {&fixedA, &fixedB})) {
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
    if (both.empty())
        _leaveAlwaysSameDayUnplaced(a, b, relation);
    else
        addBoolOr(both);
}

std::vector<int> ModelCompiler::candidateDays(
    std::initializer_list<const SessionRefs*> open, std::initializer_list<const std::vector<CandidateSlot>*> fixed)
{
    std::vector<int> days;
    const auto addDay = [&days](int day) {
        if (std::find(days.begin(), days.end(), day) == days.end())
            days.push_back(day);
    };
    for (const SessionRefs* side : open) {
        for (const CompiledSession* session : *side) {
            for (const CandidateSlot& candidate : session->candidates)
                addDay(candidate.day);
        }
    }
    for (const std::vector<CandidateSlot>* side : fixed) {
        for (const CandidateSlot& span : *side)
            addDay(span.day);
    }
    return days;
}

// No day can hold both lectures: the relation cannot be met while all their sessions are placed.
// A normal run gets an empty clause (infeasible); a get-best run must leave at least one of the
// sessions unplaced.
void ModelCompiler::_leaveAlwaysSameDayUnplaced(
    const SessionRefs& a, const SessionRefs& b, const LectureRelation& relation)
{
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
