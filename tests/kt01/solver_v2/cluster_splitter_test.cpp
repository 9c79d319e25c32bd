// Splitting a cluster too large for one search: parts within the limit, every session in exactly
// one part, the sessions of one set of student groups together, and parts filled by what their
// sessions share.
#include "kt01/solver_v2/cluster_splitter.h"

#include <deque>
#include <map>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "solver_fakes.h"

namespace kt::solver {
namespace {

// Sessions described by text: "<id>:<groups>/<teacher>", groups a run of letters (none, one or
// several), teacher a letter or nothing. "a1:A/x" is session a1 of group A taught by x.
class Sessions {
public:
    SessionCluster cluster(qint64 id, const QStringList& specs)
    {
        SessionCluster cluster;
        cluster.id = id;
        for (const QString& spec : specs) {
            const QString name = spec.section(QLatin1Char(':'), 0, 0);
            const QString groups = spec.section(QLatin1Char(':'), 1).section(QLatin1Char('/'), 0, 0);
            const QString teacher = spec.section(QLatin1Char('/'), 1);
            std::vector<StudentGroup*> members;
            for (const QChar letter : groups)
                members.push_back(&group(letter));
            cluster.sessions.push_back(std::make_shared<test::FakeSolverSession>(
                name, members, teacher.isEmpty() ? nullptr : &professor(teacher.front())));
        }
        return cluster;
    }

private:
    StudentGroup& group(QChar letter)
    {
        auto [it, added] = m_groupIndex.try_emplace(letter, m_groups.size());
        if (added) {
            m_groups.emplace_back(QString(letter));
            m_groups.back().id = static_cast<qint64>(m_groups.size());
        }
        return m_groups[it->second];
    }
    Professor& professor(QChar letter)
    {
        auto [it, added] = m_professorIndex.try_emplace(letter, m_professors.size());
        if (added) {
            m_professors.emplace_back(QString(letter));
            m_professors.back().id = 100 + static_cast<qint64>(m_professors.size());
        }
        return m_professors[it->second];
    }

    std::deque<StudentGroup> m_groups;
    std::deque<Professor> m_professors;
    std::map<QChar, std::size_t> m_groupIndex;
    std::map<QChar, std::size_t> m_professorIndex;
};

// Every session of the cluster in exactly one part, none above the limit, each part in the
// cluster's order and numbered like a chunk.
void expectAPartition(const SessionCluster& cluster, const std::vector<SessionCluster>& parts, int largest)
{
    std::map<QString, int> seen;
    std::map<QString, int> position;
    for (std::size_t i = 0; i < cluster.sessions.size(); ++i)
        position[cluster.sessions[i]->id()] = static_cast<int>(i);
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const SessionCluster& part = parts[k];
        EXPECT_GE(part.size(), 1);
        EXPECT_LE(part.size(), largest);
        EXPECT_EQ(part.id, cluster.id * 1000 + static_cast<qint64>(k));
        int last = -1;
        for (const SessionPtr& session : part.sessions) {
            ++seen[session->id()];
            EXPECT_GT(position.at(session->id()), last) << qPrintable(session->id());
            last = position.at(session->id());
        }
    }
    EXPECT_EQ(seen.size(), cluster.sessions.size());
    for (const auto& [id, count] : seen)
        EXPECT_EQ(count, 1) << qPrintable(id);
}

struct SplitCase {
    const char* what;
    QStringList sessions;
    int largest;
    std::vector<QStringList> parts;
};

class ClusterSplitterTest : public ::testing::TestWithParam<SplitCase> { };

TEST_P(ClusterSplitterTest, PartsKeepWhatTiesSessionsTogether)
{
    const SplitCase& c = GetParam();
    Sessions sessions;
    const SessionCluster cluster = sessions.cluster(7, c.sessions);
    const std::vector<SessionCluster> parts = ClusterSplitter::split(cluster, c.largest);

    std::vector<QStringList> ids;
    for (const SessionCluster& part : parts)
        ids.push_back(test::idsOf(part.sessions));
    EXPECT_EQ(ids, c.parts);
    if (c.sessions.size() > c.largest)
        expectAPartition(cluster, parts, c.largest);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClusterSplitterTest,
    ::testing::Values(SplitCase{"AtTheLimitItStaysWhole", {"a1:A/x", "b1:B/y", "a2:A/x"}, 3, {{"a1", "b1", "a2"}}},
        // A and C share teacher x: they fill the first part, B has the second.
        SplitCase{"GroupsSharingATeacherShareAPart",
            {"a1:A/x", "b1:B/y", "c1:C/x", "a2:A/x", "b2:B/y", "c2:C/x", "a3:A/x", "b3:B/y", "c3:C/x"}, 6,
            {{"a1", "c1", "a2", "c2", "a3", "c3"}, {"b1", "b2", "b3"}}},
        // B shares nothing with A but fits beside it; C would not fit and starts the next part.
        SplitCase{"AnUnrelatedGroupFillsThePartItFitsIn", {"a1:A/x", "a2:A/x", "b1:B/y", "c1:C/z", "c2:C/z", "c3:C/z"},
            3, {{"a1", "a2", "b1"}, {"c1", "c2", "c3"}}},
        // The sessions of AB are another bundle than those of A, but share group A with them.
        SplitCase{"SessionsOfSeveralGroupsJoinTheGroupsTheyShare",
            {"a1:A/x", "b1:B/y", "ab1:AB/z", "c1:C/w", "a2:A/x", "ab2:AB/z"}, 4,
            {{"a1", "ab1", "a2", "ab2"}, {"b1", "c1"}}},
        SplitCase{"AGroupAboveTheLimitIsCutInOrder", {"a1:A/x", "a2:A/y", "a3:A/x", "a4:A/y", "a5:A/x"}, 2,
            {{"a1", "a2"}, {"a3", "a4"}, {"a5"}}},
        // Without a group, sessions go with their teacher; without either, each on its own.
        SplitCase{"WithoutAGroupTheTeacherHoldsSessionsTogether", {"m1:/x", "m2:/y", "m3:/x", "n1:/", "n2:/", "m4:/y"},
            2, {{"m1", "m3"}, {"m2", "m4"}, {"n1", "n2"}}}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.what); });

// A school-sized cluster of sessions of one, two or three groups out of forty, by sixty
// teachers: every limit gives a partition into few parts, and the sessions of one set of groups
// that fit in a part share one.
TEST(ClusterSplitter, ALargeClusterIsPartitionedAtEveryLimit)
{
    std::mt19937 random(5);
    QStringList specs;
    std::map<QString, QString> groupsOf;
    std::map<QString, int> sessionsOfGroups;
    for (int i = 0; i < 3000; ++i) {
        std::set<QChar> letters;
        const int count = 1 + static_cast<int>(random() % 3);
        for (int g = 0; g < count; ++g)
            letters.insert(QChar(u'A' + static_cast<char16_t>(random() % 40)));
        QString groups;
        for (const QChar letter : letters)
            groups += letter;
        const QString id = QStringLiteral("s%1").arg(i);
        const QChar teacher(u'a' + static_cast<char16_t>(random() % 60));
        specs.append(QStringLiteral("%1:%2/%3").arg(id, groups, teacher));
        groupsOf[id] = groups;
        ++sessionsOfGroups[groups];
    }
    Sessions sessions;
    const SessionCluster cluster = sessions.cluster(-1, specs);
    for (const int largest : {50, 120, 300, 2999}) {
        SCOPED_TRACE(largest);
        const std::vector<SessionCluster> parts = ClusterSplitter::split(cluster, largest);
        expectAPartition(cluster, parts, largest);
        EXPECT_LE(static_cast<int>(parts.size()), 2 * ((cluster.size() + largest - 1) / largest));
        std::map<QString, std::set<std::size_t>> partsOfGroups;
        for (std::size_t k = 0; k < parts.size(); ++k) {
            for (const SessionPtr& session : parts[k].sessions)
                partsOfGroups[groupsOf.at(session->id())].insert(k);
        }
        for (const auto& [groups, partIndexes] : partsOfGroups) {
            if (sessionsOfGroups.at(groups) <= largest) {
                EXPECT_EQ(partIndexes.size(), 1u) << qPrintable(groups);
            }
        }
    }
}

}  // namespace
}  // namespace kt::solver
