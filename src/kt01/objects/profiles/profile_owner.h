// What a constraint profile reads of the object it is evaluated for: a teacher for a professor
// profile, a group lecture for a lecture profile. The adapters hold non-owning references; they
// live for one evaluation.
#pragma once

#include <vector>

namespace kt {

class GroupLecture;
class Professor;
class Session;
class TimeCollection;

class ProfileOwner {
public:
    virtual ~ProfileOwner() = default;

    // The owner's time grid, or none.
    virtual TimeCollection* getTimeCollection() const = 0;
    // Every session of the owner, whatever its status.
    virtual std::vector<Session*> getSessions() const = 0;
    // How many sessions the owner has in the week, placed or not.
    virtual int getNumSessions() const = 0;
};

// A teacher as profile owner. Its session count is the number of distinct sessions of its group
// lectures: the minimum-per-day rule compares it with sessions per day, so it must count
// sessions, not teaching minutes.
class ProfessorProfileOwner : public ProfileOwner {
public:
    explicit ProfessorProfileOwner(const Professor& professor)
        : m_professor(professor)
    {
    }
    TimeCollection* getTimeCollection() const override;
    std::vector<Session*> getSessions() const override;
    int getNumSessions() const override;

private:
    const Professor& m_professor;
};

// A group lecture as profile owner: its own sessions.
class LectureProfileOwner : public ProfileOwner {
public:
    explicit LectureProfileOwner(const GroupLecture& lecture)
        : m_lecture(lecture)
    {
    }
    TimeCollection* getTimeCollection() const override;
    std::vector<Session*> getSessions() const override;
    int getNumSessions() const override;

private:
    const GroupLecture& m_lecture;
};

}  // namespace kt
