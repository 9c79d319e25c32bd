// A small school for the individual timetable tests: teacher Ada Lovelace on two time grids, with
// a double period, a collision, a multi-session whose text is 51 characters long and a logo.
//
// - "Hourly": five days of 08:00-09:00, 09:00-10:00, 10:00-11:00, 11:00-12:00.
// - "Short periods": five days of 12:00-12:45 and 13:00-13:45.
// - ESO1 (hourly), group 1A: Maths (#3F51B5) Monday 08:00 over two slots; History (#FFEB3B) and
//   Art (#E91E63) both Wednesday 10:00, a collision; Advanced Mathematics, Environmental Sciences
//   and Physics joined in one multi-session on Thursday 09:00.
// - ESO2 (short periods), group 2B: Chemistry (#4CAF50) Tuesday 13:00.
#pragma once

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "kt01/export/school_builder.h"
#include "kt01/import_export/logo_store.h"
#include "kt01/objects/sessions/multi_session.h"

namespace kt::test {

struct TimetableSchool {
    TimetableSchool()
    {
        IDGenerator::instance().resetForTests();
        hourly = builder.addGrid(std::vector<std::vector<SlotSpec>>(5, {{480, 60}, {540, 60}, {600, 60}, {660, 60}}));
        shortPeriods = builder.addGrid(std::vector<std::vector<SlotSpec>>(5, {{720, 45}, {780, 45}}));
        ada = builder.addTeacher(QStringLiteral("Ada Lovelace"));
        addEso1();
        addEso2();
        addLogo();
    }

    School& school() { return *builder.school; }

    SchoolBuilder builder;
    TimeCollection* hourly = nullptr;
    TimeCollection* shortPeriods = nullptr;
    Professor* ada = nullptr;
    StudentGroup* group1A = nullptr;
    StudentGroup* group2B = nullptr;
    GroupLecture* maths = nullptr;
    GroupLecture* history = nullptr;
    GroupLecture* art = nullptr;
    GroupLecture* chemistry = nullptr;
    MultiSession* options = nullptr;
    QTemporaryDir logoFolder;
    LogoStore logos{logoFolder.path()};

private:
    GroupLecture* taught(const CourseLecture* lecture, const StudentGroup& group)
    {
        GroupLecture* groupLecture = SchoolBuilder::lectureOf(group, *lecture);
        groupLecture->addProfessor(*ada);
        return groupLecture;
    }

    void addEso1()
    {
        Course* eso1 = builder.addCourse(QStringLiteral("ESO1"), hourly);
        const auto add = [&](const char* name, const char* color) {
            return SchoolBuilder::addLecture(*eso1, QString::fromLatin1(name), 1, QString::fromLatin1(color));
        };
        const CourseLecture* mathsLecture = add("Maths", "#3F51B5");
        const CourseLecture* historyLecture = add("History", "#FFEB3B");
        const CourseLecture* artLecture = add("Art", "#E91E63");
        const std::vector<const CourseLecture*> optionLectures = {add("Advanced Mathematics", "#9C27B0"),
            add("Environmental Sciences", "#009688"), add("Physics", "#795548")};
        group1A = builder.addGroup(*eso1, QStringLiteral("1A"));
        maths = taught(mathsLecture, *group1A);
        SchoolBuilder::place(*maths, 0, 0, 0, 2);
        history = taught(historyLecture, *group1A);
        SchoolBuilder::place(*history, 0, 2, 2);
        art = taught(artLecture, *group1A);
        SchoolBuilder::place(*art, 0, 2, 2);
        options = static_cast<MultiSession*>(school().addSession(std::make_unique<MultiSession>()));
        for (const CourseLecture* option : optionLectures)
            options->addSession(*taught(option, *group1A)->sessions().front());
        options->setLocation(3, 1);
    }

    void addEso2()
    {
        Course* eso2 = builder.addCourse(QStringLiteral("ESO2"), shortPeriods);
        const CourseLecture* chemistryLecture =
            SchoolBuilder::addLecture(*eso2, QStringLiteral("Chemistry"), 1, QStringLiteral("#4CAF50"));
        group2B = builder.addGroup(*eso2, QStringLiteral("2B"));
        chemistry = taught(chemistryLecture, *group2B);
        SchoolBuilder::place(*chemistry, 0, 1, 1);
    }

    // A round badge, wider than high, stored as the school's logo.
    void addLogo()
    {
        QImage image(240, 120, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0x1E, 0x88, 0xE5));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(0, 0, 240, 120), 30, 30);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(80, 20, 80, 80));
        painter.end();
        image.save(QDir(logoFolder.path()).filePath(QStringLiteral("school_1_logo.png")));
        school().setLogoPath(QStringLiteral("school_1_logo.png"));
    }
};

}  // namespace kt::test
