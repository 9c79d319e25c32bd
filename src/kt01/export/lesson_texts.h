// What every export prints about a lesson in its cell: the subject, the student groups it
// teaches, its teachers and its rooms. The PDF pages, the web bundle and the workbook all take
// their cell texts from here, so the three say the same thing about one session.
//
// A lesson names the set of groups it teaches by the fewest names that cover it exactly
// (groupNames): a course all of whose groups take part by the course's name, a class of the
// source file all of whose groups take part by the class's name ("5c" for "5cDF", "5cMP", ...;
// group_classes.h), any other group by its label ("Course: group", or the group's name where it
// begins with its course's name: "7a" of 7, "3ESO-B" of 3ESO), sorted.
// Its teachers and rooms are those of all its lectures, sorted, so the texts do not depend on the
// order the document happens to list its children in. The "Any Room" placeholder is never a room.
//
// The texts are read from the model, so they are worked out on the UI thread; the result holds
// texts and, for leaving out the item whose page it is, borrowed pointers it never dereferences.
//
//     const LessonTexts texts = LessonTexts::of(session);
//     cell.setText(texts.linesFor(&teacher).join('\n'));   // subject, groups, co-teachers, rooms
#pragma once

#include <vector>

#include <QString>
#include <QStringList>

namespace kt {

class KTObject;
class Session;
class SessionResources;
class StudentGroup;

class LessonTexts {
public:
    // One name of a list and the object it names (a course, group, teacher or room); the object
    // is only compared with an item, never read.
    struct Part {
        const KTObject* object = nullptr;
        QString text;
    };

    // The lecture's alias (unless blank) or name, else its course's name, else empty; a shared
    // lesson's distinct subjects, sorted and joined with ", ".
    QString subject;
    std::vector<Part> groups;
    std::vector<Part> teachers;
    std::vector<Part> rooms;

    static LessonTexts of(const Session& session);
    // The same from the session's set of resources, worked out by the caller.
    static LessonTexts of(const Session& session, const SessionResources& resources);
    // The names of a set of groups: per course, the course's name when all its groups take part
    // (unless the set is that one group), then the classes that lie wholly within the set, each
    // time the one that names most of the groups still unnamed, then the labels of the groups
    // left; sorted. A part of a class of one group names that group; of a larger class, nothing.
    static std::vector<Part> groupNames(const std::vector<StudentGroup*>& groups);

    // A list without the item itself, joined with ", ": a teacher's own name is left out on her
    // page, a room's on its page, a group's label on its page (a course named for a whole-class
    // lesson stays: it says the lesson is the whole class's).
    QString groupsFor(const KTObject* item) const;
    QString teachersFor(const KTObject* item) const;
    QString roomsFor(const KTObject* item) const;
    // The four lines of a cell for the item, in the one order every export prints them: the
    // subject, the groups, the teachers, the rooms. A line that repeats an earlier one is empty.
    struct Lines {
        QString subject;
        QString groups;
        QString teachers;
        QString rooms;
    };
    Lines cellLinesFor(const KTObject* item) const;
    // The lines of cellLinesFor that are not empty, in their order.
    QStringList linesFor(const KTObject* item) const;
};

}  // namespace kt
