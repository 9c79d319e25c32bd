// A solver session that is not backed by a document, for graph and decomposition tests: its id,
// student groups and professor are given directly.
#pragma once

#include <memory>
#include <vector>

#include "kt01/objects/professor.h"
#include "kt01/objects/student_group.h"
#include "kt01/solver_v2/solver_session.h"

namespace kt::test {

class FakeSolverSession : public solver::Session {
public:
    explicit FakeSolverSession(QString id, std::vector<StudentGroup*> groups = {}, Professor* professor = nullptr)
        : m_id(std::move(id))
        , m_groups(std::move(groups))
        , m_professor(professor)
    {
    }
    QString id() const override { return m_id; }
    std::vector<StudentGroup*> studentGroups() const override { return m_groups; }
    Professor* professor() const override { return m_professor; }
    int durationMinutes() const override { return 60; }
    int slotLength() const override { return 1; }
    bool isLectureKind() const override { return true; }
    QString toString() const override { return m_id; }

private:
    QString m_id;
    std::vector<StudentGroup*> m_groups;
    Professor* m_professor;
};

// Sessions "1".."count" without anything in common.
inline std::vector<solver::SessionPtr> unrelatedSessions(int count)
{
    std::vector<solver::SessionPtr> sessions;
    for (int i = 1; i <= count; ++i)
        sessions.push_back(std::make_shared<FakeSolverSession>(QString::number(i)));
    return sessions;
}

// The ids of the sessions, in order.
inline QStringList idsOf(const std::vector<solver::SessionPtr>& sessions)
{
    QStringList ids;
    for (const solver::SessionPtr& session : sessions)
        ids.append(session->id());
    return ids;
}

}  // namespace kt::test
