/*
 * Runs the validation engine over a small school and checks which entities reach which checks, in
 * what order, and what becomes of their findings. Recording checks write a line to a shared log
 * for each entity they get, and the tests read the walk back from that log. Most tests register
 * checks in a registry of their own, and then validate, which wraps the school in a document. The
 * last test uses the global registry instead and checks the standard set of registrations.
 */
#include "kt01/validation/validation_engine.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

#include "../objects/school_fixture.h"
#include "kt01/environment/data_environment.h"
#include "kt01/validation/check_catalogue.h"
#include "kt01/validation/validation_registry.h"

namespace kt {
namespace {

// Records every entity it is given as "<check>:<class>:<name or id>"; can be made to fail.
class RecordingCheck : public ValidationCheck {
public:
    // The log is kept by reference, so it has to outlive the check. Several checks may write to
    // one log, which makes their order relative to each other visible.
    RecordingCheck(QString name, QStringList& log)
        : m_name(std::move(name))
        , m_log(log)
    {
    }
    QString name() const override { return m_name; }
    QString description() const override { return QStringLiteral("records"); }
    std::vector<TimetableProblem> check(KTObject& entity, CheckedDocument&) override
    {
        // Counted before the failure test, so failOnCall = 3 throws on the third call and the
        // default of -1 never matches. The failing call is counted but leaves no line in the log.
        ++calls;
        if (calls == failOnCall)
            throw std::runtime_error("broken rule");
        m_log.append(QStringLiteral("%1:%2:%3").arg(m_name, entity.className(), entity.name()));
        if (!reports)
            return {};
        return {TimetableProblem(m_name, QStringLiteral("found"), &entity, {.problemType = ProblemType::none})};
    }

    // Stores how many entities were checked before this walk began: 0 for the first walk, and the
    // total of the first walk for the second.
    void walkBegins(CheckedDocument&) override { callsBeforeWalk.push_back(calls); }
    void walkEnds(const CheckedDocument* document) override { walksEnded.push_back(document); }

    int calls = 0;
    int failOnCall = -1;
    bool reports = false;
    std::vector<int> callsBeforeWalk;
    std::vector<const CheckedDocument*> walksEnded;

private:
    QString m_name;
    QStringList& m_log;
};

// Provides a school with one course, one lecture, one group and two professors. Tests that need a
// different school must change it before the first call of document() or validate().
class ValidationEngineTest : public test::SchoolTest {
protected:
    ValidationEngineTest()
    {
        Course* course = addCourse(QStringLiteral("1st"));
        // An all-class week keeps no Lunch or Break session: Maths alone gives the sessions.
        addLecture(*course, QStringLiteral("Maths"), 4);
        addGroup(*course, QStringLiteral("1A"));
        addProfessor(QStringLiteral("Ana"));
        addProfessor(QStringLiteral("Ben"));
    }

    std::shared_ptr<RecordingCheck> recorder(const QString& name)
    {
        return std::make_shared<RecordingCheck>(name, log);
    }

    // One and the same object is registered for all eight kinds, so its call count is the sum over
    // the whole walk.
    void registerEverywhere(const std::shared_ptr<RecordingCheck>& check)
    {
        for (ValidationKind kind : {ValidationKind::school, ValidationKind::session, ValidationKind::professor,
                 ValidationKind::course, ValidationKind::courseLecture, ValidationKind::studentGroup,
                 ValidationKind::groupLecture, ValidationKind::groupMultiLecture})
            registry.registerCheck(kind, check);
    }

    // The document is made on first use and takes the school over, leaving the fixture's own
    // pointer null. Later calls return the same document, so two walks in one test see the same
    // address.
    DataEnvironment& document()
    {
        if (!m_document)
            m_document = std::make_unique<DataEnvironment>(QStringLiteral("/docs/test.ktt"), std::move(school));
        return *m_document;
    }

    // The default deadline is the largest time point, which in effect means no limit. Each call
    // makes a new engine and waits for the coroutine to finish, so tests can read the log straight
    // afterwards.
    ValidationEngine::Outcome validate(
        ValidationEngine::Clock::time_point deadline = ValidationEngine::Clock::time_point::max())
    {
        ValidationEngine engine(document(), lifetime, registry);
        return QCoro::waitFor(engine.validate(deadline));
    }

    // The classes the log names, in order, without repeats next to each other.
    QStringList visitedClasses() const
    {
        QStringList classes;
        for (const QString& line : log) {
            // The second field of a line is the class: "R:Professor:Ana" gives "Professor". Ana
            // and Ben in a row give one entry, but a class that returns after another is listed
            // again.
            const QString kind = line.section(QLatin1Char(':'), 1, 1);
            if (classes.isEmpty() || classes.last() != kind)
                classes.append(kind);
        }
        return classes;
    }

    // Declared before the registry and therefore destroyed after it, so the checks registered
    // there do not outlive the log they refer to.
    QStringList log;
    ValidationRegistry registry;
    std::shared_ptr<int> lifetime = std::make_shared<int>(0);
    std::unique_ptr<DataEnvironment> m_document;
};

TEST_F(ValidationEngineTest, WalksTheSchoolInItsFixedOrder)
{
    registerEverywhere(recorder(QStringLiteral("R")));
    const auto outcome = validate();
    EXPECT_FALSE(outcome.timedOut);
    const QStringList classes = visitedClasses();
    ASSERT_FALSE(classes.isEmpty());
    EXPECT_EQ(classes.first(), QStringLiteral("School"));
    // School, sessions, professors, course and its lectures, then groups with their lectures.
    const auto indexOf = [&](const QString& kind) { return classes.indexOf(kind); };
    // Presence is asserted first because indexOf gives -1 for a missing class, and -1 would pass
    // as "earlier" in the comparisons below.
    for (const char* kind :
        {"SimpleLectureSession", "Professor", "Course", "CourseSimpleLecture", "StudentGroup", "GroupSimpleLecture"})
        ASSERT_GE(indexOf(QString::fromLatin1(kind)), 0)
            << kind << " not visited: " << classes.join(u' ').toStdString();
    EXPECT_LT(indexOf(QStringLiteral("SimpleLectureSession")), indexOf(QStringLiteral("Professor")));
    EXPECT_LT(indexOf(QStringLiteral("Professor")), indexOf(QStringLiteral("Course")));
    EXPECT_LT(indexOf(QStringLiteral("Course")), indexOf(QStringLiteral("CourseSimpleLecture")));
    EXPECT_LT(indexOf(QStringLiteral("CourseSimpleLecture")), indexOf(QStringLiteral("StudentGroup")));
    EXPECT_LT(indexOf(QStringLiteral("StudentGroup")), indexOf(QStringLiteral("GroupSimpleLecture")));
    EXPECT_TRUE(log.contains(QStringLiteral("R:Professor:Ana")));
    // Within one kind the walk follows the order in which the entities were added: Ana, then Ben.
    EXPECT_LT(log.indexOf(QStringLiteral("R:Professor:Ana")), log.indexOf(QStringLiteral("R:Professor:Ben")));
}

// Stand-ins that report the class names of a group's multi-lecture and sub-lecture.
template <const char* Name>
class NamedGroupLecture : public GroupSimpleLecture {
public:
    using GroupSimpleLecture::GroupSimpleLecture;
    // Only the reported name differs; the object is still a GroupSimpleLecture. A test that passes
    // with it shows that the engine goes by className() and not by the C++ type.
    QString className() const override { return QString::fromLatin1(Name); }
};
// The names are arrays at namespace scope because a string literal cannot be passed directly as a
// template argument of pointer type.
constexpr char kMulti[] = "GroupMultiLecture";
constexpr char kSub[] = "GroupSubLecture";

TEST_F(ValidationEngineTest, OnlyExactGroupMultiLecturesGetTheMultiLectureChecks)
{
    // The school owns the group, and the pointer is used only before validate() moves the school
    // into the document.
    StudentGroup* group = school->studentGroups().front();
    group->addLecture(std::make_unique<NamedGroupLecture<kMulti>>(QStringLiteral("Options")));
    group->addLecture(std::make_unique<NamedGroupLecture<kSub>>(QStringLiteral("Option A")));
    registry.registerCheck(ValidationKind::groupLecture, recorder(QStringLiteral("Lecture")));
    registry.registerCheck(ValidationKind::groupMultiLecture, recorder(QStringLiteral("Multi")));
    validate();
    EXPECT_TRUE(log.contains(QStringLiteral("Lecture:GroupMultiLecture:Options")));
    EXPECT_TRUE(log.contains(QStringLiteral("Lecture:GroupSubLecture:Option A")));
    const int multi = log.indexOf(QStringLiteral("Multi:GroupMultiLecture:Options"));
    // The extra check must follow directly after the general one for the same lecture, with no
    // other entity logged between them. The sub-lecture gets the general check only.
    EXPECT_EQ(multi, log.indexOf(QStringLiteral("Lecture:GroupMultiLecture:Options")) + 1);
    EXPECT_FALSE(log.contains(QStringLiteral("Multi:GroupSubLecture:Option A")));
}

TEST_F(ValidationEngineTest, AnEmptySchoolRunsOnlyTheSchoolChecks)
{
    // Replaces the fixture's school before the document is made; afterwards the change would no
    // longer reach the walk.
    school = std::make_unique<School>(QStringLiteral("Empty"));
    registerEverywhere(recorder(QStringLiteral("R")));
    validate();
    EXPECT_EQ(visitedClasses(), QStringList{QStringLiteral("School")});
}

TEST_F(ValidationEngineTest, AFailingCheckIsRecordedAndTheWalkGoesOn)
{
    auto failing = recorder(QStringLiteral("Failing"));
    failing->failOnCall = 3;
    auto after = recorder(QStringLiteral("After"));
    after->reports = true;
    registry.registerCheck(ValidationKind::session, failing);
    registry.registerCheck(ValidationKind::session, after);
    registry.registerCheck(ValidationKind::professor, after);
    // Counted before validate(), because the school pointer is null afterwards.
    const int sessions = static_cast<int>(school->sessions().size());
    // The failing check throws on its third call, so with fewer than three sessions it would never
    // fail and the test would show nothing.
    ASSERT_GE(sessions, 3);
    const auto outcome = validate();
    int errors = 0;
    int found = 0;
    for (const TimetableProblem& problem : outcome.problems) {
        if (problem.title() == QStringLiteral("Validation Error")) {
            ++errors;
            EXPECT_EQ(problem.severity(), ProblemSeverity::error);
            EXPECT_TRUE(problem.description().contains(QStringLiteral("Failing: broken rule")));
        } else {
            ++found;
        }
    }
    // The failure costs one finding of its own and nothing else. The later check reports every
    // session and both professors, so four sessions, for example, would give 4 + 2 = 6 findings.
    EXPECT_EQ(errors, 1);
    // Every session and both professors still reach the later check.
    EXPECT_EQ(found, sessions + 2);
    EXPECT_TRUE(console.contains(QStringLiteral("Validation error: Failing: broken rule")));
}

TEST_F(ValidationEngineTest, APassedDeadlineStopsTheWalkWithPartialResults)
{
    auto reporting = recorder(QStringLiteral("R"));
    reporting->reports = true;
    registerEverywhere(reporting);
    // The deadline is the current time, so it has passed when the walk first looks at it. The
    // check would report each entity it got, so an empty list shows that none was checked.
    const auto outcome = validate(ValidationEngine::Clock::now());
    EXPECT_TRUE(outcome.timedOut);
    EXPECT_TRUE(outcome.problems.empty());
}

// A check registered for every kind hears of each walk once, before its first entity and after
// its last, also when the deadline cut the walk short.
TEST_F(ValidationEngineTest, EveryCheckHearsWhereEachWalkBeginsAndEnds)
{
    const auto check = recorder(QStringLiteral("R"));
    registerEverywhere(check);
    validate();
    // Saved before the second walk, because the check goes on counting across walks.
    const int callsOfAWalk = check->calls;
    EXPECT_GT(callsOfAWalk, 1);
    validate(ValidationEngine::Clock::now());
    // Two entries for two walks, although the check is registered under eight kinds: it must be
    // told once per walk, not once per registration.
    EXPECT_EQ(check->callsBeforeWalk, (std::vector<int>{0, callsOfAWalk}));
    EXPECT_EQ(check->walksEnded, (std::vector<const CheckedDocument*>{&document(), &document()}));
}

TEST_F(ValidationEngineTest, AValidateFromInsideACheckReturnsEmpty)
{
    // Calls validate() on the engine that is just running it. A nested walk would reach this check
    // again and go on without end, so the inner call has to return at once with no findings.
    struct ReentrantCheck : ValidationCheck {
        ValidationEngine* engine = nullptr;
        // Optional, so that a count of 0 can be told from the check never having run.
        std::optional<std::size_t> innerCount;
        QString name() const override { return QStringLiteral("Reentrant"); }
        QString description() const override { return {}; }
        std::vector<TimetableProblem> check(KTObject&, CheckedDocument&) override
        {
            innerCount = QCoro::waitFor(engine->validate()).problems.size();
            return {TimetableProblem(QStringLiteral("outer"), {})};
        }
    };
    auto check = std::make_shared<ReentrantCheck>();
    registry.registerCheck(ValidationKind::school, check);
    ValidationEngine engine(document(), lifetime, registry);
    // Set only now because the engine is built after the check has been registered. It must be in
    // place before validate() starts.
    check->engine = &engine;
    const auto outcome = QCoro::waitFor(engine.validate());
    EXPECT_EQ(check->innerCount, 0u);
    // The inner call must not disturb the outer walk, whose single finding is still delivered.
    EXPECT_EQ(outcome.problems.size(), 1u);
}

TEST(ValidationSetupTest, ConfigureTwiceKeepsEachKindsRegistrationsInOrder)
{
    // Works on the global registry, which lives as long as the process. Configuring again must
    // leave the same lists, not append every check a second time.
    ValidationSetup::configure();
    ValidationSetup::configure();
    // Lists the checks of a kind in registration order, which the comparisons below treat as part
    // of the result.
    const auto names = [](ValidationKind kind) {
        QStringList list;
        for (const auto& check : ValidationRegistry::instance().getChecks(kind))
            list.append(check->name());
        return list;
    };
    EXPECT_EQ(names(ValidationKind::school),
        (QStringList{QStringLiteral("SchoolStructureCheck"), QStringLiteral("DiverMatrixViolationCheck"),
            QStringLiteral("DiverConfigurationCheck"), QStringLiteral("AlwaysSameDayRelationCheck"),
            QStringLiteral("SchoolRoomCapacityCheck"), QStringLiteral("UnplacedSessionsCheck"),
            QStringLiteral("InsufficientProfessorsCheck"), QStringLiteral("InsufficientRoomsCheck"),
            QStringLiteral("DuplicateTutorCheck")}));
    EXPECT_EQ(names(ValidationKind::session).size(), 12);
    EXPECT_EQ(names(ValidationKind::session).first(), QStringLiteral("CollisionsCheck"));
    EXPECT_EQ(names(ValidationKind::session).last(), QStringLiteral("ForbiddenSlotCheck"));
    EXPECT_EQ(names(ValidationKind::professor),
        (QStringList{QStringLiteral("ProfessorProfileCheck"), QStringLiteral("TooManySessionsCheck")}));
    EXPECT_EQ(names(ValidationKind::studentGroup),
        (QStringList{QStringLiteral("GroupTimeCapacityCheck"), QStringLiteral("TooManySessionsCheck"),
            QStringLiteral("TooFewSessionsCheck")}));
    EXPECT_EQ(names(ValidationKind::groupLecture).size(), 5);
    EXPECT_EQ(names(ValidationKind::groupMultiLecture).size(), 3);
    EXPECT_EQ(names(ValidationKind::courseLecture).size(), 6);
    EXPECT_EQ(names(ValidationKind::course),
        (QStringList{QStringLiteral("CourseStructureCheck"), QStringLiteral("NoLecturesCheck")}));
    // The registrations add up to 9 + 12 + 2 + 3 + 5 + 3 + 6 + 2 = 42, more than the 40 catalogue
    // entries, since a check such as TooManySessionsCheck serves more than one kind.
    EXPECT_EQ(checkCatalogue().size(), 40u);
    EXPECT_EQ(createCheck(QStringLiteral("WeekCheck"))->description(),
        QStringLiteral("Validates multi-session even/odd week groups match"));
}

}  // namespace
}  // namespace kt
