/*
 * Checks how KTObject behaves from outside: which setters notify and move the last-modified time,
 * how events climb the parent chain, how JSON is read and written, and how names and ids compare.
 * Two small subclasses help, one with a parent link and an event log, the other with a className
 * that differs from its C++ type. Notifications are counted by a listener registered just around
 * the action, so preparing an object does not add to the count. The setter test runs on a manual
 * clock, and tests that look at log output start a console capture before the call that may log.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/kt_object.h"
#include "kt01/objects/stand_by.h"
#include "kt01/time/time_collection.h"
#include "kt01/utils/clock.h"
#include "support/console_capture.h"

using kt::Json;
using kt::KTObject;
using kt::KTObjectEvent;
using kt::KTObjectEventType;

namespace {

// A model object with a configurable parent that records every event passing through it.
class ChainNode : public KTObject {
public:
    explicit ChainNode(QString name, KTObject* parent = nullptr)
        : KTObject(std::move(name))
        , m_parent(parent)
    {
    }
    // The log line for an unknown event word ends in "for ChainNode", so that test depends on this
    // exact text.
    QString className() const override { return QStringLiteral("ChainNode"); }
    KTObject* getParentKTObject() const override { return m_parent; }
    void processKTObjectEvent(const KTObjectEvent& event) override
    {
        // Recorded before the base class takes over, so the event is already in the log when
        // listeners run and the parent gets it. Without the base call the climb would end at this
        // node.
        received.push_back(event);
        KTObject::processKTObjectEvent(event);
    }

    // Events in order of arrival; one climb adds one entry to each node it reaches.
    std::vector<KTObjectEvent> received;

private:
    // Not owned, and null ends the chain. Tests declare a parent before its children, so it
    // outlives them.
    KTObject* m_parent;
};

class Teacher : public KTObject {
public:
    using KTObject::KTObject;
    // A word other than the type name, so the toString test can tell that the text comes from this
    // override: "Professor: Ann (ID: 12)".
    QString className() const override { return QStringLiteral("Professor"); }
};

// Counts the listener calls that happen during the action only; notifications before or after it
// are not seen.
int countNotifications(KTObject& object, const std::function<void()>& action)
{
    int count = 0;
    const auto token = object.addListener([&count] { ++count; });
    action();
    // The listener refers to the local count, so it has to be gone before the function returns;
    // otherwise the next notification would write to a dead variable.
    object.removeListener(token);
    return count;
}

}  // namespace

// One row of the setter table: prepare brings a new object into its start state, action is the
// step being measured, and verify looks at the result. Rows do not affect each other, since each
// gets its own object named "Maths".
struct SetterCase {
    const char* label;
    std::function<void(KTObject&)> prepare;  // runs before counting
    std::function<void(KTObject&)> action;
    // An exact number, so 0 states that the setter stays silent when the value is already there.
    int notifications;
    // Independent of the notification count: setName with a new name notifies but leaves the time
    // alone, while setLoading does both.
    bool touchesLastModified;
    std::function<void(const KTObject&)> verify;
};

TEST(KTObject, SettersNotifyAndTouchLastModifiedAsTheirRulesSay)
{
    kt::TimeCollection week(QStringLiteral("Week"));
    week.id = 3;
    // Shares id 3 with week but is another object. The "equal id" row needs both: setting this one
    // while week is held counts as no change, and the pointer to week stays.
    kt::TimeCollection sameIdOtherObject(QStringLiteral("Copy"));
    sameIdOtherObject.id = 3;
    const auto nothing = [](KTObject&) {};
    const auto noCheck = [](const KTObject&) {};

    // Two kinds of rule meet here. The setters for name, alias, time collection and deletion
    // notify only on a real change and leave the time alone. markModified and the setters in the
    // last three rows notify and move the time, and setImported does so even for false on an
    // object that is not imported.
    const SetterCase cases[] = {
        {"markModified", nothing, [](KTObject& o) { o.markModified(); }, 1, true, noCheck},
        {"setName same after trim", nothing, [](KTObject& o) { o.setName(QStringLiteral("  Maths \t")); }, 0, false,
            [](const KTObject& o) { EXPECT_EQ(o.name(), "Maths"); }},
        {"setName different", nothing, [](KTObject& o) { o.setName(QStringLiteral(" Physics ")); }, 1, false,
            [](const KTObject& o) { EXPECT_EQ(o.name(), "Physics"); }},
        {"setAlias absent to absent", nothing, [](KTObject& o) { o.setAlias(std::nullopt); }, 0, false, noCheck},
        {"setAlias new", nothing, [](KTObject& o) { o.setAlias(QStringLiteral("M")); }, 1, false,
            [](const KTObject& o) { EXPECT_EQ(o.getAlias(), QStringLiteral("M")); }},
        {"setAlias same", [](KTObject& o) { o.setAlias(QStringLiteral("M")); },
            [](KTObject& o) { o.setAlias(QStringLiteral("M")); }, 0, false, noCheck},
        {"setAlias removed", [](KTObject& o) { o.setAlias(QStringLiteral("M")); },
            [](KTObject& o) { o.setAlias(std::nullopt); }, 1, false,
            [](const KTObject& o) { EXPECT_FALSE(o.getAlias().has_value()); }},
        {"setTimeCollection new", nothing, [&](KTObject& o) { o.setTimeCollection(&week); }, 1, false,
            [&](const KTObject& o) { EXPECT_EQ(o.getTimeCollection(), &week); }},
        {"setTimeCollection equal id", [&](KTObject& o) { o.setTimeCollection(&week); },
            [&](KTObject& o) { o.setTimeCollection(&sameIdOtherObject); }, 0, false,
            [&](const KTObject& o) { EXPECT_EQ(o.getTimeCollection(), &week); }},
        {"setTimeCollection cleared", [&](KTObject& o) { o.setTimeCollection(&week); },
            [](KTObject& o) { o.setTimeCollection(nullptr); }, 1, false,
            [](const KTObject& o) { EXPECT_EQ(o.getTimeCollection(), nullptr); }},
        {"setDeleted twice", nothing,
            [](KTObject& o) {
                o.setDeleted();
                // The flag is already set by now, so the two calls together give one notification,
                // not two.
                o.setDeleted();
            },
            1, false, [](const KTObject& o) { EXPECT_TRUE(o.isDeleted()); }},
        {"setLoading", nothing, [](KTObject& o) { o.setLoading(true); }, 1, true,
            [](const KTObject& o) { EXPECT_TRUE(o.isLoading()); }},
        {"setImported unchanged false", nothing, [](KTObject& o) { o.setImported(false); }, 1, true,
            [](const KTObject& o) { EXPECT_FALSE(o.isImported()); }},
        {"setAdditional", nothing, [](KTObject& o) { o.setAdditional(QStringLiteral("note")); }, 1, true,
            [](const KTObject& o) { EXPECT_EQ(o.additional(), "note"); }},
    };

    kt::ManualClock clock;
    // Until the end of the test the time moves only when the manual clock is advanced, which is
    // what makes an exact comparison of times possible.
    const kt::ScopedClock installed(clock);
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.label);
        KTObject object(QStringLiteral("Maths"));
        c.prepare(object);
        // Read after prepare, so that only the action can account for a difference.
        const kt::Timestamp before = object.lastModified();
        // Without this step a touched time could equal the old one. With it, an object last
        // modified at t must show exactly t + 2 ms if the setter touches the time, and still t if
        // it does not.
        clock.advance(std::chrono::milliseconds(2));
        EXPECT_EQ(countNotifications(object, [&] { c.action(object); }), c.notifications);
        EXPECT_EQ(object.lastModified(), c.touchesLastModified ? clock.now() : before);
        c.verify(object);
    }
}

TEST(KTObject, ConstructorsKeepTheNameUntrimmedAndStartWithDefaults)
{
    // Trimming belongs to setName alone: there "  Maths \t" becomes "Maths", while a constructor
    // keeps the spaces.
    const KTObject object(QStringLiteral("  Art "));
    const KTObject named = KTObject::withName(QStringLiteral(" Art"));
    EXPECT_EQ(object.name(), "  Art ");
    EXPECT_EQ(named.name(), " Art");
    EXPECT_EQ(object.id, 0);
    EXPECT_EQ(object.getSort(), 0);
    EXPECT_TRUE(object.isValid());
    EXPECT_FALSE(object.isDeleted() || object.isLoading() || object.isImported());
    EXPECT_FALSE(object.getAlias().has_value());
    EXPECT_EQ(object.getTimeCollection(), nullptr);
}

TEST(KTObject, EventWordsMapToTypesAndWalkTheParentChainInOrder)
{
    // Case does not matter, and there are two pairs of synonyms: update and change give one type,
    // delete and remove another.
    const struct {
        const char* word;
        KTObjectEventType type;
    } cases[] = {
        {"CREATE", KTObjectEventType::create},
        {"update", KTObjectEventType::change},
        {"Change", KTObjectEventType::change},
        {"DELETE", KTObjectEventType::del},
        {"remove", KTObjectEventType::del},
        {"Add", KTObjectEventType::add},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        // Built from the root down, since each node takes the address of its parent. A new chain
        // for each word keeps one event per log.
        ChainNode school(QStringLiteral("School"));
        ChainNode course(QStringLiteral("Course"), &school);
        ChainNode group(QStringLiteral("Group"), &course);
        ChainNode lecture(QStringLiteral("Lecture"), &group);
        // Shared by the four listeners, so it shows the order across nodes, which the separate
        // event logs cannot.
        QStringList notified;
        for (ChainNode* node : {&lecture, &group, &course, &school})
            node->addListener([&notified, node] { notified << node->name(); });

        kt::test::ConsoleCapture console;
        lecture.processKTObjectEventString(QString::fromLatin1(c.word));

        EXPECT_EQ(notified, QStringList({"Lecture", "Group", "Course", "School"}));
        for (ChainNode* node : {&lecture, &group, &course, &school}) {
            // Has to stop the test on failure, because the next lines read element 0.
            ASSERT_EQ(node->received.size(), 1u);
            EXPECT_EQ(node->received[0].type, c.type);
            // The source stays the lecture where the event began, even three levels up at the
            // school.
            EXPECT_EQ(node->received[0].source, &lecture);
        }
        // An unknown word is also treated as a change, so the type alone would not prove that
        // "update" was recognised; the missing warning does.
        EXPECT_TRUE(console.lines().isEmpty());
    }
}

TEST(KTObject, UnknownEventWordIsLoggedUnchangedAndTreatedAsChange)
{
    ChainNode course(QStringLiteral("Course"));
    ChainNode group(QStringLiteral("Group"), &course);
    kt::test::ConsoleCapture console;

    // The "%1" shows that the word is not taken for a placeholder: it must come out as typed and
    // not be replaced by the class name.
    group.processKTObjectEventString(QStringLiteral("Explode%1"));

    EXPECT_EQ(console.lines(),
        QStringList({"Warning: Unknown event type \"Explode%1\" for ChainNode. Treating as \"change\" event."}));
    // The warning does not stop the climb; the parent gets an ordinary change event.
    ASSERT_EQ(course.received.size(), 1u);
    EXPECT_EQ(course.received[0].type, KTObjectEventType::change);
    EXPECT_EQ(course.received[0].source, &group);
}

TEST(KTObject, EventOnAnObjectWithoutParentNotifiesOnlyItself)
{
    ChainNode course(QStringLiteral("Course"));
    ChainNode lecture(QStringLiteral("Lecture"));  // a course lecture has no parent
    int courseCalls = 0;
    course.addListener([&] { ++courseCalls; });

    EXPECT_EQ(countNotifications(lecture,
                  [&] {
                      // Here the caller names the source itself, whereas the variant that takes a
                      // word fills in the object it is called on.
                      lecture.processKTObjectEvent({KTObjectEventType::create, &lecture});
                  }),
        1);
    EXPECT_EQ(courseCalls, 0);
}

TEST(KTObject, ToJsonWritesTheCommonKeysInOrder)
{
    const KTObject fresh;
    // Compared as text so that the order of keys counts too. A missing alias is written as null
    // and not left out.
    EXPECT_EQ(fresh.toJson().dump(),
        R"({"id":0,"sort":0,"name":"","valid":true,"deleted":false,"alias":null,"importParameters":{}})");

    KTObject filled(QStringLiteral("Émile"));
    filled.id = 7;
    filled.setSort(3);
    filled.setValid(false);
    filled.setDeleted();
    filled.setAlias(QStringLiteral("E"));
    // "z" goes in before "a" and must come out first: import parameters keep the order of
    // insertion and are not sorted by key.
    filled.setImportParameter(QStringLiteral("z"), QStringLiteral("last"));
    filled.setImportParameter(QStringLiteral("a"), QStringLiteral("first"));
    EXPECT_EQ(QString::fromStdString(filled.toJson().dump()),
        QStringLiteral(R"({"id":7,"sort":3,"name":"Émile","valid":false,"deleted":true,"alias":"E",)"
                       R"("importParameters":{"z":"last","a":"first"}})"));
}

TEST(KTObject, PopulateFromJsonReadsDefaultsAndConvertsImportParametersToText)
{
    KTObject object(QStringLiteral("Old"));
    // Values other than the defaults, so that a key missing from the input has to reset its field:
    // id 9 becomes 0, alias "O" becomes null and the parameter "stale" goes. The additional text
    // is not among the JSON keys and stays.
    object.id = 9;
    object.setAlias(QStringLiteral("O"));
    object.setImportParameter(QStringLiteral("stale"), QStringLiteral("1"));
    object.setAdditional(QStringLiteral("kept"));

    const int notifications = countNotifications(object, [&] {
        object.populateFromJson(Json::parse(R"({"name":null,"importParameters":{"n":3,"s":"x","b":true,"f":2.5}})"));
    });

    // Loading is silent although several fields change, so code that needs listeners told has to
    // notify them itself.
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(object.toJson().dump(),
        R"({"id":0,"sort":0,"name":"","valid":true,"deleted":false,"alias":null,)"
        R"("importParameters":{"n":"3","s":"x","b":"true","f":"2.5"}})");
    EXPECT_EQ(object.additional(), "kept");

    // An array in place of the parameter map is not an error: it reads as an empty map and still
    // clears the four entries loaded before.
    object.populateFromJson(Json::parse(R"({"name":"  Spaced ","importParameters":["not","a","map"]})"));
    EXPECT_EQ(object.name(), "  Spaced ");
    EXPECT_TRUE(object.getImportParameters().isEmpty());
}

TEST(KTObject, PopulateFromJsonRejectsValuesOfTheWrongKind)
{
    // Nothing is converted, however close it looks: "3" is not read as 3, 3.5 is not cut to 3, and
    // 1 does not pass for true.
    const char* badInputs[] = {
        R"({"id":"3"})",
        R"({"id":3.5})",
        R"({"sort":"1"})",
        R"({"name":5})",
        R"({"valid":"yes"})",
        R"({"deleted":1})",
        R"({"alias":true})",
    };
    for (const char* input : badInputs) {
        SCOPED_TRACE(input);
        KTObject object;
        EXPECT_THROW(object.populateFromJson(Json::parse(input)), kt::TypeError);
    }

    // Each key is stored as soon as it is read, so a failed load leaves a mixed object. A caller
    // that needs all or nothing should load into a new object first.
    KTObject partly;
    EXPECT_THROW(partly.populateFromJson(Json::parse(R"({"id":4,"sort":2,"name":[]})")), kt::TypeError);
    EXPECT_EQ(partly.id, 4);  // keys read before the bad one keep their new values
    EXPECT_EQ(partly.getSort(), 2);
}

TEST(KTObject, JsonRoundTripAndImportParametersAreCopies)
{
    KTObject source(QStringLiteral("Chemistry"));
    source.id = 12;
    source.setAlias(QStringLiteral("CH"));
    source.setImportParameter(QStringLiteral("code"), QStringLiteral("C1"));

    KTObject copy;
    copy.populateFromJson(source.toJson());
    EXPECT_EQ(copy.toJson(), source.toJson());

    // The getter hands out a copy, so inserting here changes the local map alone; the object
    // itself is changed through setImportParameter.
    kt::StringMap parameters = copy.getImportParameters();
    parameters.insert(QStringLiteral("code"), QStringLiteral("changed"));
    EXPECT_EQ(copy.getImportParameters().value(QStringLiteral("code")), QStringLiteral("C1"));
}

TEST(KTObject, ReplaceCharsAndCapitalizeFoldsTheTableLettersOnly)
{
    // The result can be longer than the input: "Ærø" grows from 3 letters to 4 and "Straße" from 6
    // to 7.
    const struct {
        QString input;
        QString expected;
    } cases[] = {
        {"", ""},
        {"Ærø", "AERO"},
        {"Straße", "STRASSE"},
        {"éèêëÉÈÊË", "EEEEEEEE"},
        {"àâäáåÀÂÄÁÅ", "AAAAAAAAAA"},
        {"çÇîïíÎÏÍ", "CCIIIIII"},
        {"ôóöøÔÓÖØ", "OOOOOOOO"},
        {"ùûüúÙÛÜÚ", "UUUUUUUU"},
        {"ÿŸñÑæÆ", "YYNNAEAE"},
        {"ìòãõ", "ÌÒÃÕ"},  // not in the table: upper-cased only
        {"mixed Case 1", "MIXED CASE 1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KTObject::replaceCharsAndCapitalize(c.input), c.expected) << c.input.toStdString();
}

TEST(KTObject, SortByNameComparesNormalisedNames)
{
    // By plain character codes the order would be Zoe, adam, eric, Émile. Normalised, the names
    // are ADAM, EMILE, ERIC and ZOE, and M puts EMILE before ERIC.
    ChainNode zoe(QStringLiteral("Zoe")), emile(QStringLiteral("Émile")), eric(QStringLiteral("eric")),
        adam(QStringLiteral("adam"));
    std::vector<ChainNode*> nodes = {&zoe, &eric, &emile, &adam};
    KTObject::sortByName(nodes);
    EXPECT_EQ(nodes, (std::vector<ChainNode*>{&adam, &emile, &eric, &zoe}));
}

TEST(KTObject, EqualityAndHashFollowTheIdAcrossClasses)
{
    Teacher teacher(QStringLiteral("Ann"));
    kt::StandBy duty(QStringLiteral("Duty"));
    teacher.id = 5;
    duty.id = 5;
    // Class and name play no part in equality, so ids that are unique within one class only cannot
    // tell mixed objects apart.
    EXPECT_TRUE(teacher == duty);
    // Qt's hash containers need equal objects to have equal hashes.
    EXPECT_EQ(qHash(teacher), qHash(duty));
    EXPECT_TRUE(kt::sameObject(&teacher, &duty));

    duty.id = 6;
    EXPECT_FALSE(teacher == duty);
    EXPECT_FALSE(kt::sameObject(&teacher, &duty));
    EXPECT_FALSE(kt::sameObject(&teacher, nullptr));
    // Unlike a plain pointer comparison, two nulls do not count as the same object.
    EXPECT_FALSE(kt::sameObject(nullptr, nullptr));
}

TEST(KTObject, ToStringNamesClassNameAndId)
{
    Teacher teacher(QStringLiteral("Ann"));
    teacher.id = 12;
    EXPECT_EQ(teacher.toString(), "Professor: Ann (ID: 12)");

    // The "%1" in the name must survive: filling in the id afterwards may not replace it.
    KTObject tricky(QStringLiteral("50%1 off"));
    tricky.id = 7;
    EXPECT_EQ(tricky.toString(), "KTObject: 50%1 off (ID: 7)");
}

TEST(KTObject, ReleaseResourcesEmptiesImportParametersAndDropsListeners)
{
    KTObject object;
    object.setImportParameter(QStringLiteral("k"), QStringLiteral("v"));
    int calls = 0;
    object.addListener([&] { ++calls; });

    // Final for listeners: the present one is dropped and one added later is not called either. On
    // an object still in use the two markModified calls below would give 1 and then 2 calls, 3 in
    // all.
    object.releaseResources();
    object.markModified();
    object.addListener([&] { ++calls; });
    object.markModified();

    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(object.getImportParameters().isEmpty());
}
