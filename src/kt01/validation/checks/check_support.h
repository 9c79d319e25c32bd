// What the timetable checks share: the base that carries a check's catalogue name and
// description, the table through which each group of checks offers its classes to the
// catalogue's factory, and the small questions about sessions and lectures that several checks
// ask the same way.
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "kt01/validation/validation_check.h"

namespace kt {

class CheckedDocument;
class GroupLecture;
class KTObject;
class School;
class Session;
class TimeCollection;

// One catalogued check: its name and description are the catalogue's entry.
struct CheckDescription {
    const char* name;
    const char* description;
};

class CatalogueCheck : public ValidationCheck {
public:
    explicit CatalogueCheck(const CheckDescription& entry)
        : m_entry(entry)
    {
    }
    QString name() const override { return QString::fromLatin1(m_entry.name); }
    QString description() const override { return QString::fromUtf8(m_entry.description); }

private:
    CheckDescription m_entry;
};

// A catalogued check of one kind of entity; an entity of another kind gives an empty list.
template <typename Entity>
class CheckOf : public CatalogueCheck {
public:
    using CatalogueCheck::CatalogueCheck;
    std::vector<TimetableProblem> check(KTObject& entity, CheckedDocument& document) final
    {
        auto* typed = dynamic_cast<Entity*>(&entity);
        return typed ? checkEntity(*typed, document) : std::vector<TimetableProblem>{};
    }

protected:
    virtual std::vector<TimetableProblem> checkEntity(Entity& entity, CheckedDocument& document) = 0;
};

// A catalogued check whose rules report nothing for any entity.
class QuietCheck final : public CatalogueCheck {
public:
    using CatalogueCheck::CatalogueCheck;
    std::vector<TimetableProblem> check(KTObject&, CheckedDocument&) override { return {}; }
};

// How a group of checks makes one of its classes by name.
struct CheckMaker {
    const char* name;
    std::shared_ptr<ValidationCheck> (*make)(const CheckDescription&);
};

template <typename Check>
std::shared_ptr<ValidationCheck> makeCheck(const CheckDescription& entry)
{
    return std::make_shared<Check>(entry);
}

// The check classes of each topic.
const std::vector<CheckMaker>& sessionCheckMakers();
const std::vector<CheckMaker>& assignmentCheckMakers();
const std::vector<CheckMaker>& structureCheckMakers();
const std::vector<CheckMaker>& capacityCheckMakers();
const std::vector<CheckMaker>& diversificationCheckMakers();
const std::vector<CheckMaker>& synchronisationCheckMakers();
const std::vector<CheckMaker>& profileCheckMakers();

namespace checks {

// Day and slot both 0 or more.
bool isPlaced(const Session& session);
// A multi-session or a multi-lecture session.
bool isMultiSessionKind(const Session& session);
// Neither a multi-session kind nor a child of a multi-session.
bool standsAlone(const Session& session);
// The lecture a finding about the session names: the lecture of a lecture session, else the
// parent (a meeting for a meeting session); none when the session has neither.
KTObject* lectureOf(const Session& session);
// The entity as one of the three group lecture kinds, or none.
GroupLecture* asGroupLecture(KTObject& entity);
// The placed sessions in an occupying status (fixed, locked, autolocated).
bool isPlacedAndOccupying(const Session& session);
// A session's length in slots, 1 when it is 0 or less.
int lengthAtLeastOne(const Session& session);
// Where a finding happens, as its text says it: the day's name and the slot's start time from
// the grid ("on Tuesday at 09:00"), or the day and slot counted from 1 when the grid has no such
// slot or the day is past the seventh.
QString whenText(const TimeCollection* grid, int day, int slot);
// The grid a session is placed on: its own, else the school's.
const TimeCollection* gridOf(const Session& session, const School& school);

}  // namespace checks

}  // namespace kt
