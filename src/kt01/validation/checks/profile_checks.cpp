// The checks that hold the timetable against the constraint profiles: a professor's week against
// the professor's profile, a group lecture's spread against its lecture profile, and whether the
// still unplaced sessions of a group lecture can be placed at all.
#include <map>
#include <set>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/combined_wisher.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/profiles/lecture_profile.h"
#include "kt01/objects/profiles/professor_profile.h"
#include "kt01/objects/profiles/profile_item.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/time/time_collection.h"
#include "kt01/utils/console.h"
#include "kt01/validation/checks/check_support.h"
#include "kt01/validation/checks/profile_logic.h"

namespace kt {
namespace {

using namespace checks;
using profile_marks::slotSpan;

// The wishes under which no session may stand.
bool blocksPlacement(int wish)
{
    // These two values block a slot; under any other value countOpenDays regards the slot as open.
    return wish == 2 || wish == 4;
}

// Severity and entity type are fixed here for both lecture checks of this file; they differ in the
// problem type alone.
ProblemOptions lectureOptions(ProblemType type, const GroupLecture& lecture)
{
    return {.problemType = type,
        .severity = ProblemSeverity::error,
        .entityId = QString::number(lecture.id),
        .entityType = QStringLiteral("GroupLecture")};
}

// Keeps the order of the input, which decides the pair slotDistance reports first. The pointers
// are borrowed, so the result must not outlive the sessions. The solvability check uses just its
// size.
std::vector<Session*> placedOnly(const std::vector<Session*>& sessions)
{
    std::vector<Session*> placed;
    std::copy_if(sessions.begin(), sessions.end(), std::back_inserter(placed),
        [](const Session* session) { return isPlacedAndOccupying(*session); });
    return placed;
}

// Passes all of the professor's sessions on unfiltered, since the profile logic picks out the
// placed ones itself. A professor without a profile has nothing to be measured against.
class ProfessorProfileCheck final : public CheckOf<Professor> {
public:
    using CheckOf::CheckOf;

    std::vector<TimetableProblem> checkEntity(Professor& professor, CheckedDocument&) override
    {
        const ProfessorProfile* profile = professor.getProfile();
        if (!profile)
            return {};
        return ProfileLogic::validate(*profile, professor.getSessions(), professor);
    }
};

// Judges the placed sessions of a group lecture against its lecture profile. Entities that are not
// group lectures, lectures without a profile and lectures with nothing placed give no problems.
class LectureProfileCheck final : public CatalogueCheck {
public:
    using CatalogueCheck::CatalogueCheck;

    std::vector<TimetableProblem> check(KTObject& entity, CheckedDocument&) override
    {
        GroupLecture* lecture = asGroupLecture(entity);
        if (!lecture)
            return {};
        LectureProfile* profile = lecture->getLectureProfile();
        if (!profile)
            return {};
        // Rules keeps a reference to this vector, so it has to stay a named local that lives as
        // long as the rules do.
        const std::vector<Session*> placed = placedOnly(lecture->getSessions());
        if (placed.empty())
            return {};
        // The values are matched to the members by position, so the order of the first five
        // members of Rules must not change without this line. The three day sets start empty.
        Rules rules{*lecture, *profile, placed, lecture->getTimeCollection(), {}};
        rules.run();
        // The explicit move is needed because a member of a local object is copied, not moved, by
        // a plain return.
        return std::move(rules.found);
    }

private:
    // Holds the input of one lecture's check together with what the rules share. collectDays fills
    // the three day sets, the half-day and day rules read them, and slotDistance works from the
    // placed sessions directly.
    struct Rules {
        GroupLecture& lecture;
        LectureProfile& profile;
        const std::vector<Session*>& placed;
        // May be null. The day rules still work then, while the half-day sets stay empty and
        // slotDistance gives up.
        const TimeCollection* grid;
        std::vector<TimetableProblem> found;

        // A set holds each day once and in ascending order. Two sessions on one day therefore
        // count as one day, and the rules below can compare neighbours.
        std::set<int> days;
        std::set<int> morningDays;
        std::set<int> afternoonDays;

        void run()
        {
            // Must come before the rules: with empty day sets the half-day and day rules would
            // find nothing to report.
            collectDays();
            guarded([this] { halfDays(true); });
            guarded([this] { halfDays(false); });
            guarded([this] { consecutiveDays(); });
            guarded([this] { daysBetween(); });
            guarded([this] { slotDistance(); });
        }

        // Each rule gets its own guard, so one failure does not stop the rest. Problems a rule
        // added before it threw stay in the list, and exceptions other than KTException pass
        // through.
        template <typename Rule>
        static void guarded(Rule rule)
        {
            // A rule that meets a grid it cannot read (a placement past the day's slots) is
            // skipped; the other rules still run.
            try {
                rule();
            } catch (const KTException& error) {
                Console::print(QStringLiteral("DEBUG: Error reading a lecture profile rule: ") + errorText(error));
            }
        }

        // The item's limit when it is in force in the profile, else 0.
        int limitOf(const ProfileItem& item) const
        {
            // Negative values are raised to 0, and each rule below treats 0 as no limit set.
            const int value = std::max(item.rawInteger(), 0);
            return item.isEnabled() && profile.isActive(&item) ? value : 0;
        }

        void add(ProblemType type, const QString& title, const QString& description)
        {
            found.emplace_back(title, description, &lecture, lectureOptions(type, lecture));
        }

        void collectDays()
        {
            std::optional<int> morningEnd;
            std::optional<int> afternoonStart;
            try {
                // The boundaries are asked for before the getters below read them. A failure is
                // only logged, so the days themselves are still collected for the other rules.
                profile.ensureTimeBoundaries();
            } catch (const KTException& error) {
                // A grid whose slot types do not match its slots gives no boundaries.
                Console::print(QStringLiteral("DEBUG: Error reading the profile's boundaries: ") + errorText(error));
            }
            if (profile.getMorningEnd())
                morningEnd = profile.getMorningEnd()->minutes();
            if (profile.getAfternoonStart())
                afternoonStart = profile.getAfternoonStart()->minutes();
            for (const Session* session : placed) {
                // Stored before the grid is consulted, so that a session whose slot cannot be read
                // still counts for the day rules, though not for the half-days.
                days.insert(session->day);
                if (!grid)
                    continue;
                const auto first = slotSpan(grid, session->day, session->hour);
                if (!first)
                    continue;
                // The last slot is the start plus the length minus one: a session at hour 3 with
                // length 2 ends with slot 4. If the grid has no such slot, the end of the first
                // slot is used.
                const auto last = slotSpan(grid, session->day, session->hour + lengthAtLeastOne(*session) - 1);
                const int end = last ? last->second : first->second;
                // Both tests are strict, and one session can use both halves. With each boundary
                // at 720 minutes, a session from 660 to 780 marks the morning and the afternoon,
                // while one that ends at exactly 720 marks the morning alone.
                if (morningEnd && first->first < *morningEnd)
                    morningDays.insert(session->day);
                if (afternoonStart && end > *afternoonStart)
                    afternoonDays.insert(session->day);
            }
        }

        // Counts days, not sessions: three sessions on one morning use one morning. Reaching the
        // limit exactly is allowed.
        void halfDays(bool mornings)
        {
            // The casts bring both branches to one type, the base class reference that limitOf
            // takes.
            const int limit = limitOf(mornings ? static_cast<const ProfileItem&>(profile.maxMorningsItem())
                                               : static_cast<const ProfileItem&>(profile.maxAfternoonsItem()));
            const int count = static_cast<int>((mornings ? morningDays : afternoonDays).size());
            if (limit <= 0 || count <= limit)
                return;
            const auto strings = appStrings();
            if (mornings) {
                add(ProblemType::profileMorningsUsed, strings->problemProfileTooManyMorningsTitle(),
                    strings->problemProfileTooManyMorningsDesc(count, limit));
            } else {
                add(ProblemType::profileAfternoonsUsed, strings->problemProfileTooManyAfternoonsTitle(),
                    strings->problemProfileTooManyAfternoonsDesc(count, limit));
            }
        }

        void consecutiveDays()
        {
            const int limit = limitOf(profile.maxConsecutiveDaysItem());
            if (limit <= 0)
                return;
            int longest = 0;
            int run = 0;
            std::optional<int> previous;
            for (int day : days) {
                // For days {0, 1, 3, 4, 5} the run goes 1, 2, 1, 2, 3, so the longest is 3 and a
                // limit of 2 is broken. The week does not wrap, so its last day and its first are
                // not joined.
                run = previous && day == *previous + 1 ? run + 1 : 1;
                longest = std::max(longest, run);
                previous = day;
            }
            if (longest <= limit)
                return;
            const auto strings = appStrings();
            add(ProblemType::profileConsecutiveDays, strings->problemProfileLogicTooManyConsecutiveDaysTitle(),
                strings->problemProfileTooManyConsecutiveDaysDesc(longest, limit));
        }

        void daysBetween()
        {
            const int minimum = limitOf(profile.minDaysBetweenSessionsItem());
            if (minimum <= 0)
                return;
            std::optional<int> previous;
            for (int day : days) {
                // The days ascend, so checking neighbours is enough to find the closest pair. The
                // minimum applies to the difference of day numbers: with 2, days 0 and 1 are too
                // close and days 0 and 2 pass.
                if (previous && day - *previous < minimum) {
                    const auto strings = appStrings();
                    // Days are numbered from 0 inside and from 1 in the text, hence the two
                    // additions. The rule stops at the first pair, so a lecture gets at most one
                    // such problem.
                    add(ProblemType::distanceInDays, strings->problemProfileSessionsTooCloseTitle(),
                        strings->problemProfileSessionsTooCloseDesc(*previous + 1, day + 1, day - *previous, minimum));
                    return;
                }
                previous = day;
            }
        }

        void slotDistance()
        {
            const int limit = limitOf(profile.sessionDistanceItem());
            if (limit <= 0 || !grid || placed.size() < 2)
                return;
            // Every slot of the week numbered in order; the week wraps around.
            std::vector<int> dayOffsets;
            int weekLength = 0;
            for (int day = 0; day < grid->getDays(); ++day) {
                dayOffsets.push_back(weekLength);
                weekLength += grid->getNumSlots(day);
            }
            // With 6 slots on day 0 the offset of day 1 is 6, so hour 2 of day 1 has position 8. A
            // day the grid does not have is placed after the end of the week instead of reading
            // past the offsets.
            const auto position = [&](const Session& session) {
                return session.day < static_cast<int>(dayOffsets.size())
                    ? dayOffsets[static_cast<size_t>(session.day)] + session.hour
                    : weekLength + session.hour;
            };
            for (size_t i = 0; i < placed.size(); ++i) {
                for (size_t j = i + 1; j < placed.size(); ++j) {
                    // Distances are taken between starting slots, the shorter way round the week.
                    // In a week of 30 slots, positions 1 and 28 differ by 27 but are 3 apart
                    // across the weekend.
                    const int difference = std::abs(position(*placed[i]) - position(*placed[j]));
                    const int distance = std::min(difference, weekLength - difference);
                    // Pairs from 1 up to and including the limit are reported. Below 1 are two
                    // sessions on the same slot, and positions further apart than the week is
                    // long, for which the subtraction turns negative.
                    if (distance < 1 || distance > limit)
                        continue;
                    const auto strings = appStrings();
                    add(ProblemType::distanceInDays, strings->problemProfileSlotDistanceTitle(),
                        strings->problemProfileSlotDistanceDesc(distance, limit));
                    // One close pair is enough; leaving both loops keeps a lecture with many
                    // sessions from getting a problem for each pair.
                    return;
                }
            }
        }
    };
};

// Compares the number of sessions still to be placed with the number of days that have room for
// one, counting each day once. With 3 sessions left and 2 open days the lecture is reported as
// impossible.
class LectureSolvabilityCheck final : public CatalogueCheck {
public:
    using CatalogueCheck::CatalogueCheck;

    // Within one walk the lectures share the sessions found for each teacher and group: found
    // anew for every lecture, they cost lectures x lectures (1.2 s at 6,000 sessions).
    void walkBegins(CheckedDocument& document) override { m_walks[&document] = {}; }
    // Drops what was gathered in the walk, so that sessions found in it are not reused by a later
    // one. Erasing a document that has no entry does nothing.
    void walkEnds(const CheckedDocument* document) override { m_walks.erase(document); }

    std::vector<TimetableProblem> check(KTObject& entity, CheckedDocument& document) override
    {
        GroupLecture* lecture = asGroupLecture(entity);
        // Lectures in the main role of a diversification topic are left out of this check.
        if (!lecture || isDiverMain(*lecture))
            return {};
        const std::vector<Session*> sessions = lecture->getSessions();
        if (sessions.empty())
            return {};
        // The longest session, placed or not, sets the run of free slots that is asked for, and
        // never less than one slot.
        int span = 1;
        for (const Session* session : sessions)
            span = std::max(span, session->duration);
        // Everything that placedOnly leaves out counts as remaining. Its result is a subset of the
        // sessions, so the unsigned subtraction cannot wrap.
        const int remaining = static_cast<int>(sessions.size() - placedOnly(sessions).size());
        if (remaining <= 0)
            return {};
        TimeCollection* grid = lecture->getTimeCollection();
        if (!grid)
            return {};
        // The first session stands for all of them when the wishes are asked; the test for an
        // empty list above makes front() valid.
        Session& reference = *sessions.front();
        // Outside a walk there is no entry and the wisher gets a null pointer instead of a shared
        // store. Within one, the pointer leads into a map node, which stays where it is when other
        // documents are added.
        const auto walk = m_walks.find(&document);
        CombinedWisher::ResourceSessions* shared = walk != m_walks.end() ? &walk->second : nullptr;
        const CombinedWisher wisher(reference, grid, schoolOf(*lecture, reference), shared);
        const int openDays = countOpenDays(wisher, grid, span);
        // Equality passes, since one session can go on each open day.
        if (remaining <= openDays)
            return {};
        const auto strings = appStrings();
        return {TimetableProblem(strings->problemProfileLectureImpossibleTitle(),
            strings->problemProfileLectureImpossibleDesc(remaining, openDays), lecture,
            lectureOptions(ProblemType::impossibleToPlace, *lecture))};
    }

private:
    static bool isDiverMain(const GroupLecture& lecture)
    {
        const CourseLecture* courseLecture = lecture.courseLecture();
        return courseLecture && courseLecture->diverRole == DiverRole::main;
    }

    // Prefers the lecture's own school and otherwise asks the lecture that owns the reference
    // session. The result can be null.
    static School* schoolOf(const GroupLecture& lecture, const Session& reference)
    {
        if (School* school = lecture.getSchool())
            return school;
        if (const auto* owner = dynamic_cast<const GroupLecture*>(lectureOf(reference)))
            return owner->getSchool();
        return nullptr;
    }

    // Days with a run of `span` slots on which the reference session may stand.
    static int countOpenDays(const CombinedWisher& wisher, const TimeCollection* grid, int span)
    {
        int open = 0;
        for (int day = 0; day < grid->getDays(); ++day) {
            // The last start at which the run still fits: 6 slots and a span of 2 give 4. A span
            // longer than the day gives a negative number, the loop is skipped and the day stays
            // closed.
            const int lastStart = grid->getNumSlots(day) - span;
            for (int start = 0; start <= lastStart; ++start) {
                bool fits = true;
                for (int k = 0; k < span && fits; ++k)
                    fits = !blocksPlacement(wisher.getWish(day, start + k));
                if (fits) {
                    // One fitting start is enough. Without the break a day would be counted once
                    // for each start and the comparison with the remaining sessions would lose its
                    // meaning.
                    ++open;
                    break;
                }
            }
        }
        return open;
    }

    // The document pointer serves as a key and is not owned. An entry exists between walkBegins
    // and walkEnds, which keeps walks over different documents apart.
    std::map<const CheckedDocument*, CombinedWisher::ResourceSessions> m_walks;
};

}  // namespace

// As the classes are local to this file, this list is the way to reach them from outside. It is
// built once and returned by reference.
const std::vector<CheckMaker>& profileCheckMakers()
{
    static const std::vector<CheckMaker> makers{
        {"ProfessorProfileCheck", makeCheck<ProfessorProfileCheck>},
        {"LectureProfileCheck", makeCheck<LectureProfileCheck>},
        {"LectureSolvabilityCheck", makeCheck<LectureSolvabilityCheck>},
    };
    return makers;
}

}  // namespace kt
