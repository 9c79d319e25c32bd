// A school with one course, two lectures and a group, and the means to run one catalogued check
// on one of its objects inside a document.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "../../objects/school_fixture.h"
#include "kt01/environment/data_environment.h"
#include "kt01/validation/check_catalogue.h"

namespace kt::test {

class CheckTest : public SchoolTest {
protected:
    void SetUp() override
    {
        course = addCourse(QStringLiteral("1st"));
        maths = addLecture(*course, QStringLiteral("Maths"), 2);
        physics = addLecture(*course, QStringLiteral("Physics"), 1);
        group = addGroup(*course, QStringLiteral("1A"));
        mathsLecture = groupLectureOf(*group, maths->id);
        physicsLecture = groupLectureOf(*group, physics->id);
    }

    // The document is made on first use and owns the school from then on.
    DataEnvironment& document()
    {
        if (!m_document)
            m_document = std::make_unique<DataEnvironment>(QStringLiteral("/docs/checks.ktt"), std::move(school));
        return *m_document;
    }
    School& theSchool() { return m_document ? m_document->school() : *school; }

    // The school's builders, which still work once the document owns the school.
    Course* addCourse(const QString& name) { return theSchool().addCourse(std::make_unique<Course>(name)); }
    StudentGroup* addGroup(Course& owner, const QString& name)
    {
        return theSchool().addStudentGroup(std::make_unique<StudentGroup>(name), &owner);
    }
    Professor* addProfessor(const QString& name) { return theSchool().addProfessor(std::make_unique<Professor>(name)); }
    Room* addRoom(const QString& name) { return theSchool().addRoom(RoomInstance::withName(name)); }
    MultiSession* addMultiSession()
    {
        auto created = std::make_unique<MultiSession>();
        created->setTimeCollection(theSchool().getTimeCollection());
        return static_cast<MultiSession*>(theSchool().addSession(std::move(created)));
    }

    // The check's findings about the entity within a walk of the document, as the engine asks.
    std::vector<TimetableProblem> run(const char* checkName, KTObject& entity)
    {
        const std::shared_ptr<ValidationCheck> check = createCheck(QString::fromLatin1(checkName));
        check->walkBegins(document());
        std::vector<TimetableProblem> found = check->check(entity, document());
        check->walkEnds(&document());
        return found;
    }

    // The check's findings about the entity when it is asked alone.
    std::vector<TimetableProblem> runOutsideAWalk(const char* checkName, KTObject& entity)
    {
        return createCheck(QString::fromLatin1(checkName))->check(entity, document());
    }

    static Session& sessionOf(const GroupLecture& lecture, int n = 0)
    {
        return *lecture.sessions().at(static_cast<std::size_t>(n));
    }

    Course* course = nullptr;
    CourseLecture* maths = nullptr;
    CourseLecture* physics = nullptr;
    StudentGroup* group = nullptr;
    GroupLecture* mathsLecture = nullptr;
    GroupLecture* physicsLecture = nullptr;

private:
    std::unique_ptr<DataEnvironment> m_document;
};

}  // namespace kt::test
