// The school's catalogues that other objects refer to: seminar and cycle names and the lecture
// relations, with the references that follow their changes.
#include <algorithm>

#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/model_json.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/relations/lecture_relation.h"
#include "kt01/objects/school.h"

namespace kt {

namespace {

// The caller passes `trimmed` already free of outer blanks, as only its case is folded here. Held
// names are trimmed and folded for the comparison, so with " Maths" in the list "maths" counts as
// taken.
bool isNameTaken(const QStringList& names, const QString& trimmed)
{
    const QString key = trimmed.toLower();
    return std::any_of(
        names.begin(), names.end(), [&](const QString& name) { return name.trimmed().toLower() == key; });
}

// Ascending by lower-cased text, compared by UTF-16 code units.
void sortNames(QStringList& names)
{
    // Stable, so names that differ only in case keep the order they had in the list.
    std::stable_sort(
        names.begin(), names.end(), [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
}

bool addName(QStringList& names, const QString& name)
{
    const QString trimmed = name.trimmed();
    if (isNameTaken(names, trimmed))
        return false;
    names.append(trimmed);
    sortNames(names);
    return true;
}

// Leaves checking to the caller: newName has to arrive trimmed and tested against the list, as the
// two change methods do. Sorting again is needed because the new name rarely belongs where the old
// one stood.
void replaceName(QStringList& names, const QString& oldName, const QString& newName)
{
    names.removeOne(oldName);
    names.append(newName);
    sortNames(names);
}

}  // namespace

bool School::addSeminar(const QString& name)
{
    if (!addName(seminars, name))
        return false;
    notifyListeners();
    return true;
}

bool School::addCycle(const QString& name)
{
    if (!addName(cycles, name))
        return false;
    notifyListeners();
    return true;
}

// The new name is tested before anything is touched, so a refusal leaves lectures, professors and
// the list as they were. References are matched against oldName exactly, case and blanks included.
bool School::changeSeminar(const QString& oldName, const QString& newName)
{
    const QString trimmed = newName.trimmed();
    if (isNameTaken(seminars, trimmed))
        return false;
    for (CourseLecture* lecture : courseLectures()) {
        // The seminar is optional, and one without a value never equals a text, so lectures
        // without a seminar are passed over.
        if (lecture->seminar == oldName) {
            lecture->seminar = trimmed;
            // The field is assigned directly, so the lecture's own listeners hear of it only
            // through this call.
            lecture->notifyListeners();
        }
    }
    for (const auto& professor : m_professors) {
        if (professor->seminar() == oldName)
            professor->setSeminar(trimmed);
    }
    replaceName(seminars, oldName, trimmed);
    notifyListeners();
    return true;
}

bool School::changeCycle(const QString& oldName, const QString& newName)
{
    const QString trimmed = newName.trimmed();
    if (isNameTaken(cycles, trimmed))
        return false;
    for (const auto& course : m_courses) {
        if (course->cycle() == oldName)
            course->setCycle(trimmed);
    }
    replaceName(cycles, oldName, trimmed);
    notifyListeners();
    return true;
}

// References are cleared and listeners told even when the list does not hold the name, which also
// cleans up lectures and professors that name an unlisted seminar.
void School::deleteSeminar(const QString& name)
{
    seminars.removeOne(name);
    for (CourseLecture* lecture : courseLectures()) {
        if (lecture->seminar == name) {
            lecture->seminar.reset();
            lecture->notifyListeners();
        }
    }
    for (const auto& professor : m_professors) {
        if (professor->seminar() == name)
            professor->setSeminar(std::nullopt);
    }
    notifyListeners();
}

void School::deleteCycle(const QString& name)
{
    cycles.removeOne(name);
    // Courses keep an empty cycle rather than none, as their panels expect a text.
    for (const auto& course : m_courses) {
        if (course->cycle() == name)
            course->setCycle(QString());
    }
    notifyListeners();
}

// ---- Lecture relations ----

std::vector<LectureRelation*> School::lectureRelations() const
{
    return pointersOf(m_lectureRelations);
}

// Matches by number or by text, so "007" finds the relation of id 7 although the texts differ. The
// first match in list order wins; a text that fits nothing gives null.
LectureRelation* School::findRelationById(const QString& id) const
{
    bool numeric = false;
    const qint64 number = id.toLongLong(&numeric);
    for (const auto& relation : m_lectureRelations) {
        if ((numeric && relation->id == number) || model_json::idText(relation->id) == id)
            return relation.get();
    }
    return nullptr;
}

// Starts at 0, so an empty list gives 1 and ids 3 and 7 give 8. The result is never 0, which
// addLectureRelation reads as an id not yet given.
qint64 School::nextRelationId() const
{
    qint64 largest = 0;
    for (const auto& held : m_lectureRelations)
        largest = std::max(largest, held->id);
    return largest + 1;
}

// Takes ownership and returns a pointer that the school keeps owning. A null relation, or one
// whose two lectures and kind are already held, gives null, and the refused object is destroyed
// with the parameter. The lectures are compared in order, first with first.
LectureRelation* School::addLectureRelation(std::unique_ptr<LectureRelation> relation)
{
    if (!relation)
        return nullptr;
    const bool listed = std::any_of(m_lectureRelations.begin(), m_lectureRelations.end(), [&](const auto& held) {
        return held->lecture1ID == relation->lecture1ID && held->lecture2ID == relation->lecture2ID
            && held->getRelationType() == relation->getRelationType();
    });
    if (listed)
        return nullptr;
    if (relation->id == 0)
        relation->id = nextRelationId();
    relation->setSchool(this);
    m_lectureRelations.push_back(std::move(relation));
    notifyListeners();
    // The parameter was moved from above, so the pointer has to come from the list.
    return m_lectureRelations.back().get();
}

bool School::removeLectureRelation(const LectureRelation& relation)
{
    // The very relation first: documents written before relations had ids of their own hold many
    // relations of id 0, and deleting one of them must not take another.
    auto it = std::find_if(m_lectureRelations.begin(), m_lectureRelations.end(),
        [&](const auto& held) { return held.get() == &relation; });
    // Reached when the caller passes an object the school does not hold, such as a copy; then the
    // first relation with its id goes.
    if (it == m_lectureRelations.end())
        it = std::find_if(m_lectureRelations.begin(), m_lectureRelations.end(),
            [&](const auto& held) { return held->id == relation.id; });
    if (it == m_lectureRelations.end())
        return false;
    // Ownership leaves the slot before the erase, which would otherwise destroy the object that
    // the caller's reference may still name.
    std::unique_ptr<LectureRelation> removed = std::move(*it);
    m_lectureRelations.erase(it);
    retire(std::move(removed));
    notifyListeners();
    return true;
}

}  // namespace kt
