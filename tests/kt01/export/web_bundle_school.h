// The school of the web bundle tests: two courses on one grid and a third on a grid of its own,
// taught by one teacher, with a double period, session texts of 50 and 51 characters and the
// colours #abc, #000000, #FFFF00 and salmon.
//
// - "Hourly": five days of 08:00-09:00, 09:00-10:00, 10:00-11:00, 11:00-12:00.
// - "Evening": five days of 13:00-13:45, 13:50-14:35 and 23:30-00:30.
// - ESO1 (hourly), group 1A: Maths (#abc) Monday 08:00 over two slots; History (#000000) Tuesday
//   09:00; "Natural Sciences and Technology Workshop" Wednesday 10:00 (its text with the teacher
//   is 50 characters) and "Environmental Sciences and Sustainability" Thursday 11:00 (51).
// - A course without a name (hourly), group Guests: Music (salmon) and Art (#FFFF00) on Friday,
//   without a teacher. The group counts as having no course.
// - ESO2 (evening), group 2B: Chemistry (#4CAF50) Monday 13:00 and Night Lab (#FFFF00) Tuesday
//   23:30.
// - Zoë Núñez teaches ESO1 and ESO2.
#pragma once

#include "kt01/export/school_builder.h"

namespace kt::test {

struct WebBundleSchool {
    WebBundleSchool()
    {
        IDGenerator::instance().resetForTests();
        hourly = builder.addGrid(std::vector<std::vector<SlotSpec>>(5, {{480, 60}, {540, 60}, {600, 60}, {660, 60}}));
        evening = builder.addGrid(std::vector<std::vector<SlotSpec>>(5, {{780, 45}, {830, 45}, {1410, 60}}));
        zoe = builder.addTeacher(QStringLiteral("Zoë Núñez"));
        addEso1();
        addGuests();
        addEso2();
    }

    School& school() { return *builder.school; }

    SchoolBuilder builder{QStringLiteral("Institut Kestrune · Ñ")};
    TimeCollection* hourly = nullptr;
    TimeCollection* evening = nullptr;
    Professor* zoe = nullptr;
    StudentGroup* group1A = nullptr;
    StudentGroup* guests = nullptr;
    StudentGroup* group2B = nullptr;
    Session* maths = nullptr;
    Session* history = nullptr;
    Session* fifty = nullptr;
    Session* fiftyOne = nullptr;

private:
    struct LectureSpec {
        const char* name;
        const char* color;
        int day;
        int slot;
        int length;
        // Overrides the course lecture's colour on the group lecture: a text the course
        // lecture's colour type would not keep as it is.
        const char* groupColor;
    };

    // One group of a new course with one placed session per lecture, taught by Zoë when asked.
    std::vector<Session*> addGroup(const QString& courseName, TimeCollection* grid, const QString& groupName,
        const std::vector<LectureSpec>& lectures, bool taught, StudentGroup*& group)
    {
        Course* course = builder.addCourse(courseName, grid);
        std::vector<const CourseLecture*> courseLectures;
        for (const LectureSpec& spec : lectures)
            courseLectures.push_back(
                SchoolBuilder::addLecture(*course, QString::fromUtf8(spec.name), 1, QString::fromLatin1(spec.color)));
        group = builder.addGroup(*course, groupName);
        std::vector<Session*> sessions;
        for (std::size_t i = 0; i < lectures.size(); ++i) {
            GroupLecture* lecture = SchoolBuilder::lectureOf(*group, *courseLectures[i]);
            if (taught)
                lecture->addProfessor(*zoe);
            if (lectures[i].groupColor)
                lecture->setColorOverride(QString::fromLatin1(lectures[i].groupColor));
            sessions.push_back(
                SchoolBuilder::place(*lecture, 0, lectures[i].day, lectures[i].slot, lectures[i].length));
        }
        return sessions;
    }

    void addEso1()
    {
        const auto sessions = addGroup(QStringLiteral("ESO1"), hourly, QStringLiteral("1A"),
            {{"Maths", "#3F51B5", 0, 0, 2, "#abc"}, {"History", "#000000", 1, 1, 1, nullptr},
                {"Natural Sciences and Technology Workshop", "#009688", 2, 2, 1, nullptr},
                {"Environmental Sciences and Sustainability", "#795548", 3, 3, 1, nullptr}},
            true, group1A);
        maths = sessions[0];
        history = sessions[1];
        fifty = sessions[2];
        fiftyOne = sessions[3];
    }

    void addGuests()
    {
        addGroup(QString(), hourly, QStringLiteral("Guests"),
            {{"Music", "#E91E63", 4, 0, 1, "salmon"}, {"Art", "#FFFF00", 4, 1, 1, nullptr}}, false, guests);
    }

    void addEso2()
    {
        addGroup(QStringLiteral("ESO2"), evening, QStringLiteral("2B"),
            {{"Chemistry", "#4CAF50", 0, 0, 1, nullptr}, {"Night Lab", "#FFFF00", 1, 2, 1, nullptr}}, true, group2B);
    }
};

}  // namespace kt::test
