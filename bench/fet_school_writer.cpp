/*
 * Turns a school into a FET input file, so that its timetabling problem can be given to FET. The
 * sessions of the lectures are first flattened into a numbered list of activities, along with the
 * sets of activities that must fall on different days. A streaming XML writer then goes through
 * the school, its week and that list and emits the sections one after another. Sections refer to
 * each other by day, hour, teacher, group and room name and by activity id, so the same helpers
 * and the same list must supply both the definitions and the references.
 */
#include "fet_school_writer.h"

#include <map>
#include <vector>

#include <QSaveFile>
#include <QStringList>
#include <QXmlStreamWriter>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/multi_session.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/time/kt_interval.h"
#include "kt01/time/time_collection.h"
#include "kt01/time/wisher.h"

namespace kt::bench {

namespace {

// One FET activity, made from one session. A synchronised block shared by several groups is also a
// single activity, with the students and teachers of all its lectures merged.
struct Activity {
    QStringList teachers;
    QString subject;
    QStringList students;
    int duration = 1;
    int id = 0;
    QString room;  // empty: none required
};

// The activities of the school and the sets of them that lie on different days.
struct Activities {
    // The activity at index i has id i + 1; entries are only appended, so ids stay unique and
    // start at 1.
    std::vector<Activity> list;
    // Each inner vector holds the ids of one lecture's activities, at least two of them.
    // Synchronised blocks are not entered here.
    std::vector<std::vector<int>> differentDays;
};

// Days count from 0 in the week and from 1 in the name: day 0 gives "Day 1". Every mention of a
// day goes through here, so definitions and references match.
QString dayName(int day)
{
    return QStringLiteral("Day %1").arg(day + 1);
}

// Names a slot by its start on day 0, whichever day the caller is writing, because FET has one
// hour list for the whole week. A start of 485 minutes gives 485 / 60 = 8 and 485 % 60 = 5, hence
// "08:05".
QString hourName(const TimeCollection& week, int slot)
{
    const int start = week.getInterval(0, slot).getStartMinutes();
    return QStringLiteral("%1:%2").arg(start / 60, 2, 10, QChar(u'0')).arg(start % 60, 2, 10, QChar(u'0'));
}

// The lecture's room when it has one: its own, else its course lecture's, else its group's.
QString roomOf(const GroupLecture& lecture)
{
    // Only a single assigned room becomes a requirement; with none or several the result is empty
    // and no room constraint is written.
    const std::vector<Room*> rooms = lecture.getAssignedRooms();
    return rooms.size() == 1 ? rooms.front()->getName() : QString();
}

// Appends only names not yet present, so a teacher who takes several groups of one block is listed
// once in the shared activity.
void addTeachers(QStringList& teachers, const GroupLecture& lecture)
{
    for (const Professor* teacher : lecture.professors()) {
        if (!teachers.contains(teacher->getName()))
            teachers.append(teacher->getName());
    }
}

Activities collectActivities(const School& school)
{
    Activities activities;
    // Maps a block to its index in the list rather than to a pointer, since the list may
    // reallocate as it grows.
    std::map<const MultiSession*, std::size_t> blocks;
    for (const GroupLecture* lecture : school.getGroupLectures()) {
        // Lectures that are not lective, or lack a group or a course lecture, yield no activity.
        // The code below dereferences both pointers without further tests.
        if (!lecture->isLective() || !lecture->getGroup() || !lecture->courseLecture())
            continue;
        std::vector<int> ids;
        for (const Session* session : lecture->sessions()) {
            // A synchronised block stands in the lecture of each of its groups.
            const auto* block = dynamic_cast<const MultiSession*>(session);
            // If a block is met first in group A's lecture and later in B's, the first visit
            // creates the activity with students {A}; the second finds it here, adds B and B's
            // teachers, and creates nothing.
            if (block && blocks.count(block)) {
                Activity& shared = activities.list[blocks[block]];
                shared.students.append(lecture->getGroup()->getName());
                addTeachers(shared.teachers, *lecture);
                continue;
            }
            Activity activity;
            addTeachers(activity.teachers, *lecture);
            activity.subject = lecture->courseLecture()->getName();
            activity.students = {lecture->getGroup()->getName()};
            activity.duration = session->getLength();
            // Taken before the push_back below, so the first activity gets id 1.
            activity.id = static_cast<int>(activities.list.size()) + 1;
            // A block's groups each have a room of their own: one activity cannot hold them.
            activity.room = block ? QString() : roomOf(*lecture);
            // The index is also read before the push_back, when the list's size is the position
            // the activity is about to take.
            if (block)
                blocks[block] = activities.list.size();
            else
                ids.push_back(activity.id);
            activities.list.push_back(std::move(activity));
        }
        // A lone activity has nothing to be kept apart from.
        if (ids.size() > 1)
            activities.differentDays.push_back(std::move(ids));
    }
    return activities;
}

class FetWriter {
public:
    // Keeps references to the school and its week, which must outlive the writer. The activities
    // are collected once here, so every section sees the same ids.
    FetWriter(const School& school, QIODevice& device)
        : m_school(school)
        , m_week(*school.getTimeCollection())
        , m_xml(&device)
        , m_activities(collectActivities(school))
    {
        m_xml.setAutoFormatting(true);
    }

    // Days, hours, subjects, teachers, students, activities and rooms are defined before the
    // constraints that refer to them.
    void write()
    {
        m_xml.writeStartDocument();
        m_xml.writeStartElement(QStringLiteral("fet"));
        m_xml.writeAttribute(QStringLiteral("version"), QStringLiteral("6.8.5"));
        text("Institution_Name", m_school.getName());
        writeWeek();
        writeSubjects();
        named("Teachers_List", "Teacher", m_school.professors());
        writeStudents();
        writeActivities();
        m_xml.writeEmptyElement(QStringLiteral("Buildings_List"));
        named("Rooms_List", "Room", m_school.rooms());
        writeTimeConstraints();
        writeSpaceConstraints();
        m_xml.writeEndElement();
        m_xml.writeEndDocument();
    }

private:
    void text(const char* element, const QString& value) { m_xml.writeTextElement(QLatin1String(element), value); }
    void number(const char* element, qsizetype value) { text(element, QString::number(value)); }
    void start(const char* element) { m_xml.writeStartElement(QLatin1String(element)); }
    void end() { m_xml.writeEndElement(); }

    // Leaves the element open: the caller adds the constraint's own fields and must close it with
    // endConstraint(). All constraints get full weight.
    void startConstraint(const char* element)
    {
        start(element);
        number("Weight_Percentage", 100);
    }
    void endConstraint()
    {
        text("Active", QStringLiteral("true"));
        text("Comments", {});
        end();
    }

    // Works for any range of pointers to objects that have getName().
    template <typename Objects>
    void named(const char* list, const char* element, const Objects& objects)
    {
        start(list);
        for (const auto* object : objects) {
            start(element);
            text("Name", object->getName());
            end();
        }
        end();
    }

    void writeWeek()
    {
        start("Days_List");
        number("Number_of_Days", m_week.getDays());
        for (int day = 0; day < m_week.getDays(); ++day) {
            start("Day");
            text("Name", dayName(day));
            end();
        }
        end();
        start("Hours_List");
        number("Number_of_Hours", m_week.getNumSlots(0));
        for (int slot = 0; slot < m_week.getNumSlots(0); ++slot) {
            start("Hour");
            text("Name", hourName(m_week, slot));
            end();
        }
        end();
    }

    // Subjects come from the collected activities, in order of first appearance, so a course
    // lecture without an activity is not listed.
    void writeSubjects()
    {
        QStringList subjects;
        for (const Activity& activity : m_activities.list) {
            if (!subjects.contains(activity.subject))
                subjects.append(activity.subject);
        }
        start("Subjects_List");
        for (const QString& subject : subjects) {
            start("Subject");
            text("Name", subject);
            end();
        }
        end();
    }

    // Courses become years and their student groups the groups within them. Activities name their
    // students by group name, so both must come from getName() of the group.
    void writeStudents()
    {
        start("Students_List");
        for (const Course* course : m_school.courses()) {
            start("Year");
            text("Name", course->getName());
            number("Number_of_Students", 0);
            for (const StudentGroup* group : course->studentGroups()) {
                start("Group");
                text("Name", group->getName());
                number("Number_of_Students", 0);
                end();
            }
            end();
        }
        end();
    }

    void writeActivities()
    {
        start("Activities_List");
        for (const Activity& activity : m_activities.list) {
            start("Activity");
            for (const QString& teacher : activity.teachers)
                text("Teacher", teacher);
            text("Subject", activity.subject);
            for (const QString& students : activity.students)
                text("Students", students);
            number("Duration", activity.duration);
            // Each session stands as an activity of its own, not as part of a split one, so the
            // total equals its duration and the group id is 0. What ties a lecture's sessions
            // together is the minimum-days constraint.
            number("Total_Duration", activity.duration);
            number("Id", activity.id);
            number("Activity_Group_Id", 0);
            text("Active", QStringLiteral("true"));
            text("Comments", {});
            end();
        }
        end();
    }

    // The cells of the week that are no class slot.
    void writeBreaks()
    {
        std::vector<std::pair<int, int>> breaks;
        for (int day = 0; day < m_week.getDays(); ++day) {
            for (int slot = 0; slot < m_week.getNumSlots(day); ++slot) {
                if (m_week.getSlotType(day, slot) != TimeCollection::kClassSlot)
                    breaks.emplace_back(day, slot);
            }
        }
        // A week made only of class slots gets no break constraint at all.
        if (breaks.empty())
            return;
        startConstraint("ConstraintBreakTimes");
        number("Number_of_Break_Times", static_cast<qsizetype>(breaks.size()));
        for (const auto& [day, slot] : breaks) {
            start("Break_Time");
            text("Day", dayName(day));
            text("Hour", hourName(m_week, slot));
            end();
        }
        endConstraint();
    }

    void writeTeacherUnavailability(const Professor& teacher)
    {
        std::vector<std::pair<int, int>> cells;
        for (int day = 0; day < m_week.getDays(); ++day) {
            for (int slot = 0; slot < m_week.getNumSlots(day); ++slot) {
                // Only impossible slots are exported, as hard constraints; other wish values are
                // dropped.
                if (teacher.getWisher()->getWish(day, slot) == WishValue::impossible)
                    cells.emplace_back(day, slot);
            }
        }
        if (cells.empty())
            return;
        startConstraint("ConstraintTeacherNotAvailableTimes");
        text("Teacher", teacher.getName());
        number("Number_of_Not_Available_Times", static_cast<qsizetype>(cells.size()));
        for (const auto& [day, slot] : cells) {
            start("Not_Available_Time");
            text("Day", dayName(day));
            text("Hour", hourName(m_week, slot));
            end();
        }
        endConstraint();
    }

    // Writes one constraint for the whole set: ids 4, 5 and 6 give a count of 3, three Activity_Id
    // elements and a minimum distance of one day between any two of them.
    void writeDifferentDays(const std::vector<int>& ids)
    {
        startConstraint("ConstraintMinDaysBetweenActivities");
        text("Consecutive_If_Same_Day", QStringLiteral("true"));
        number("Number_of_Activities", static_cast<qsizetype>(ids.size()));
        for (const int id : ids)
            number("Activity_Id", id);
        number("MinDays", 1);
        endConstraint();
    }

    void writeTimeConstraints()
    {
        start("Time_Constraints_List");
        // The basic constraints have no fields of their own; FET expects one for time and one for
        // space in its files.
        startConstraint("ConstraintBasicCompulsoryTime");
        endConstraint();
        writeBreaks();
        for (const Professor* teacher : m_school.professors())
            writeTeacherUnavailability(*teacher);
        for (const std::vector<int>& ids : m_activities.differentDays)
            writeDifferentDays(ids);
        end();
    }

    void writeSpaceConstraints()
    {
        start("Space_Constraints_List");
        startConstraint("ConstraintBasicCompulsorySpace");
        endConstraint();
        for (const Activity& activity : m_activities.list) {
            if (activity.room.isEmpty())
                continue;
            startConstraint("ConstraintActivityPreferredRoom");
            number("Activity_Id", activity.id);
            text("Room", activity.room);
            text("Permanently_Locked", QStringLiteral("false"));
            endConstraint();
        }
        end();
    }

    const School& m_school;
    const TimeCollection& m_week;
    QXmlStreamWriter m_xml;
    Activities m_activities;
};

}  // namespace

// QSaveFile writes to a temporary file and replaces the target only on commit(), so an exception
// on the way leaves an existing file as it was. Failure to open or to commit raises
// FileSystemException.
void writeFetSchool(const School& school, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileSystemException(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()), path);
    FetWriter(school, file).write();
    if (!file.commit())
        throw FileSystemException(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()), path);
}

}  // namespace kt::bench
