/*
 * Builds the panel widget for a descriptor and an entity, and keeps recently used ones for reuse.
 * createPanel forms a key, looks for a cached panel of the same key, document and bus, and
 * otherwise takes the first row whose text the descriptor's type contains. That row checks the
 * entity and calls the builder registered for its panel class; a failed check gives an error panel
 * or an exception. Builders must be registered before their panels are asked for. Cache, evicted
 * panels and builders are shared static state, and as panels are widgets the calls belong on the
 * GUI thread.
 */
#include "kt01/ui/panels/panel_factory.h"

#include <functional>
#include <map>
#include <vector>

#include <QPointer>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/interfaces/panel_schedulable.h"
#include "kt01/interfaces/professable.h"
#include "kt01/interfaces/roomable.h"
#include "kt01/interfaces/wishable.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/group_multi_lecture.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/ui/panels/base_panel.h"
#include "kt01/ui/panels/error_panel.h"
#include "kt01/utils/console.h"

namespace kt {

namespace {

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Adds the common prefix. The start and end marks of the wishes check go straight to
// Console::print and so appear without it.
void log(const QString& line)
{
    Console::print(QStringLiteral("PanelFactory: ") + line);
}

// ---- Cache ----

struct CacheEntry {
    QString key;
    // This pointer and the next serve as identities: they are compared by address and not
    // dereferenced in this code.
    const DataEnvironment* dataEnvironment;
    const MessageBus* messageBus;
    // Becomes null by itself when the widget is destroyed, for instance by its container. An entry
    // can therefore outlive its panel, and each use has to test the pointer first.
    QPointer<BasePanel> panel;
    Timestamp accessedAt;
    // Orders accesses that share a time stamp.
    quint64 accessSequence;
};

struct Cache {
    std::vector<CacheEntry> entries;  // insertion order
    // Grows by one with every touch and is not reset by clearCache, so a later access has the
    // higher number.
    quint64 nextSequence = 0;
    // Evicted panels waiting for the event loop to delete them, with what they were built for.
    std::vector<CacheEntry> evicted;
};

Cache& cache()
{
    static Cache instance;
    return instance;
}

// A local static exists from the first call on, so builders can be registered even while other
// static objects are still being initialised.
std::map<QString, PanelBuilder>& builders()
{
    static std::map<QString, PanelBuilder> instance;
    return instance;
}

// Called for a new entry and for each cache hit. Example: three panels added first get 0, 1 and 2;
// a hit on the first raises it to 3, and the one with 1 is then the next to be evicted.
void touch(CacheEntry& entry)
{
    entry.accessedAt = Timestamp::now();
    entry.accessSequence = cache().nextSequence++;
}

// A panel that no container shows is the cache's to delete; one on screen stays with its
// container, which deletes it when it lets go of it.
void dropPanel(const QPointer<BasePanel>& panel)
{
    // The null test matters because deleting one panel may have destroyed another held in the same
    // list.
    if (panel && !panel->parentWidget())
        delete panel.data();
}

// Deletes now the evicted panels that match and are not deleted yet; the document or the bus they
// were built for is going away, and their destructors still reach it.
void dropEvicted(const std::function<bool(const CacheEntry&)>& matches)
{
    // The panels are collected first and deleted after the erase. A destructor that calls back
    // into the factory would otherwise meet the vector half rearranged.
    std::vector<QPointer<BasePanel>> dropped;
    std::erase_if(cache().evicted, [&](const CacheEntry& entry) {
        // Entries whose panel is already gone are removed whatever the predicate would say;
        // dropPanel then skips them.
        if (entry.panel && !matches(entry))
            return false;
        dropped.push_back(entry.panel);
        return true;
    });
    // These panels still have a deleteLater pending. Deleting them now is allowed, since Qt
    // discards the events queued for an object when it is destroyed.
    for (const auto& panel : dropped)
        dropPanel(panel);
}

// The result points into the vector and is valid only until an entry is added or removed.
CacheEntry* findEntry(const QString& key, const DataEnvironment& environment, const MessageBus& bus)
{
    for (CacheEntry& entry : cache().entries) {
        // The key alone is not enough: objects in two open documents can have the same class and
        // id, and a panel is tied to the document and bus it was built with.
        if (entry.key == key && entry.dataEnvironment == &environment && entry.messageBus == &bus)
            return &entry;
    }
    return nullptr;
}

// Takes the entry with the oldest access out of the cache. If its panel is on screen, the panel
// lives on: the cache merely forgets it, and releasePanel later finds it uncached and deletes it.
void evictLeastRecentlyUsed()
{
    auto& entries = cache().entries;
    // Without entries there would be no element for the iterator below to refer to.
    if (entries.empty())
        return;
    auto oldest = entries.begin();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        // The sequence number alone decides, which is enough because no two touches get the same
        // one.
        if (it->accessSequence < oldest->accessSequence)
            oldest = it;
    }
    // Copied before the erase, which shifts the later entries and invalidates the iterator. The
    // copy is also what goes into the evicted list and the log.
    const CacheEntry evicted = *oldest;
    entries.erase(oldest);
    // Deleted once control is back in the event loop: the eviction runs while the window's bus
    // delivers a selection, and a hidden list panel may still have its turn to come.
    if (evicted.panel && !evicted.panel->parentWidget()) {
        // The evicted list remembers the panel until the event loop deletes it, so that
        // dropEvicted can still reach it if its document or bus goes away sooner.
        evicted.panel->deleteLater();
        // Clears out entries whose panels have been deleted since, which keeps the list from
        // growing with each eviction.
        std::erase_if(cache().evicted, [](const CacheEntry& entry) { return !entry.panel; });
        cache().evicted.push_back(evicted);
    }
    log(QStringLiteral("Evicted panel ") + evicted.key + QStringLiteral(" from cache"));
}

// Adds without looking for an equal key, so the caller must have made sure that there is none.
// createPanel does so through findEntry.
void addToCache(const QString& key, DataEnvironment& environment, MessageBus& bus, BasePanel* panel)
{
    // Room is made before the new entry goes in; done afterwards, the size would pass the capacity
    // for a moment.
    if (static_cast<int>(cache().entries.size()) >= PanelFactory::kCacheCapacity)
        evictLeastRecentlyUsed();
    // The empty time stamp and the 0 are placeholders that touch replaces on the next line. Left
    // at 0, the new entry would look like the oldest one.
    CacheEntry entry{key, &environment, &bus, panel, {}, 0};
    touch(entry);
    cache().entries.push_back(std::move(entry));
    log(QStringLiteral("Cached panel %1 (cache size: %2/%3)")
            .arg(key)
            .arg(cache().entries.size())
            .arg(PanelFactory::kCacheCapacity));
}

// ---- Checks ----

struct Request {
    // References to createPanel's arguments, valid for that one call. A builder's result must not
    // keep the Request; what a panel needs reaches it through the PanelBuildContext.
    const PanelDescriptor& descriptor;
    DataEnvironment& environment;
    const PanelEntity& entity;
    MessageBus& bus;
};

// A built panel, or the error panel that replaces it.
BasePanel* build(const QString& panelClass, PanelBuildContext context)
{
    const auto found = builders().find(panelClass);
    // The exception leaves createPanel before anything is cached, so the same request works once a
    // builder has been registered.
    if (found == builders().end() || !found->second)
        throw StateError(QStringLiteral("Panel ") + panelClass + QStringLiteral(" is not available yet."));
    return found->second(context);
}

// Fills in what every panel gets. The four remaining fields stay empty here, and the helpers below
// set the one their panel needs: object, objects, profileKind or listConfiguration.
PanelBuildContext contextFor(const Request& request)
{
    return PanelBuildContext{request.descriptor, request.environment, request.bus, {}, {}, {}, {}};
}

// The error panel goes back to createPanel like any other and is cached under the request's key.
// Asking again for the same entity returns this panel instead of repeating the check.
BasePanel* errorPanel(const Request& request, const QString& message, const QString& details)
{
    return new ErrorPanel(request.environment, message, details);
}

// For panels that need a certain interface of the object. A wrong selection is an ordinary case
// here, so it yields an error panel and no exception.
template <typename Interface>
BasePanel* withInterface(const Request& request, const QString& interfaceName, const QString& panelClass)
{
    // Null for a list as well as for no selection, so both take the error path; the details then
    // name the type "List" or "null".
    KTObject* object = request.entity.object();
    // Interface need not be a base of KTObject: dynamic_cast looks at the real object and also
    // finds an interface that only its class implements.
    if (object && dynamic_cast<Interface*>(object)) {
        PanelBuildContext context = contextFor(request);
        context.object = object;
        return build(panelClass, context);
    }
    log(QStringLiteral("Interface validation failed for ") + interfaceName);
    // The two-argument arg() fills both places of %1 and the one of %2 in a single pass.
    return errorPanel(request, QStringLiteral("The selected entity does not support this panel."),
        QStringLiteral("Required interface: %1\nEntity type: %2\n\nPlease ensure the entity implements the %1 "
                       "interface.")
            .arg(interfaceName, request.entity.typeName()));
}

// Like withInterface, but for a concrete class; objects of derived classes pass too. viewName is
// used for the log alone, kindName also for the text that the user reads.
template <typename Kind>
BasePanel* withKind(const Request& request, const QString& viewName, const QString& kindName,
    const QString& errorMessage, const QString& panelClass)
{
    KTObject* object = request.entity.object();
    if (!object || !dynamic_cast<Kind*>(object)) {
        log(viewName + QStringLiteral(" requires a ") + kindName + QStringLiteral(" entity"));
        return errorPanel(request, errorMessage,
            QStringLiteral("Expected: %1\nReceived: %2\n\nPlease select a %1 from the tree.")
                .arg(kindName, request.entity.typeName()));
    }
    // The first arg() call takes %1 and %2, which leaves %3 for the id.
    log(QStringLiteral("Creating %1 for %2 %3").arg(viewName, kindName).arg(object->id));
    PanelBuildContext context = contextFor(request);
    context.object = object;
    return build(panelClass, context);
}

// Here a wrong entity throws instead of giving an error panel, so the caller of createPanel has to
// be ready for a TypeError. Nothing is cached in that case.
BasePanel* withCourseLecture(const Request& request, const QString& panelClass)
{
    KTObject* object = request.entity.object();
    if (!object || !dynamic_cast<CourseLecture*>(object))
        throw TypeError(panelClass + QStringLiteral(" needs a CourseLecture, not ") + request.entity.typeName());
    PanelBuildContext context = contextFor(request);
    context.object = object;
    return build(panelClass, context);
}

// Makes no check: for a list or an empty selection the builder receives a null object and has to
// cope with it.
BasePanel* withObject(const Request& request, const QString& panelClass)
{
    PanelBuildContext context = contextFor(request);
    context.object = request.entity.object();
    return build(panelClass, context);
}

// asList turns a single object into a list of one and no selection into an empty list, so the
// builder deals with one form only.
BasePanel* withList(const Request& request, const QString& panelClass)
{
    PanelBuildContext context = contextFor(request);
    context.objects = request.entity.asList();
    return build(panelClass, context);
}

BasePanel* withSchedulables(const Request& request, const QString& panelClass)
{
    // A list passes without a look at its elements; only a single object is tested. With no
    // selection the cast of the null pointer gives null, so that case throws too.
    if (!request.entity.isList() && !dynamic_cast<PanelSchedulable*>(request.entity.object()))
        throw TypeError(
            panelClass + QStringLiteral(" needs PanelSchedulable objects, not ") + request.entity.typeName());
    return withList(request, panelClass);
}

// The panel does not get the entity, but the cache key still contains it, so each selected object
// has its own copy of such a panel.
BasePanel* withNothing(const Request& request, const QString& panelClass)
{
    return build(panelClass, contextFor(request));
}

// Two rows lead to this one panel class. The builder tells them apart by profileKind alone.
BasePanel* profileManagement(const Request& request, const QString& profileKind)
{
    PanelBuildContext context = contextFor(request);
    context.profileKind = profileKind;
    return build(QStringLiteral("ProfileManagementPanel"), context);
}

BasePanel* objectList(const Request& request)
{
    const QString& type = request.descriptor.type();
    log(QStringLiteral("Creating ObjectGeneratorListPanel, panelTypeName=") + type);
    // The brackets are part of the text searched for. Without them "Lecture" would also be found
    // inside a type such as "ObjectGeneratorList<CourseLecture>". Example:
    // "ObjectGeneratorList<Room>" contains "<Room>" and gets "roomConfig".
    static const std::vector<std::pair<QString, QString>> configurations = {
        {QStringLiteral("<Professor>"), QStringLiteral("professorConfig")},
        {QStringLiteral("<Room>"), QStringLiteral("roomConfig")},
        {QStringLiteral("<Course>"), QStringLiteral("courseConfig")},
        {QStringLiteral("<Meeting>"), QStringLiteral("meetingConfig")},
        {QStringLiteral("<StandBy>"), QStringLiteral("standByConfig")},
        {QStringLiteral("<StudentGroup>"), QStringLiteral("studentGroupConfig")},
        {QStringLiteral("<Lecture>"), QStringLiteral("courseLectureConfig")},
    };
    for (const auto& [kind, configuration] : configurations) {
        if (type.contains(kind)) {
            PanelBuildContext context = contextFor(request);
            context.listConfiguration = configuration;
            return build(QStringLiteral("ObjectGeneratorListPanel"), context);
        }
    }
    // Reached by a type that passed the row's "ObjectGeneratorList" test but names a kind that is
    // not in the table above.
    throw ArgumentError(QStringLiteral("ObjectGeneratorList type ") + type
        + QStringLiteral(" not yet implemented. Add configuration mapping in _instantiatePanel method."));
}

// ---- Wishes check ----

template <typename Kind>
bool isA(const KTObject& object)
{
    // Casts the address and not the reference, because a failed pointer cast gives null while a
    // failed reference cast throws.
    return dynamic_cast<const Kind*>(&object) != nullptr;
}

// The second way to pass the wishes check, by concrete class and not by the Wishable interface.
// The object is dereferenced, so it must not be null.
bool isKnownWishingKind(const KTObject* object)
{
    return isA<Professor>(*object) || isA<Room>(*object) || isA<CourseLecture>(*object) || isA<Meeting>(*object)
        || isA<GroupLecture>(*object);
}

// The operations the wishes panel reads, tried one by one on the object for the log.
WishesCheckFacts probeWishes(KTObject* object)
{
    // The object must not be null; wishesPanel makes sure of that. Only isWishable and
    // isKnownWishableType decide about the panel, while the other facts feed the log and the
    // diagnostic report.
    WishesCheckFacts facts;
    facts.runtimeType = object->className();
    facts.entityId = QString::number(object->id);
    facts.isWishable = dynamic_cast<Wishable*>(object) != nullptr;
    facts.isKnownWishableType = isKnownWishingKind(object);
    log(QStringLiteral("Entity runtime type: ") + facts.runtimeType);
    log(QStringLiteral("Entity ID: ") + facts.entityId);
    log(QStringLiteral("Entity is Wishable: ") + boolText(facts.isWishable));
    log(QStringLiteral("Entity is Professor: ") + boolText(dynamic_cast<Professor*>(object)));
    log(QStringLiteral("Entity is Room: ") + boolText(dynamic_cast<Room*>(object)));
    log(QStringLiteral("Entity is CourseLecture: ") + boolText(dynamic_cast<CourseLecture*>(object)));
    log(QStringLiteral("Entity is Meeting: ") + boolText(dynamic_cast<Meeting*>(object)));
    log(QStringLiteral("Entity is KTObject: true"));
    log(QStringLiteral("Entity is known Wishable type: ") + boolText(facts.isKnownWishableType));

    // Logs one operation. The value is shown only if the operation is present, so callers may pass
    // an empty one otherwise.
    const auto report = [](const QString& method, bool present, const QString& value) {
        log(QStringLiteral("Entity has %1() method: %2 (%3)")
                .arg(method, boolText(present), present ? value : QStringLiteral("not supported")));
    };
    // The flag says that the operation exists, not that it returned something: a null wisher still
    // counts as present and is logged as "null".
    if (auto* wishable = dynamic_cast<Wishable*>(object)) {
        facts.hasGetWisher = true;
        report(QStringLiteral("getWisher"), true,
            QStringLiteral("wisher=") + (wishable->getWisher() ? QStringLiteral("present") : QStringLiteral("null")));
    } else {
        report(QStringLiteral("getWisher"), false, {});
    }
    // Set without a test, since the id is a member of KTObject itself.
    facts.hasGetId = true;
    report(QStringLiteral("getId"), true, QStringLiteral("id=") + facts.entityId);
    auto* room = dynamic_cast<Room*>(object);
    // Both operations are looked for on rooms only, hence one cast for the two flags.
    facts.hasIsBorder = facts.hasIsBorderLunch = room != nullptr;
    report(QStringLiteral("isBorder"), room, room ? QStringLiteral("border=") + boolText(room->isBorder()) : QString());
    report(QStringLiteral("isBorderLunch"), room,
        room ? QStringLiteral("borderLunch=") + boolText(room->isBorderLunch()) : QString());
    // The optional keeps "has no such operation" apart from "has none": a room without stand-bys
    // holds 0 and logs "standBys count=0", while an object of another kind than the three tried
    // here stays empty and logs "not supported".
    std::optional<std::size_t> standBys;
    if (room)
        standBys = room->getStandBys().size();
    else if (auto* professor = dynamic_cast<Professor*>(object))
        standBys = professor->getStandBys().size();
    else if (auto* meeting = dynamic_cast<Meeting*>(object))
        standBys = meeting->getStandBys().size();
    facts.hasGetStandBys = standBys.has_value();
    report(QStringLiteral("getStandBys"), facts.hasGetStandBys,
        QStringLiteral("standBys count=") + QString::number(standBys.value_or(0)));
    // Goes to the log and decides nothing. As the border operations count for rooms only, any
    // other object gives false here even when it passes the check.
    const bool allPresent =
        facts.hasGetWisher && facts.hasGetId && facts.hasIsBorder && facts.hasIsBorderLunch && facts.hasGetStandBys;
    log(QStringLiteral("All Wishable methods present: ") + boolText(allPresent));
    return facts;
}

// validationPassed repeats the condition that wishesPanel tests. If one changes, the other has to
// follow, or the log will contradict the result.
QString factsLine(const WishesCheckFacts& facts)
{
    return QStringLiteral("supportsWishes: %1, isKnownWishableType: %2, validationPassed: %3")
        .arg(boolText(facts.isWishable), boolText(facts.isKnownWishableType),
            boolText(facts.isWishable || facts.isKnownWishableType));
}

// Checks the entity for the wishes panel and logs each step. No object, or an object that is
// neither Wishable nor of a known kind, gives an error panel; one of the two properties is enough
// to pass.
BasePanel* wishesPanel(const Request& request)
{
    log(QStringLiteral("WishesPanel validation for panelType=") + request.descriptor.type());
    Console::print(QStringLiteral("=== WishesPanel Validation Start ==="));
    KTObject* object = request.entity.object();
    if (!object) {
        log(QStringLiteral("WishesPanel validation FAILED - entity is null"));
        // Each way out prints the end mark before it returns, so every start mark in the log has
        // its partner.
        Console::print(QStringLiteral("=== WishesPanel Validation End ==="));
        return errorPanel(request, QStringLiteral("No entity selected for Wishes Panel."),
            QStringLiteral("Please select a Professor, Room, CourseLecture, or Meeting."));
    }
    const WishesCheckFacts facts = probeWishes(object);
    log(QStringLiteral("Validation result - ") + factsLine(facts));
    if (!facts.isWishable && !facts.isKnownWishableType) {
        log(QStringLiteral("WishesPanel validation FAILED - entity does not implement Wishable interface and is "
                           "not a known Wishable type"));
        log(QStringLiteral("Validation details: ") + factsLine(facts));
        Console::print(QStringLiteral("=== WishesPanel Validation End ==="));
        return errorPanel(request, QStringLiteral("Entity does not support wishes"), wishesDiagnosticReport(facts));
    }
    log(QStringLiteral("WishesPanel validation PASSED - creating WishesPanel"));
    // Passing with both properties logs nothing extra. The two branches report the mixed cases,
    // where only one of them held.
    if (!facts.isKnownWishableType)
        log(QStringLiteral("warning - Entity passed interface check but is not a known type: ") + facts.runtimeType);
    else if (!facts.isWishable)
        log(QStringLiteral("NOTE - Entity failed interface check but is a known Wishable type, proceeding with "
                           "fallback validation"));
    Console::print(QStringLiteral("=== WishesPanel Validation End ==="));
    // The check is already done, so the helper without one is used. withInterface<Wishable> would
    // turn away a known kind that fails the interface cast.
    return withObject(request, QStringLiteral("WishesPanel"));
}

// ---- Rows ----

struct Row {
    // The class whose builder the row calls.
    QString panelClass;
    // Gets the descriptor's type string, not the panel class.
    std::function<bool(const QString& type)> matches;
    // Returns the new panel or an error panel, or throws; it does not touch the cache, which is
    // createPanel's part.
    std::function<BasePanel*(const Request&)> build;
    // The objects the panel can show; empty: any.
    std::function<bool(const KTObject&)> serves = {};
};

// The text is converted once and kept inside the function object, so a lookup only searches.
std::function<bool(const QString&)> contains(const char16_t* text)
{
    return [needle = QString::fromUtf16(text)](const QString& type) { return type.contains(needle); };
}

// Rows whose panel takes the object unchecked, nothing, or a list, by panel class.
Row objectRow(const char16_t* name)
{
    // The one name is both the text looked for in the type and the class whose builder is called.
    // A row where the two differ has to be written out in the table.
    const QString cls = QString::fromUtf16(name);
    return {cls, contains(name), [cls](const Request& r) { return withObject(r, cls); }};
}
Row plainRow(const char16_t* name)
{
    const QString cls = QString::fromUtf16(name);
    return {cls, contains(name), [cls](const Request& r) { return withNothing(r, cls); }};
}
Row listRow(const char16_t* name)
{
    const QString cls = QString::fromUtf16(name);
    return {cls, contains(name), [cls](const Request& r) { return withList(r, cls); }};
}

// In this order; the first row whose text the type contains decides.
const std::vector<Row>& rows()
{
    // A type may contain more than the row's text, as "ObjectGeneratorList<Room>" does, so a new
    // row whose text is part of another row's text must stand after that one. The tab and view
    // rows show that the builder's class can differ from the text: "CourseLectureSubLecturesTab"
    // calls "CourseLectureSubLecturesPanel".
    static const std::vector<Row> table = {
        {QStringLiteral("ObjectGeneratorListPanel"), contains(u"ObjectGeneratorList"), objectList},
        objectRow(u"SummarizableStatisticsPanel"),
        plainRow(u"SchoolStatisticsPanel"),
        listRow(u"SynchronisationPanel"),
        listRow(u"ItineraryPanel"),
        objectRow(u"CourseOptionalLecturesPanel"),
        objectRow(u"CourseOptionsPanel"),
        objectRow(u"ProfessorOptionsPanel"),
        objectRow(u"GroupLectureOptionsPanel"),
        objectRow(u"EasyOptionsPanel"),
        {QStringLiteral("ProfileManagementPanel"),
            [](const QString& type) {
                // The plain name is compared as a whole. A search for it would also hit
                // "LectureProfileManagementPanel", and lecture profiles would then open as
                // professor profiles, since this row comes before theirs.
                return type.contains(QStringLiteral("ProfessorProfileManagementPanel"))
                    || type == QStringLiteral("ProfileManagementPanel");
            },
            [](const Request& r) { return profileManagement(r, QStringLiteral("ProfessorProfile")); }},
        {QStringLiteral("ProfileManagementPanel"), contains(u"LectureProfileManagementPanel"),
            [](const Request& r) { return profileManagement(r, QStringLiteral("LectureProfile")); }},
        {QStringLiteral("LectureGeneralPanel"), contains(u"LectureGeneralPanel"),
            [](const Request& r) {
                log(QStringLiteral("Creating LectureGeneralPanel for entity: ") + r.entity.typeName());
                // A course sub-lecture has no teachers of its own; its tab says where they are chosen.
                if (dynamic_cast<CourseSubLecture*>(r.entity.object()))
                    return withObject(r, QStringLiteral("LectureGeneralPanel"));
                // Every other entity must be Professable, or the tab shows an error panel.
                return withInterface<Professable>(
                    r, QStringLiteral("Professable"), QStringLiteral("LectureGeneralPanel"));
            }},
        {QStringLiteral("CourseLectureConfigurationPanel"), contains(u"CourseLectureConfigurationPanel"),
            [](const Request& r) {
                log(QStringLiteral("Creating CourseLectureConfigurationPanel for entity: ") + r.entity.typeName());
                return withCourseLecture(r, QStringLiteral("CourseLectureConfigurationPanel"));
            }},
        {QStringLiteral("AllGroupsProfessorPanel"), contains(u"AllGroupsProfessorPanel"),
            [](const Request& r) { return withCourseLecture(r, QStringLiteral("AllGroupsProfessorPanel")); }},
        objectRow(u"GroupGeneralPanel"),
        objectRow(u"LectureGroupPanel"),
        objectRow(u"LectureRelationshipPanel"),
        plainRow(u"SessionRelationsPanel"),
        {QStringLiteral("ManySchedulablePanel"), contains(u"ManySchedulablePanel"),
            [](const Request& r) { return withSchedulables(r, QStringLiteral("ManySchedulablePanel")); }},
        plainRow(u"FreeFormPanel"),
        plainRow(u"SeminarsCyclesPanel"),
        plainRow(u"TimeCollectionPanel"),
        objectRow(u"MeetingPanel"),
        objectRow(u"RoomSessionSelector"),
        plainRow(u"StandByCandidateSelectPanel"),
        plainRow(u"StandByTimeSlotAssignPanel"),
        plainRow(u"StandByProfessorAssignPanel"),
        plainRow(u"StandByTimeTablePanel"),
        {QStringLiteral("WishesPanel"), contains(u"WishesPanel"), wishesPanel,
            [](const KTObject& object) { return isA<Wishable>(object) || isKnownWishingKind(&object); }},
        {QStringLiteral("FixSessionsPanel"), contains(u"FixSessionsPanel"),
            [](const Request& r) {
                // Asks for the same interface as the row's serves test, so canServe can rule out
                // in advance the objects that would get an error panel here. Change the two
                // together.
                return withInterface<PanelSchedulable>(
                    r, QStringLiteral("PanelSchedulable"), QStringLiteral("FixSessionsPanel"));
            },
            isA<PanelSchedulable>},
        {QStringLiteral("RoomSelector"), contains(u"RoomSelector"),
            [](const Request& r) {
                // As above, the interface here and the one in the serves test belong together.
                return withInterface<Roomable>(r, QStringLiteral("Roomable"), QStringLiteral("RoomSelector"));
            },
            isA<Roomable>},
        {QStringLiteral("GroupLectureTabbedPanel"), contains(u"GroupLectureTabbedView"),
            [](const Request& r) {
                // The descriptor says "View" but the builder is registered under the "Panel" name;
                // the row joins the two.
                return withKind<GroupLecture>(r, QStringLiteral("GroupLectureTabbedPanel"),
                    QStringLiteral("GroupLecture"), QStringLiteral("Invalid entity for GroupLecture view"),
                    QStringLiteral("GroupLectureTabbedPanel"));
            }},
        {QStringLiteral("GroupSubLectureTabbedView"), contains(u"GroupSubLectureTabbedView"),
            [](const Request& r) {
                return withKind<GroupSubLecture>(r, QStringLiteral("GroupSubLectureTabbedView"),
                    QStringLiteral("GroupSubLecture"), QStringLiteral("Invalid entity for GroupSubLecture view"),
                    QStringLiteral("GroupSubLectureTabbedView"));
            }},
        {QStringLiteral("CourseLectureSubLecturesPanel"), contains(u"CourseLectureSubLecturesTab"),
            [](const Request& r) {
                // The tab text of the descriptor again differs from the class of the builder. Only
                // a lecture made of several parts is accepted here, by its class
                // CourseMultiLecture.
                return withKind<CourseMultiLecture>(r, QStringLiteral("CourseLectureSubLecturesPanel"),
                    QStringLiteral("CourseMultiLecture"), QStringLiteral("Invalid entity for SubLectures tab"),
                    QStringLiteral("CourseLectureSubLecturesPanel"));
            }},
        {QStringLiteral("GroupLectureSubLecturesPanel"), contains(u"GroupLectureSubLecturesTab"),
            [](const Request& r) {
                return withKind<GroupMultiLecture>(r, QStringLiteral("GroupLectureSubLecturesPanel"),
                    QStringLiteral("GroupMultiLecture"), QStringLiteral("Invalid entity for SubLectures tab"),
                    QStringLiteral("GroupLectureSubLecturesPanel"));
            }},
        {QStringLiteral("GroupSubLecturePanel"), contains(u"GroupSubLecturePanel"),
            [](const Request& r) {
                return withKind<GroupSubLecture>(r, QStringLiteral("GroupSubLecturePanel"),
                    QStringLiteral("GroupSubLecture"), QStringLiteral("Invalid entity for GroupSubLecture panel"),
                    QStringLiteral("GroupSubLecturePanel"));
            }},
    };
    return table;
}

// Stops at the first matching row, even if its build gives an error panel or throws; later rows
// are not tried as a substitute.
BasePanel* instantiatePanel(const Request& request)
{
    const QString& type = request.descriptor.type();
    for (const Row& row : rows()) {
        if (row.matches(type))
            return row.build(request);
    }
    throw ArgumentError(QStringLiteral("Panel type ") + type
        + QStringLiteral(" not yet implemented in PanelFactory. Add panel instantiation logic in _instantiatePanel "
                         "method."));
}

// Needs an entity that is not none, because a single object is dereferenced. A list has no id of
// its own, so its text stands in for one.
QString entityIdText(const PanelEntity& entity)
{
    if (entity.isList())
        return entity.text();
    return QString::number(entity.object()->id);
}

// Also needs an entity that is not none. The order of a list counts: element hashes 2 and 3 give 2
// * 31 + 3 = 65, the reverse order 3 * 31 + 2 = 95. A null element adds 0, and overflow simply
// wraps, as size_t is unsigned.
size_t entityHash(const PanelEntity& entity)
{
    if (!entity.isList())
        return qHash(*entity.object());
    size_t hash = 0;
    for (const KTObject* object : entity.list())
        hash = hash * 31 + (object ? qHash(*object) : 0);
    return hash;
}

}  // namespace

// In table order and without repeats: ProfileManagementPanel has two rows but is listed once.
QStringList PanelFactory::panelClasses()
{
    QStringList classes;
    for (const Row& row : rows()) {
        if (!classes.contains(row.panelClass))
            classes << row.panelClass;
    }
    return classes;
}

// Tells without building anything whether a panel suits an object. It says no only if the matching
// row has a serves test and the object fails it; the rows for wishes, fixed sessions and rooms
// have one.
bool PanelFactory::canServe(const PanelDescriptor& descriptor, const KTObject* object)
{
    if (!object)
        return true;
    for (const Row& row : rows()) {
        if (row.matches(descriptor.type()))
            return !row.serves || row.serves(*object);
    }
    // An unknown type is not refused here. createPanel reports it with an exception.
    return true;
}

// Joins type, class name, id and hash with underscores: a Professor with id 3 gives
// "WishesPanel_Professor_3_" and then the hash. Title key and priority take no part, so
// descriptors that differ only in these share a panel.
QString PanelFactory::generateCacheKey(const PanelDescriptor& descriptor, const PanelEntity& entity)
{
    // Returns early because the id and hash helpers need an object or a list.
    if (entity.isNone())
        return descriptor.type();
    return QStringList{descriptor.type(), entity.typeName(), entityIdText(entity), QString::number(entityHash(entity))}
        .join(QLatin1Char('_'));
}

// The returned panel may be one that was handed out before. The caller puts it into a container
// and gives it back through releasePanel, which knows whether to keep or delete it.
BasePanel* PanelFactory::createPanel(const PanelDescriptor& descriptor, DataEnvironment& dataEnvironment,
    const PanelEntity& entity, MessageBus& messageBus)
{
    const QString key = generateCacheKey(descriptor, entity);
    if (CacheEntry* entry = findEntry(key, dataEnvironment, messageBus)) {
        // The entry can be there while its panel is gone. Only a live panel counts as a hit and is
        // marked as just used.
        if (entry->panel) {
            touch(*entry);
            log(QStringLiteral("Cache hit for ") + key);
            return entry->panel;
        }
        // Its container deleted it after it left the cache's care: build it again.
        std::erase_if(cache().entries, [entry](const CacheEntry& e) { return &e == entry; });
    }
    log(QStringLiteral("Creating new panel for ") + key);
    // Built before the cache is touched: if the row or the builder throws, no entry is left behind
    // and no other panel has been evicted for it.
    BasePanel* panel = instantiatePanel(Request{descriptor, dataEnvironment, entity, messageBus});
    addToCache(key, dataEnvironment, messageBus, panel);
    return panel;
}

// Hidden panels without a parent are deleted at once; those on screen are only forgotten and go
// when their container releases them.
void PanelFactory::clearCache()
{
    std::vector<CacheEntry> entries;
    // The swap empties the cache before the first deletion, so a destructor that asks the factory
    // something sees an empty cache and cannot disturb the loop.
    entries.swap(cache().entries);
    for (const CacheEntry& entry : entries)
        dropPanel(entry.panel);
    // Panels already evicted but still waiting for the event loop go as well. They are not part of
    // the number logged below.
    dropEvicted([](const CacheEntry&) { return true; });
    log(QStringLiteral("Cleared entire cache (%1 panels)").arg(entries.size()));
}

// To be called while the bus still exists, because the destructors of the panels dropped here may
// still reach it. Panels built for other buses stay cached.
void PanelFactory::forgetMessageBus(const MessageBus& messageBus)
{
    // Gathered first and deleted after the erase, for the same reason as in dropEvicted.
    std::vector<QPointer<BasePanel>> dropped;
    std::erase_if(cache().entries, [&](const CacheEntry& entry) {
        if (entry.messageBus != &messageBus)
            return false;
        dropped.push_back(entry.panel);
        return true;
    });
    for (const auto& panel : dropped)
        dropPanel(panel);
    dropEvicted([&messageBus](const CacheEntry& entry) { return entry.messageBus == &messageBus; });
}

// The counterpart of createPanel for a container that no longer shows a panel. A cached panel is
// put aside for reuse, any other is deleted; null is ignored.
void PanelFactory::releasePanel(BasePanel* panel)
{
    if (!panel)
        return;
    if (isCached(panel)) {
        panel->hide();
        // Without a parent the panel is not destroyed together with its old container. It also
        // marks the panel as the cache's own: dropPanel and the eviction delete only panels that
        // have none.
        panel->setParent(nullptr);
        return;
    }
    // Possibly called from one of the panel's own signals: delete once control has returned.
    panel->hide();
    panel->setParent(nullptr);
    // Reached by panels that were evicted or forgotten while on screen, so nothing else would
    // delete them.
    panel->deleteLater();
}

// Counts entries, including those whose panel has been deleted in the meantime; evicted panels are
// not included.
int PanelFactory::cacheSize()
{
    return static_cast<int>(cache().entries.size());
}

// Looks at the live entries only. A panel in the evicted list is not cached any more.
bool PanelFactory::isCached(const BasePanel* panel)
{
    for (const CacheEntry& entry : cache().entries) {
        if (entry.panel == panel)
            return true;
    }
    return false;
}

// A second registration replaces the first, and an empty function removes the class. Panels
// already in the cache stay as they were built.
void PanelFactory::registerBuilder(const QString& panelClass, PanelBuilder builder)
{
    if (builder)
        builders()[panelClass] = std::move(builder);
    else
        builders().erase(panelClass);
}

bool PanelFactory::hasBuilder(const QString& panelClass)
{
    return builders().contains(panelClass);
}

// Works from the collected facts alone and not from the object, so the text can be produced for
// any combination of them.
QString wishesDiagnosticReport(const WishesCheckFacts& facts)
{
    // The constructor with a count repeats one character, here 40 times, as the line under a
    // heading. The empty strings added below become blank lines.
    const QString rule(40, QChar(0x2501));
    const QString bullet = QStringLiteral("  • ");
    QStringList lines;
    lines << QStringLiteral("DIAGNOSTIC INFORMATION:") << rule << QString();
    lines << QStringLiteral("Entity Details:") << bullet + QStringLiteral("Runtime Type: ") + facts.runtimeType
          << bullet + QStringLiteral("Entity ID: ") + facts.entityId << QString();
    lines << QStringLiteral("Interface Validation:")
          << bullet + QStringLiteral("Implements Wishable: ") + boolText(facts.isWishable)
          << bullet + QStringLiteral("Is Known Wishable Type: ") + boolText(facts.isKnownWishableType) << QString();
    lines << QStringLiteral("Method Availability:")
          << bullet + QStringLiteral("getWisher(): ") + boolText(facts.hasGetWisher)
          << bullet + QStringLiteral("getId(): ") + boolText(facts.hasGetId)
          << bullet + QStringLiteral("isBorder(): ") + boolText(facts.hasIsBorder)
          << bullet + QStringLiteral("isBorderLunch(): ") + boolText(facts.hasIsBorderLunch)
          << bullet + QStringLiteral("getStandBys(): ") + boolText(facts.hasGetStandBys) << QString();
    lines << QStringLiteral("Expected Types:") << bullet + QStringLiteral("Professor")
          << bullet + QStringLiteral("Room") << bullet + QStringLiteral("CourseLecture")
          << bullet + QStringLiteral("Meeting") << QString();
    lines << QStringLiteral("RESOLUTION SUGGESTIONS:") << rule << QString();
    lines << QStringLiteral("1. Verify Entity Type:")
          << QStringLiteral("   The selected entity (") + facts.runtimeType + QStringLiteral(") does not")
          << QStringLiteral("   support time preferences. Please select one of the")
          << QStringLiteral("   supported entity types listed above.") << QString();
    lines << QStringLiteral("2. Check Tree Selection:")
          << QStringLiteral("   Ensure you are clicking on a Professor, Room,")
          << QStringLiteral("   CourseLecture, or Meeting node in the tree view.") << QString();
    lines << QStringLiteral("3. Reload Document:")
          << QStringLiteral("   Try closing and reopening the document to ensure")
          << QStringLiteral("   all entity relationships are properly restored.") << QString();
    lines << QStringLiteral("4. Check Console Logs:")
          << QStringLiteral("   Review the debug console for detailed validation")
          << QStringLiteral("   logs that may provide additional context.");
    // The separator goes between the lines only, so the report has no line break at its end.
    return lines.join(QLatin1Char('\n'));
}

}  // namespace kt
