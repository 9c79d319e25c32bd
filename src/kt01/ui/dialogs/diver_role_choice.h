// The diversification role of a course lecture as the role drop-downs offer it ("common", "s:"
// or "m:" followed by a topic id), the drop-down itself, and the question asked before a
// lecture moves across the main boundary (into or out of the diversification groups). Shared by
// the course-lecture dialog and the lecture's configuration panel.
#pragma once

#include <optional>

#include <QString>
#include <qcoro/qcorotask.h>

#include "kt01/objects/diversification_kinds.h"

class QComboBox;
class QWidget;

namespace kt {

class Course;
class CourseLecture;
class DataEnvironment;

struct DiverRoleChoice {
    DiverRole role = DiverRole::common;
    std::optional<qint64> topicId;

    bool operator==(const DiverRoleChoice&) const = default;

    // "common", or "m:"/"s:" and the topic id.
    QString encoded() const;
    // "common" is common without a topic; otherwise the text before ":" is "m" for main (anything
    // else is substitute) and the text after it the topic id.
    static DiverRoleChoice decode(const QString& value);
    static DiverRoleChoice of(const CourseLecture& lecture);
    // Exactly one of the two roles is main: the lecture changes groups and loses placed sessions.
    bool crossesMainBoundary(const DiverRoleChoice& other) const;
};

// A drop-down of "Common (all students)" and, per topic of the course in its order, "Substituted
// by" and "Main lecture of" the topic, set to `current`.
QComboBox* makeDiverRoleBox(const Course& course, const DiverRoleChoice& current, QWidget* parent);

// Asks before moving `lectureName` to `to` (into the diversification groups when it is main, out
// of them otherwise). True only for OK; Cancel and closing the question answer false.
QCoro::Task<bool> confirmDiverMove(QWidget* context, QString lectureName, DiverRoleChoice to);

enum class RoleMove { same, moved, declined };

// Gives the lecture of a course the role (taken by value: the coroutine outlives the caller's
// temporaries): asks first when the move crosses the main boundary,
// then Course::setLectureDiverRole and a change record to the document ("schedule" across the
// boundary, whose placed sessions went, else "course_lecture"). Raises ArgumentError when the
// course refuses (a Lunch or Break lecture, a topic it does not have); nothing has changed then.
QCoro::Task<RoleMove> changeDiverRole(
    QWidget* context, DataEnvironment& dataEnvironment, CourseLecture& lecture, DiverRoleChoice to);

// The slots of the course's week (the days' slot counts summed), or 0 without a course or a time
// collection.
int weekSlotCount(const Course* course);

}  // namespace kt
