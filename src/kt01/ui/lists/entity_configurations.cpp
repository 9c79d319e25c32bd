/*
 * Builds the descriptions that tell a generic entity list how to show, search, add, edit and
 * delete one kind of school object. A builder starts from schoolConfiguration or
 * courseConfiguration, which decide the generator (the school, or the course selected in the tree)
 * and wire its list, add and remove operations, and then fills in texts, dialogs, search, deletion
 * warnings and columns. The callbacks take plain KTObject references and cast them down unchecked
 * for the most part, so a configuration must be used with the generator and objects it was built
 * for. Titles are looked up while a configuration is built, whereas cell and warning callbacks ask
 * appStrings() again when they run. configurationNamed is the entry point that picks a builder by
 * its text name.
 */
#include "kt01/ui/lists/entity_configurations.h"

#include <algorithm>
#include <array>
#include <span>

#include <QPointer>
#include <utility>

#include "generated/messages.h"
#include "kt01/environment/data_change.h"
#include "kt01/environment/data_environment.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room_instance.h"
#include "kt01/objects/school.h"
#include "kt01/objects/stand_by.h"
#include "kt01/objects/student_group.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/time/time_collection.h"
#include "kt01/ui/dialogs/course_dialogs.h"
#include "kt01/ui/dialogs/course_lecture_dialog.h"
#include "kt01/ui/dialogs/meeting_dialogs.h"
#include "kt01/ui/dialogs/professor_dialogs.h"
#include "kt01/ui/dialogs/room_dialogs.h"
#include "kt01/ui/dialogs/student_group_dialog.h"
#include "kt01/ui/entity_panels/panel_parts.h"
#include "kt01/ui/panels/tree_selection_message.h"
#include "kt01/utils/console.h"
#include "kt01/workspace/user_message.h"

namespace kt {

namespace {

// A palette pairs a light colour with a dark one of the same hue. The leading FF is the alpha byte
// of the QRgb value; this QColor constructor ignores it and makes the colour opaque, so changing
// it has no effect.
const Palette kBlue{QColor(0xFFBBDEFB), QColor(0xFF0D47A1)};
const Palette kTeal{QColor(0xFFB2DFDB), QColor(0xFF004D40)};
const Palette kPurple{QColor(0xFFE1BEE7), QColor(0xFF4A148C)};
const Palette kAmber{QColor(0xFFFFECB3), QColor(0xFFFF6F00)};
const Palette kIndigo{QColor(0xFFC5CAE9), QColor(0xFF1A237E)};
const Palette kOrange{QColor(0xFFFFE0B2), QColor(0xFFE65100)};

// A lecture's hours a week: its sessions' slots at the length of its week's slots.
qint64 weeklyMinutes(const CourseLecture& lecture)
{
    // Widening to qint64 before the multiplication keeps the product out of int range limits. With
    // 3 sessions a week and a slot duration of 45 the result is 135; a lecture without a time
    // collection has no slot length to multiply by and counts as 0.
    const TimeCollection* collection = lecture.getTimeCollection();
    return collection ? qint64{lecture.sessionsPerWeek()} * collection->getSlotDuration() : 0;
}

// The meeting, lecture and stand-by names are used twice, for the configuration's own icon and for
// the icon in the name cells, so sharing the constant keeps the two the same.
const QString kProfessorIcon = QStringLiteral("person");
const QString kRoomIcon = QStringLiteral("meeting_room");
const QString kMeetingIcon = QStringLiteral("event");
const QString kCourseIcon = QStringLiteral("school");
const QString kLectureIcon = QStringLiteral("menu_book");
const QString kGroupIcon = QStringLiteral("groups");
const QString kStandByIcon = QStringLiteral("schedule");

// Adapts a cell function and a comparison written for T to the KTObject signature that
// ColumnConfig stores. The casts are not checked at run time, so such a column may be applied to
// objects of type T alone; with another kind the behaviour is undefined.
template <typename T>
ColumnConfig column(QString title, QString id, bool numeric, std::function<Cell(const T&)> cell,
    std::function<int(const T&, const T&)> compare)
{
    // The functions are moved into the closures, which then own them. The column therefore stays
    // valid after the builder that created it has returned.
    return {std::move(title), std::move(id), numeric,
        [cell = std::move(cell)](const KTObject& object) { return cell(static_cast<const T&>(object)); },
        [compare = std::move(compare)](const KTObject& a, const KTObject& b) {
            return compare(static_cast<const T&>(a), static_cast<const T&>(b));
        }};
}

// Name column with an initial in front of the text. The palette is captured by value because the
// cell function runs long after this call.
template <typename T>
ColumnConfig nameColumn(const Palette& palette)
{
    return column<T>(
        appStrings()->name(), QStringLiteral("name"), false,
        [palette](const T& object) { return initialNameCell(object.name(), palette); },
        [](const T& a, const T& b) { return compareText(a.name(), b.name()); });
}

// Same title, id and ordering as nameColumn, but the cell shows a fixed icon instead of an
// initial. The shared id "name" means one list should take one of the two columns, not both.
template <typename T>
ColumnConfig iconNameColumn(const Palette& palette, const QString& icon)
{
    return column<T>(
        appStrings()->name(), QStringLiteral("name"), false,
        [palette, icon](const T& object) { return iconNameCell(object.name(), icon, palette); },
        [](const T& a, const T& b) { return compareText(a.name(), b.name()); });
}

// Builds a numeric column from one counting function that serves both the cell and the comparison,
// so the sort order cannot drift from the number shown. The count is worked out anew on each call,
// which means sorting calls it twice per comparison and it should stay cheap.
template <typename T>
ColumnConfig countColumn(QString title, QString id, QColor color, std::function<qint64(const T&)> count)
{
    return column<T>(
        std::move(title), std::move(id), true,
        [color, count](const T& object) { return countCell(count(object), color); },
        [count](const T& a, const T& b) { return compareCount(count(a), count(b)); });
}

// The week's slots that hold classes: break and lunch slots are no sessions to create.
qint64 classSlotsOf(const TimeCollection* collection)
{
    // A course or group without a time collection needs no sessions. In sessionColumns this makes
    // a created count of 0 reach the target and show green.
    if (!collection)
        return 0;
    qint64 slots = 0;
    // The slot count is asked for day by day because days may differ in length. Five days of 8
    // slots, with one break and one lunch slot on each, give 5 * 6 = 30.
    for (int day = 0; day < collection->getDays(); ++day) {
        for (int slot = 0; slot < collection->getNumSlots(day); ++slot) {
            const int type = collection->getSlotType(day, slot);
            // The conditional operator binds more loosely than the comparisons and &&, so the
            // whole test chooses between 1 and 0 before the addition. A slot type other than break
            // or lunch counts as a class slot, including one added later.
            slots += type != TimeCollection::kBreakSlot && type != TimeCollection::kLunchSlot ? 1 : 0;
        }
    }
    return slots;
}

// The sessions a week of the teaching lectures. Lunch and Break fill the slots that "Sessions
// needed" leaves out, so a course or group without lectures has created nothing.
qint64 classSessionsOf(const Course& course)
{
    qint64 sessions = 0;
    // A negative id marks a system entry, by the same test that courseLectureConfig uses to block
    // deletion. Two lectures with 3 and 2 sessions next to a system entry with 5 give 5, not 10.
    for (const CourseLecture* lecture : course.courseLectures())
        sessions += lecture->id >= 0 ? lecture->sessionsPerWeek() : 0;
    return sessions;
}

// This overload lets sessionColumns use one name for both kinds. The group keeps its own count, so
// the filter on negative ids above is not applied here.
qint64 classSessionsOf(const StudentGroup& group)
{
    return group.getNumClassSessions();
}

// "Sessions needed" and "Sessions created" of a course or a group: created in green once it
// reaches what the week needs, in red below.
template <typename T>
std::array<ColumnConfig, 2> sessionColumns()
{
    const auto strings = appStrings();
    // Both lambdas are captured by copy in the cell and comparison functions below, so the
    // displayed number, its colour and the sort order come from the same calculation.
    auto needed = [](const T& object) { return classSlotsOf(object.getTimeCollection()); };
    auto created = [](const T& object) { return classSessionsOf(object); };
    // The order of the array is part of the contract: callers unpack it as needed first, created
    // second.
    return {column<T>(
                strings->columnSessionsNeeded(), QStringLiteral("sessionsNeeded"), true,
                [needed](const T& object) {
                    Cell cell;
                    cell.text = QString::number(needed(object));
                    cell.color = list_colors::blueGrey700;
                    return cell;
                },
                [needed](const T& a, const T& b) { return compareCount(needed(a), needed(b)); }),
        column<T>(
            strings->columnSessionsCreated(), QStringLiteral("sessionsCreated"), true,
            [needed, created](const T& object) {
                Cell cell;
                cell.text = QString::number(created(object));
                cell.weight = 500;
                // Reaching the target exactly already counts as enough: with 30 needed, 30 created
                // is green and 29 is red. More sessions than needed stay green as well.
                cell.color = created(object) >= needed(object) ? list_colors::green700 : list_colors::red700;
                return cell;
            },
            [created](const T& a, const T& b) { return compareCount(created(a), created(b)); })};
}

// Status column for types with a public `active` flag. Stand-bys have their own status column
// because their chip depends on isImported() instead.
template <typename T>
ColumnConfig activeColumn()
{
    const auto strings = appStrings();
    return column<T>(
        strings->professorConfigLabelStatus(), QStringLiteral("active"), false,
        [](const T& object) {
            // The strings are fetched inside the lambda rather than captured, so the chip uses the
            // texts in force when the cell is made, not those from when the column was built.
            return statusChip(object.active, appStrings()->professorConfigStatusActive(),
                appStrings()->professorConfigStatusInactive());
        },
        [](const T& a, const T& b) { return compareStatus(a.active, b.active); });
}

// Only the text is lower-cased here, so the caller must pass a query that is lower case already; a
// query with a capital letter would find nothing. An empty query matches every text.
bool contains(const QString& text, const QString& lowerQuery)
{
    return text.toLower().contains(lowerQuery);
}

// The kind a name mentions: the first key of the table found in the lower-cased name.
QString keywordType(
    const QString& additional, const QString& name, std::span<const std::pair<const char*, const char*>> keys)
{
    // An explicit value wins over guessing from the name, and it is returned unchanged even if it
    // is not one of the types in the table.
    if (!additional.isEmpty())
        return additional;
    const QString lower = name.toLower();
    // Table order decides, not the position in the name: with "professor" before "room", "Room of
    // the professor" gives "Professor".
    for (const auto& [key, type] : keys) {
        // This is a substring test, so a key also matches inside a longer word: "Classroom duty"
        // contains "room". Keys have to be lower case because the name has been lowered.
        if (lower.contains(QLatin1String(key)))
            return QString::fromLatin1(type);
    }
    // The dash is also a marker: standByConfig compares the type with it to grey out the cell, so
    // both places must change together.
    return QStringLiteral("-");
}

// The fields every school kind shares: the school is the generator whatever the selection, its
// list, add and remove operations are the collection's, and nothing blocks a deletion.
template <typename T, typename Stored = T>
EntityConfiguration schoolConfiguration(std::vector<Stored*> (School::*list)() const,
    std::function<KTObject*(DataEnvironment&, std::unique_ptr<T>)> add, bool (School::*remove)(qint64))
{
    // T is the type an add dialog creates and Stored the type the school lists. They are the same
    // except for rooms, where a RoomInstance is added to a list of Room pointers.
    EntityConfiguration config;
    config.resolveGenerator = [](DataEnvironment& document, const TreeSelectionMessage*) -> KTObject* {
        return &document.school();
    };
    // A vector of Stored pointers does not convert to a vector of KTObject pointers, so the
    // elements are copied one by one, each converting to its base. The pointers do not own
    // anything; the objects remain the school's.
    config.getObjects = [list](KTObject& generator) {
        const std::vector<Stored*> objects = (static_cast<School&>(generator).*list)();
        return std::vector<KTObject*>(objects.begin(), objects.end());
    };
    // Ownership passes from the base pointer to a typed one without a gap: release() gives up the
    // object and the new unique_ptr takes it in the same expression. The cast relies on the dialog
    // of this configuration having created a T.
    config.addObject = [add](DataEnvironment& document, KTObject&, std::unique_ptr<KTObject> object) {
        return add(document, std::unique_ptr<T>(static_cast<T*>(object.release())));
    };
    // The object is named by its id, and the school's own answer on whether it was removed is
    // passed on.
    config.deleteObject = [remove](KTObject& generator, KTObject& object) {
        return (static_cast<School&>(generator).*remove)(object.id);
    };
    config.deletionBlocker = [](const KTObject&) { return std::nullopt; };
    return config;
}

// Turns one of the school's update methods into the updateObject callback. T is the type the
// school stores, so rooms use Room here and not RoomInstance.
template <typename T>
std::function<void(KTObject&, KTObject&)> schoolUpdate(bool (School::*update)(qint64, const std::function<void(T&)>&))
{
    // The dialogs wrote the object already; the update tells the school's listeners once more.
    return [update](KTObject& generator, KTObject& object) {
        (static_cast<School&>(generator).*update)(object.id, [](T&) {});
    };
}

// Packs a dialog, a way to fetch its result and its name field into an AddDialog. The dialog must
// not be null, as nameField() is called on it at once, while `take` is kept and called later.
template <typename Dialog, typename T>
AddDialog addDialogOf(Dialog* dialog, std::unique_ptr<T> (Dialog::*take)())
{
    // QPointer becomes null when the dialog is destroyed. A raw pointer in the closure would
    // dangle if the dialog closed and was deleted before the result was fetched.
    QPointer<Dialog> guarded(dialog);
    return {dialog,
        [guarded, take]() -> std::unique_ptr<KTObject> {
            // Yields null once the dialog is gone, so the caller has to be ready for no object.
            // Otherwise the typed pointer becomes a base pointer and ownership moves to the
            // caller.
            return guarded ? std::unique_ptr<KTObject>(((*guarded).*take)()) : nullptr;
        },
        dialog->nameField()};
}

// The course of a selection of a course or of one of its collection nodes; raises when the
// selected object is not a course.
KTObject* selectedCourse(const TreeSelectionMessage* message, std::initializer_list<TreeNodeType> nodeTypes)
{
    // No message, an empty selection or a node of another kind simply means that no course is
    // selected. These cases give null instead of an error.
    if (!message || message->selectedEntities().isEmpty())
        return nullptr;
    if (std::find(nodeTypes.begin(), nodeTypes.end(), message->nodeType()) == nodeTypes.end())
        return nullptr;
    // Only the first selected entity is looked at; further ones in the same selection are ignored.
    auto* course = dynamic_cast<Course*>(message->selectedEntities().first());
    // Here the node type promised a course, so a different object means the message contradicts
    // itself. Raising keeps that apart from the ordinary case of nothing suitable being selected.
    if (!course)
        throw TypeError(QStringLiteral("The selected object is not a course"));
    return course;
}

// The fields both course kinds share: the course selected in the tree (or one of its collection
// nodes) is the generator, and its list, add and delete operations are the collection's. A
// deletion of an object the course no longer holds raises `notFound`.
template <typename T>
EntityConfiguration courseConfiguration(TreeNodeType collectionNode, std::vector<T*> (Course::*list)() const,
    T* (Course::*add)(std::unique_ptr<T>), bool (Course::*remove)(T&), const QString& notFound)
{
    EntityConfiguration config;
    // The course node itself and the given collection node both lead to the course. The lecture
    // list thus opens for `course` and `lectures` nodes, the group list for `course` and `groups`
    // nodes.
    config.resolveGenerator = [collectionNode](DataEnvironment&, const TreeSelectionMessage* message) {
        return selectedCourse(message, {TreeNodeType::course, collectionNode});
    };
    // Later callbacks cast the generator to Course without a check. That holds because
    // resolveGenerator above yields either a Course or null, and null must be filtered out before
    // a reference is formed.
    config.getObjects = [list](KTObject& generator) {
        const std::vector<T*> objects = (static_cast<Course&>(generator).*list)();
        return std::vector<KTObject*>(objects.begin(), objects.end());
    };
    // The course takes over ownership and returns the pointer to the object it holds, which is
    // what the list receives.
    config.addObject = [add](DataEnvironment&, KTObject& generator, std::unique_ptr<KTObject> object) -> KTObject* {
        return (static_cast<Course&>(generator).*add)(std::unique_ptr<T>(static_cast<T*>(object.release())));
    };
    config.deleteObject = [list, remove, notFound](KTObject& generator, KTObject& object) {
        auto& course = static_cast<Course&>(generator);
        // The loop runs over a vector returned by value, and the function returns right after the
        // removal, so `held` is not touched again once the course has dropped it.
        for (T* held : (course.*list)()) {
            // The match is by id, and the course's own object is handed to `remove` rather than
            // the one passed in, since the removal takes a reference to a T that the course holds.
            if (held->id == object.id)
                return (course.*remove)(*held);
        }
        throw ArgumentError(notFound);
    };
    return config;
}

}  // namespace

// Break and lunch are recognised by their fixed ids and shown in the current language, whatever
// name they store. Search, cell and sorting in courseLectureConfig all go through here, so a user
// finds these rows under the text that is visible.
QString courseLectureDisplayName(const CourseLecture& lecture)
{
    if (lecture.id == CourseLecture::kBreakId)
        return appStrings()->sessionBreak();
    if (lecture.id == CourseLecture::kLunchId)
        return appStrings()->sessionLunch();
    return lecture.name();
}

// Type of a stand-by for the type column, its sorting and the search. The results of the table are
// fixed English words that do not come from appStrings().
QString standByType(const StandBy& standBy)
{
    // The size must equal the number of entries. A larger one would leave null keys at the end,
    // and a null key reads as empty text, which is found in every name. "Substitute session" gives
    // "Session", because that key stands before "substitute".
    static constexpr std::array<std::pair<const char*, const char*>, 8> kKeys{
        {{"professor", "Professor"}, {"room", "Room"}, {"group", "Group"}, {"lecture", "Lecture"},
            {"session", "Session"}, {"reserve", "Reserve"}, {"backup", "Backup"}, {"substitute", "Substitute"}}};
    return keywordType(standBy.additional(), standBy.name(), kKeys);
}

// Same rule as standByType with its own keywords. The type is used by the search in meetingConfig,
// so a meeting without an explicit type can be found through a word in its name.
QString meetingType(const Meeting& meeting)
{
    // Earlier keys win here too: "Faculty board" is a "Faculty" meeting because "faculty" comes
    // before "board".
    static constexpr std::array<std::pair<const char*, const char*>, 8> kKeys{
        {{"department", "Department"}, {"faculty", "Faculty"}, {"committee", "Committee"}, {"board", "Board"},
            {"council", "Council"}, {"seminar", "Seminar"}, {"workshop", "Workshop"}, {"conference", "Conference"}}};
    return keywordType(meeting.additional(), meeting.name(), kKeys);
}

// The sentences of one kind: its objectGeneratorList<Kind>... messages.
#define KT_LIST_TEXTS(Kind)                                                                                            \
    ListTexts                                                                                                          \
    {                                                                                                                  \
        &S::objectGeneratorList##Kind##AddButton, &S::objectGeneratorList##Kind##AddNew,                               \
            &S::objectGeneratorList##Kind##DeleteConfirm, &S::objectGeneratorList##Kind##DeleteNotRemoved,             \
            &S::objectGeneratorList##Kind##DeleteTitle, &S::objectGeneratorList##Kind##DuplicateName,                  \
            &S::objectGeneratorList##Kind##EditTitle, &S::objectGeneratorList##Kind##EntityDeleted,                    \
            &S::objectGeneratorList##Kind##EntityRemoved, &S::objectGeneratorList##Kind##ErrorAdding,                  \
            &S::objectGeneratorList##Kind##ErrorDeleting, &S::objectGeneratorList##Kind##ErrorEditing,                 \
            &S::objectGeneratorList##Kind##ManagementView, &S::objectGeneratorList##Kind##NoMatch,                     \
            &S::objectGeneratorList##Kind##SearchHint, &S::objectGeneratorList##Kind##SearchName,                      \
            &S::objectGeneratorList##Kind##SelectFromTree                                                              \
    }

// Describes the list of professors. Names are marked unique, and a new professor is announced to
// the rest of the document when it is added.
EntityConfiguration professorConfig()
{
    const auto strings = appStrings();
    EntityConfiguration config = schoolConfiguration<Professor>(
        &School::professors,
        [](DataEnvironment& document, std::unique_ptr<Professor> professor) -> KTObject* {
            // The address is noted before the move empties the pointer. It serves for comparison
            // alone and is not dereferenced, so it does no harm if the school did not keep the
            // object.
            Professor* given = professor.get();
            Professor* stored = document.school().addProfessor(std::move(professor));
            // The change is broadcast only if the school stored the very object handed in. If it
            // returns a different one or null, nothing was created and listeners must not hear of
            // a new professor.
            if (stored && stored == given)
                document.broadcastChange(DataChange(ChangeType::created, change_entity::professor,
                    QString::number(stored->id), Json{{"id", stored->id}, {"name", toUtf8(stored->name())}},
                    QStringLiteral("Professor created: ") + stored->name()));
            // The stored object is returned even when it is not the one given, so the caller
            // learns which professor the school holds.
            return stored;
        },
        &School::removeProfessor);
    config.entityName = strings->professor();
    config.entityNamePlural = strings->excelTeachersPosterTitle();
    config.texts = KT_LIST_TEXTS(Professor);
    config.uniqueNames = true;
    config.icon = kProfessorIcon;
    config.emptyStateMessage = strings->professorConfigEmptyState();
    config.updateObject = schoolUpdate<Professor>(&School::updateProfessor);
    config.addDialogBuilder = [](QWidget* parent, DataEnvironment& document, KTObject&) {
        return addDialogOf(new AddProfessorDialog(document, parent), &AddProfessorDialog::takeProfessor);
    };
    config.editDialogBuilder = [](QWidget* parent, DataEnvironment& document, KTObject&,
                                   KTObject& object) -> ObjectDialog* {
        return new EditProfessorDialog(document, static_cast<Professor&>(object), parent);
    };
    // The query is expected in lower case, as contains() requires. The seminar is optional, so it
    // is tested before it is dereferenced; a professor without one can still match by name or
    // e-mail.
    config.matchesSearch = [](const KTObject& object, const QString& query) {
        const auto& professor = static_cast<const Professor&>(object);
        return contains(professor.name(), query) || contains(professor.email, query)
            || (professor.seminar() && contains(*professor.seminar(), query));
    };
    // The lectures the teacher holds now: the stored list of assigned lecture ids is only read
    // and written, never kept up to date, so a teacher who teaches would go without a warning.
    auto assigned = [](const KTObject& object) {
        return static_cast<qint64>(static_cast<const Professor&>(object).groupLectures().size());
    };
    config.hasDependencies = [assigned](const KTObject& object) { return assigned(object) > 0; };
    // The warning and hasDependencies use the same count, so they agree: 0 lectures gives false
    // and an empty text, 3 gives true and a sentence with the number 3.
    config.dependencyWarning = [assigned](const KTObject& object) {
        const qint64 n = assigned(object);
        return n > 0 ? appStrings()->professorConfigRelationshipWarning(n) : QString();
    };
    config.columns = {nameColumn<Professor>(kBlue),
        column<Professor>(
            strings->professorConfigLabelSeminar(), QStringLiteral("seminar"), false,
            [](const Professor& p) { return optionalTextCell(p.seminar()); },
            [](const Professor& a, const Professor& b) {
                // A missing seminar is compared as empty text, which puts professors without one
                // together when sorting.
                return compareText(a.seminar().value_or(QString()), b.seminar().value_or(QString()));
            }),
        countColumn<Professor>(strings->lectures(), QStringLiteral("lectures"), list_colors::blue700,
            [](const Professor& p) { return static_cast<qint64>(p.groupLectures().size()); }),
        countColumn<Professor>(strings->sessions(), QStringLiteral("sessions"), list_colors::blue700,
            [](const Professor& p) { return p.getNumSessionSlots(); }),
        column<Professor>(
            strings->professorConfigLabelInSchool(), QStringLiteral("inSchool"), true,
            [](const Professor& p) {
                // The minutes are read once and decide text, colour and weight. A value of 0 or
                // less is drawn in grey at normal weight, so teachers with time in school stand
                // out.
                const qint64 minutes = p.getInSchoolMinutes();
                Cell cell;
                cell.text = inSchoolText(minutes);
                cell.color = minutes > 0 ? list_colors::blue700 : list_colors::grey500;
                cell.weight = minutes > 0 ? 500 : 400;
                return cell;
            },
            [](const Professor& a, const Professor& b) {
                // Sorting uses the minutes and not the formatted text, since text compares
                // character by character and would put "10" before "9".
                return compareCount(a.getInSchoolMinutes(), b.getInSchoolMinutes());
            }),
        activeColumn<Professor>()};
    return config;
}

// Describes the list of rooms. The add path works with RoomInstance while listing, search, columns
// and update work with Room, the type the school returns.
EntityConfiguration roomConfig()
{
    const auto strings = appStrings();
    EntityConfiguration config = schoolConfiguration<RoomInstance, Room>(
        &School::rooms,
        [](DataEnvironment& document, std::unique_ptr<RoomInstance> room) -> KTObject* {
            // The addition goes through addRoomWithCategory instead of a direct call on the
            // school, so keep this helper in place when changing how rooms are added.
            return addRoomWithCategory(document.school(), std::move(room));
        },
        &School::removeRoom);
    config.entityName = strings->room();
    config.entityNamePlural = strings->rooms();
    config.texts = KT_LIST_TEXTS(Room);
    config.uniqueNames = true;
    config.icon = kRoomIcon;
    config.emptyStateMessage = strings->roomConfigEmptyState();
    config.updateObject = schoolUpdate<Room>(&School::updateRoom);
    config.addDialogBuilder = [](QWidget* parent, DataEnvironment& document, KTObject&) {
        return addDialogOf(new AddRoomDialog(document, parent), &AddRoomDialog::takeRoom);
    };
    config.editDialogBuilder = [](QWidget* parent, DataEnvironment& document, KTObject&,
                                   KTObject& object) -> ObjectDialog* {
        // The list holds Room pointers, and not every Room has to be a RoomInstance, the type the
        // dialog edits. The checked cast yields null for other rooms and the builder then returns
        // no dialog, which the caller must handle.
        auto* room = dynamic_cast<RoomInstance*>(&object);
        return room ? new EditRoomDialog(document, *room, parent) : nullptr;
    };
    config.matchesSearch = [](const KTObject& object, const QString& query) {
        const auto& room = static_cast<const Room&>(object);
        return contains(room.name(), query) || contains(room.roomType, query);
    };
    auto sessions = [](const Room& room) { return static_cast<qint64>(room.getSessions().size()); };
    // Either kind of use is enough. A room with no sessions but one assignment still counts as
    // having dependents.
    config.hasDependencies = [sessions](const KTObject& object) {
        const auto& room = static_cast<const Room&>(object);
        return sessions(room) > 0 || room.getNumAssignments() > 0;
    };
    // Both counts go along with their finished phrases; the last argument wraps the joined parts
    // into the full sentence. Counts and phrases must stay paired, sessions first and assignments
    // second.
    config.dependencyWarning = [sessions](const KTObject& object) {
        const auto& room = static_cast<const Room&>(object);
        const qint64 s = sessions(room);
        const qint64 a = room.getNumAssignments();
        return dependencyWarningText(s, appStrings()->roomConfigSessionsCount(s), a,
            appStrings()->roomConfigAssignmentsCount(a),
            [](const QString& parts) { return appStrings()->roomConfigRelationshipWarning(parts); });
    };
    config.columns = {nameColumn<Room>(kTeal),
        countColumn<Room>(strings->lectures(), QStringLiteral("lectures"), list_colors::blue700,
            [](const Room& r) { return static_cast<qint64>(r.getLectures().size()); }),
        countColumn<Room>(strings->sessions(), QStringLiteral("sessions"), list_colors::blue700,
            [](const Room& r) { return r.getNumSessionSlots(); })};
    return config;
}

// Describes the list of meetings. Unlike the professor list, a successful addition is reported to
// the user as a message and not broadcast as a data change here.
EntityConfiguration meetingConfig()
{
    const auto strings = appStrings();
    EntityConfiguration config = schoolConfiguration<Meeting>(
        &School::meetings,
        [](DataEnvironment& document, std::unique_ptr<Meeting> meeting) -> KTObject* {
            Meeting* given = meeting.get();
            Meeting* stored = document.school().addMeeting(std::move(meeting));
            // As with professors, success is reported only when the school kept the object handed
            // in, so getting back another meeting produces no message about a creation.
            if (stored && stored == given) {
                // workspaceMessages() may give null, in which case the note goes to the console
                // instead.
                if (MessagesPanel* messages = workspaceMessages())
                    messages->showSuccess(appStrings()->meetingDialogCreatedSuccess(stored->name()));
                else
                    Console::print(QStringLiteral("Meeting created: ") + stored->name());
            }
            return stored;
        },
        &School::removeMeeting);
    config.entityName = strings->meeting();
    config.entityNamePlural = strings->meetings();
    config.texts = KT_LIST_TEXTS(Meeting);
    config.uniqueNames = true;
    config.icon = kMeetingIcon;
    config.emptyStateMessage = strings->meetingConfigEmptyState();
    config.updateObject = schoolUpdate<Meeting>(&School::updateMeeting);
    config.addDialogBuilder = [](QWidget* parent, DataEnvironment&, KTObject&) {
        return addDialogOf(new AddMeetingDialog(parent), &AddMeetingDialog::takeMeeting);
    };
    config.editDialogBuilder = [](QWidget* parent, DataEnvironment& document, KTObject&,
                                   KTObject& object) -> ObjectDialog* {
        return new EditMeetingDialog(document, static_cast<Meeting&>(object), parent);
    };
    // Name and derived type are tried first; after that one matching room requirement is enough. A
    // meeting without requirements gives false at that last step.
    config.matchesSearch = [](const KTObject& object, const QString& query) {
        const auto& meeting = static_cast<const Meeting&>(object);
        if (contains(meeting.name(), query) || contains(meetingType(meeting), query))
            return true;
        return std::ranges::any_of(meeting.roomRequirements, [&](const QString& r) { return contains(r, query); });
    };
    // The pair holds sessions first and participants second. The structured bindings below rely on
    // that order, and as both are qint64 the compiler would not notice a swap.
    auto counts = [](const KTObject& object) {
        const auto& meeting = static_cast<const Meeting&>(object);
        return std::pair{
            static_cast<qint64>(meeting.getSessions().size()), static_cast<qint64>(meeting.participants().size())};
    };
    // A meeting that has participants but no sessions yet still has dependents, so deleting it
    // leads to a warning.
    config.hasDependencies = [counts](const KTObject& object) {
        const auto [sessions, participants] = counts(object);
        return sessions > 0 || participants > 0;
    };
    config.dependencyWarning = [counts](const KTObject& object) {
        const auto [s, p] = counts(object);
        return dependencyWarningText(s, appStrings()->meetingConfigSessionsCount(s), p,
            appStrings()->meetingConfigParticipantsCount(p),
            [](const QString& parts) { return appStrings()->meetingConfigRelationshipWarning(parts); });
    };
    // The participants column repeats the count used for the warning, so a row that shows 0
    // participants and 0 sessions is one that can be deleted without a warning.
    config.columns = {iconNameColumn<Meeting>(kAmber, kMeetingIcon),
        countColumn<Meeting>(strings->meetingConfigLabelParticipants(), QStringLiteral("participants"),
            list_colors::blue700, [](const Meeting& m) { return static_cast<qint64>(m.participants().size()); }),
        countColumn<Meeting>(strings->sessions(), QStringLiteral("sessions"), list_colors::green700,
            [](const Meeting& m) { return static_cast<qint64>(m.getSessions().size()); })};
    return config;
}

// Describes the list of stand-bys, the kind with no dependents to count.
EntityConfiguration standByConfig()
{
    const auto strings = appStrings();
    EntityConfiguration config = schoolConfiguration<StandBy>(
        &School::standBys,
        [](DataEnvironment& document, std::unique_ptr<StandBy> standBy) -> KTObject* {
            return document.school().addStandBy(std::move(standBy));
        },
        &School::removeStandBy);
    config.entityName = strings->standByConfigEntityName();
    config.entityNamePlural = strings->standByConfigEntityNamePlural();
    config.texts = KT_LIST_TEXTS(StandBy);
    config.icon = kStandByIcon;
    config.emptyStateMessage = strings->standByConfigEmptyState();
    config.addDialogBuilder = [](QWidget* parent, DataEnvironment&, KTObject&) {
        return addDialogOf(new AddStandByDialog(parent), &AddStandByDialog::takeStandBy);
    };
    // The explicit type text is searched as well as the derived type. When it is set the two are
    // equal, and when it is empty the derived type comes from the name.
    config.matchesSearch = [](const KTObject& object, const QString& query) {
        const auto& standBy = static_cast<const StandBy&>(object);
        return contains(standBy.name(), query) || contains(standByType(standBy), query)
            || contains(standBy.additional(), query);
    };
    // This and the warning below belong together: no dependencies, and an empty text to match.
    config.hasDependencies = [](const KTObject&) { return false; };
    config.dependencyWarning = [](const KTObject&) { return QString(); };
    config.columns = {iconNameColumn<StandBy>(kIndigo, kStandByIcon),
        column<StandBy>(
            strings->standByDialogTypeLabel(), QStringLiteral("type"), false,
            [](const StandBy& s) {
                Cell cell;
                cell.text = standByType(s);
                // The dash is what keywordType returns when no keyword fits. Greying it shows that
                // the type is unknown, while real types keep the default colour.
                if (cell.text == QLatin1String("-"))
                    cell.color = list_colors::grey500;
                return cell;
            },
            [](const StandBy& a, const StandBy& b) { return compareText(standByType(a), standByType(b)); }),
        column<StandBy>(
            strings->sessions(), QStringLiteral("sessions"), true,
            [](const StandBy&) {
                Cell cell;
                cell.text = QStringLiteral("0");
                cell.color = list_colors::grey500;
                return cell;
            },
            [](const StandBy&, const StandBy&) { return 0; }),
        column<StandBy>(
            strings->professorConfigLabelStatus(), QStringLiteral("status"), false,
            [](const StandBy& s) {
                // An imported stand-by takes the second state of the chip. The comparison below
                // negates isImported() in the same way, so sorting groups the rows as the chips
                // show them.
                return statusChip(!s.isImported(), appStrings()->professorConfigStatusActive(),
                    appStrings()->standByConfigStatusImported());
            },
            [](const StandBy& a, const StandBy& b) { return compareStatus(!a.isImported(), !b.isImported()); })};
    return config;
}

// Describes the list of courses. It sits on the school like the professors, while the lectures and
// groups inside a course have their own configurations further down.
EntityConfiguration courseConfig()
{
    const auto strings = appStrings();
    EntityConfiguration config = schoolConfiguration<Course>(
        &School::courses,
        [](DataEnvironment& document, std::unique_ptr<Course> course) -> KTObject* {
            // A taken name is refused with an error the list reports.
            return document.school().addCourse(std::move(course));
        },
        &School::removeCourse);
    config.entityName = strings->course();
    config.entityNamePlural = strings->courses();
    config.texts = KT_LIST_TEXTS(Course);
    config.icon = kCourseIcon;
    config.emptyStateMessage = strings->courseConfigEmptyState();
    config.updateObject = schoolUpdate<Course>(&School::updateCourse);
    config.addDialogBuilder = [](QWidget* parent, DataEnvironment& document, KTObject&) {
        return addDialogOf(new AddCourseDialog(document, parent), &AddCourseDialog::takeCourse);
    };
    config.editDialogBuilder = [](QWidget* parent, DataEnvironment& document, KTObject&,
                                   KTObject& object) -> ObjectDialog* {
        return new EditCourseDialog(document, static_cast<Course&>(object), parent);
    };
    // A course is found by name, code, cycle or description. The cycle is optional and is checked
    // before it is read.
    config.matchesSearch = [](const KTObject& object, const QString& query) {
        const auto& course = static_cast<const Course&>(object);
        return contains(course.name(), query) || contains(course.courseCode, query)
            || (course.cycle() && contains(*course.cycle(), query)) || contains(course.description, query);
    };
    // Groups first, lectures second, both as qint64. The braces around getNumLectures() widen
    // without allowing a narrowing conversion, should its return type ever change.
    auto counts = [](const KTObject& object) {
        const auto& course = static_cast<const Course&>(object);
        return std::pair{static_cast<qint64>(course.studentGroups().size()), qint64{course.getNumLectures()}};
    };
    config.hasDependencies = [counts](const KTObject& object) {
        const auto [groups, lectures] = counts(object);
        return groups > 0 || lectures > 0;
    };
    // Uses the same two counts as hasDependencies, so the text names the groups and lectures that
    // caused the warning.
    config.dependencyWarning = [counts](const KTObject& object) {
        const auto [g, l] = counts(object);
        return dependencyWarningText(g, appStrings()->courseConfigGroupsCount(g), l,
            appStrings()->courseConfigLecturesCount(l),
            [](const QString& parts) { return appStrings()->courseConfigRelationshipWarning(parts); });
    };
    // Unpacks the array in the order sessionColumns builds it. The two columns are then copied to
    // the end of the list below.
    const auto [needed, created] = sessionColumns<Course>();
    config.columns = {nameColumn<Course>(kPurple),
        column<Course>(
            strings->courseConfigLabelCode(), QStringLiteral("code"), false,
            [](const Course& c) {
                // The shared cell is built first and the font set afterwards, so a missing code
                // keeps the look optionalTextCell gives it. A fixed-width font lines up codes from
                // row to row.
                Cell cell = optionalTextCell(c.courseCode);
                cell.fontFamily = QStringLiteral("monospace");
                return cell;
            },
            [](const Course& a, const Course& b) { return compareText(a.courseCode, b.courseCode); }),
        column<Course>(
            strings->courseConfigLabelCycle(), QStringLiteral("cycle"), false,
            [](const Course& c) { return optionalTextCell(c.cycle()); },
            [](const Course& a, const Course& b) {
                // Courses without a cycle sort as if it were empty text, which keeps them
                // together.
                return compareText(a.cycle().value_or(QString()), b.cycle().value_or(QString()));
            }),
        countColumn<Course>(strings->applyScopeGroupsHeader(), QStringLiteral("groups"), list_colors::blue700,
            [](const Course& c) { return static_cast<qint64>(c.normalGroups().size()); }),
        countColumn<Course>(strings->lectures(), QStringLiteral("lectures"), list_colors::orange700,
            [](const Course& c) { return qint64{c.getNumLectures()}; }),
        needed, created};
    return config;
}

// Describes the lectures of one course. The list also carries the system entries with negative
// ids, such as break and lunch, which affects names, deletion and the session counts.
EntityConfiguration courseLectureConfig()
{
    const auto strings = appStrings();
    EntityConfiguration config = courseConfiguration<CourseLecture>(TreeNodeType::lectures, &Course::courseLectures,
        &Course::addLecture, &Course::deleteLecture, QStringLiteral("Lecture not found"));
    config.entityName = strings->lecture();
    config.entityNamePlural = strings->lectures();
    // The macro pastes this word into the message names, so it must be the one used there:
    // Lecture, and not the class name CourseLecture.
    config.texts = KT_LIST_TEXTS(Lecture);
    config.uniqueNames = true;
    config.icon = kLectureIcon;
    config.emptyStateMessage = strings->courseLectureConfigEmptyState();
    // The generator is the course that resolveGenerator found. Null in place of a lecture makes
    // the dialog work on a new one, which takeNewLecture then hands over.
    config.addDialogBuilder = [](QWidget* parent, DataEnvironment& document, KTObject& generator) {
        return addDialogOf(new CourseLectureDialog(document, static_cast<Course&>(generator), nullptr, parent),
            &CourseLectureDialog::takeNewLecture);
    };
    // Searches the displayed name and the type label, not the stored values, so what the user
    // types is compared with what the row shows.
    config.matchesSearch = [](const KTObject& object, const QString& query) {
        const auto& lecture = static_cast<const CourseLecture&>(object);
        return contains(courseLectureDisplayName(lecture), query)
            || contains(CourseLectureDialog::lectureTypeLabel(lecture.lectureType), query)
            || (lecture.seminar && contains(*lecture.seminar, query));
    };
    // Lectures with a negative id belong to the system, and the returned text is the reason shown
    // for refusing. This replaces a plain "no blocker" answer, so ids from 0 upwards remain
    // deletable.
    config.deletionBlocker = [](const KTObject& object) -> std::optional<QString> {
        if (object.id < 0)
            return appStrings()->courseLectureConfigCannotDeleteSystem();
        return std::nullopt;
    };
    // One count feeds the dependency check, the warning and the groups column. The const_cast is
    // needed to reach groupLectures() from a const object; the code reads the size of the result
    // and changes nothing, which must stay so.
    auto groupLectures = [](const CourseLecture& lecture) {
        return static_cast<qint64>(const_cast<CourseLecture&>(lecture).groupLectures().size());
    };
    config.hasDependencies = [groupLectures](const KTObject& object) {
        return groupLectures(static_cast<const CourseLecture&>(object)) > 0;
    };
    config.dependencyWarning = [groupLectures](const KTObject& object) {
        const qint64 n = groupLectures(static_cast<const CourseLecture&>(object));
        return n > 0 ? appStrings()->courseLectureConfigRelationshipWarning(n) : QString();
    };
    config.columns = {column<CourseLecture>(
                          strings->name(), QStringLiteral("name"), false,
                          [](const CourseLecture& l) {
                              // nameColumn and iconNameColumn would show the stored name, so this
                              // column is written out to use the display name and to add the
                              // colour swatch.
                              Cell cell = iconNameCell(courseLectureDisplayName(l), kLectureIcon, kOrange);
                              // The lecture keeps its colour as text. QColor::fromString gives an
                              // invalid colour when it cannot parse the text, rather than raising
                              // an error.
                              cell.swatch = QColor::fromString(l.getColor());
                              return cell;
                          },
                          [](const CourseLecture& a, const CourseLecture& b) {
                              return compareText(courseLectureDisplayName(a), courseLectureDisplayName(b));
                          }),
        column<CourseLecture>(
            strings->standByDialogTypeLabel(), QStringLiteral("type"), false,
            [](const CourseLecture& l) {
                Cell cell;
                cell.text = CourseLectureDialog::lectureTypeLabel(l.lectureType);
                cell.weight = 500;
                cell.color = lectureTypeColor(l.lectureType);
                return cell;
            },
            [](const CourseLecture& a, const CourseLecture& b) {
                // Sorted by the visible label, so the order is alphabetical in the current
                // language and does not follow the values of the type.
                return compareText(CourseLectureDialog::lectureTypeLabel(a.lectureType),
                    CourseLectureDialog::lectureTypeLabel(b.lectureType));
            }),
        countColumn<CourseLecture>(strings->courseLectureConfigLabelSessionsPerWeek(), QStringLiteral("sessions"),
            list_colors::blue700, [](const CourseLecture& l) { return qint64{l.sessionsPerWeek()}; }),
        column<CourseLecture>(
            strings->courseLectureConfigLabelHoursPerWeek(), QStringLiteral("hours"), true,
            [](const CourseLecture& l) {
                Cell cell;
                // The product from weeklyMinutes is formatted as a duration. It is 0 for a lecture
                // without sessions or without a time collection, and both cases appear in grey at
                // normal weight.
                const qint64 minutes = weeklyMinutes(l);
                cell.text = inSchoolText(minutes);
                cell.color = minutes > 0 ? list_colors::green700 : list_colors::grey500;
                cell.weight = minutes > 0 ? 500 : 400;
                return cell;
            },
            [](const CourseLecture& a, const CourseLecture& b) {
                // Compares the minutes rather than the formatted durations, for the same reason as
                // the in-school column of the professors.
                return compareCount(weeklyMinutes(a), weeklyMinutes(b));
            }),
        countColumn<CourseLecture>(
            strings->applyScopeGroupsHeader(), QStringLiteral("groups"), list_colors::purple700, groupLectures),
        activeColumn<CourseLecture>()};
    return config;
}

// Describes the student groups of one course, built on courseConfiguration like the lectures but
// with one dialog class for both adding and editing.
EntityConfiguration studentGroupConfig()
{
    const auto strings = appStrings();
    EntityConfiguration config = courseConfiguration<StudentGroup>(TreeNodeType::groups, &Course::studentGroups,
        &Course::addGroup, &Course::deleteGroup, QStringLiteral("Group not found"));
    config.entityName = strings->studentGroup();
    config.entityNamePlural = strings->studentGroups();
    config.texts = KT_LIST_TEXTS(StudentGroup);
    config.uniqueNames = true;
    config.icon = kGroupIcon;
    config.emptyStateMessage = strings->studentGroupConfigEmptyState();
    // The group has been changed by its dialog already, so what remains is to tell the listeners
    // of the school. A course that belongs to no school has nobody to tell, hence the null check.
    config.updateObject = [](KTObject& generator, KTObject&) {
        if (School* school = static_cast<Course&>(generator).getSchool())
            school->notifyListeners();
    };
    // A null group puts the dialog in creation mode; the edit builder below passes the existing
    // group in the same place.
    config.addDialogBuilder = [](QWidget* parent, DataEnvironment&, KTObject& generator) {
        return addDialogOf(new StudentGroupDialog(static_cast<Course&>(generator), nullptr, parent),
            &StudentGroupDialog::takeNewGroup);
    };
    config.editDialogBuilder = [](QWidget* parent, DataEnvironment&, KTObject& generator,
                                   KTObject& object) -> ObjectDialog* {
        return new StudentGroupDialog(static_cast<Course&>(generator), &static_cast<StudentGroup&>(object), parent);
    };
    config.matchesSearch = [](const KTObject& object, const QString& query) { return contains(object.name(), query); };
    config.deletionBlocker = [](const KTObject&) { return std::nullopt; };
    // A group with at least one lecture has dependents. The warning below counts the same list, so
    // it is non-empty exactly when this is true.
    config.hasDependencies = [](const KTObject& object) {
        return !static_cast<const StudentGroup&>(object).getLectures().empty();
    };
    config.dependencyWarning = [](const KTObject& object) {
        const qint64 n = static_cast<qint64>(static_cast<const StudentGroup&>(object).getLectures().size());
        return n > 0 ? appStrings()->studentGroupConfigRelationshipWarning(n) : QString();
    };
    // The same pair of columns as for courses. Here the created count comes from the group itself,
    // through the StudentGroup overload of classSessionsOf.
    const auto [needed, created] = sessionColumns<StudentGroup>();
    config.columns = {nameColumn<StudentGroup>(kPurple),
        countColumn<StudentGroup>(strings->lectures(), QStringLiteral("lectures"), list_colors::orange700,
            [](const StudentGroup& g) { return static_cast<qint64>(g.getLectures().size()); }),
        needed, created};
    return config;
}

// Finds a configuration by the name of its builder function. A new builder has to be entered in
// the table, and the array size raised with it, before it can be reached this way.
EntityConfiguration configurationNamed(const QString& name)
{
    // The table stores functions, not finished configurations. Each call builds a new one, so its
    // titles come from the strings in force at that moment, and callers do not share state.
    static const std::array<std::pair<const char*, EntityConfiguration (*)()>, 7> kConfigurations{{
        {"professorConfig", &professorConfig},
        {"roomConfig", &roomConfig},
        {"courseConfig", &courseConfig},
        {"meetingConfig", &meetingConfig},
        {"standByConfig", &standByConfig},
        {"studentGroupConfig", &studentGroupConfig},
        {"courseLectureConfig", &courseLectureConfig},
    }};
    for (const auto& [key, build] : kConfigurations) {
        // The comparison is exact and case-sensitive: "roomConfig" is found, "RoomConfig" is not.
        if (name == QLatin1String(key))
            return build();
    }
    // An unknown or empty name ends here with an error that quotes it, so a mistyped name shows up
    // at once instead of producing an empty list.
    throw ArgumentError(QStringLiteral("Unknown list configuration ") + name);
}

#undef KT_LIST_TEXTS

}  // namespace kt
