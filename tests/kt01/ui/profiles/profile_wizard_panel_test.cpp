// The profile wizard on the shipped definition: the profile it creates or shows, how switches,
// typed texts and picked times reach the profile, what it refuses, and what it reports to the
// document.
#include "kt01/ui/profiles/profile_wizard_panel.h"

#include <functional>
#include <limits>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>
#include <QTimeEdit>
#include <QToolButton>
#include <gtest/gtest.h>

#include "kt01/objects/profiles/lecture_profile.h"
#include "kt01/objects/profiles/professor_profile.h"
#include "kt01/objects/school.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/time/time_collection.h"
#include "kt01/ui/support/app_language.h"
#include "kt01/ui/support/dialog_driver.h"
#include "kt01/ui/support/fixture_school.h"
#include "kt01/ui/support/layout_checks.h"
#include "kt01/ui/support/screenshot.h"
#include "support/console_capture.h"

namespace kt::test {
namespace {

constexpr int kFreeTime = 20;
constexpr int kAvailability = 21;
constexpr int kSessions = 22;
constexpr int kStay = 23;

class ProfileWizardPanelTest : public ::testing::Test {
protected:
    ProfileWizardPanelTest() { fixture = buildFixtureSchool(); }

    ProfileWizardPanel& wizard(const QString& kind, Profile* profile = nullptr)
    {
        panel = std::make_unique<ProfileWizardPanel>(*fixture.document, kind, profile);
        panel->resize(800, 900);
        panel->show();
        QCoreApplication::processEvents();
        return *panel;
    }

    ProfessorProfile& addProfessorProfile(const QString& name)
    {
        return *fixture.school->addProfessorProfile(std::make_unique<ProfessorProfile>(name));
    }

    // The position of the input of that target or field in its content step.
    std::pair<int, int> inputOf(const QString& key) const
    {
        for (const WizardStep& step : panel->steps()) {
            for (int index = 0; index < static_cast<int>(step.inputs.size()); ++index) {
                const WizardInput& input = step.inputs[index];
                if (input.target == key || input.field == key)
                    return {step.id, index};
            }
        }
        ADD_FAILURE() << "no input " << key.toStdString();
        return {-1, -1};
    }

    // The title above the form.
    QString title() const
    {
        const auto* label = panel->findChild<QLabel*>(QStringLiteral("wizardTitle"));
        return label ? label->text() : QString();
    }

    // The texts of the checkable widgets and labels the form shows.
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const QCheckBox* box : panel->findChildren<QCheckBox*>()) {
            if (box->isVisibleTo(panel.get()))
                texts << box->text();
        }
        for (const QLabel* label : panel->findChildren<QLabel*>()) {
            if (label->isVisibleTo(panel.get()))
                texts << label->text();
        }
        return texts;
    }

    void type(const QString& key, const QString& text)
    {
        const auto [step, index] = inputOf(key);
        panel->setInputText(step, index, text);
    }

    // Types into a number field over its text and ends the edit with Return, as a person does.
    void typeAndFinish(const QString& key, const QString& text)
    {
        auto* field = qobject_cast<QLineEdit*>(panel->inputWidget(key));
        ASSERT_NE(field, nullptr) << key.toStdString();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // The number a teacher profile holds for a field's target item or its key.
    static int storedNumber(const ProfessorProfile& profile, const QString& key)
    {
        if (key == QStringLiteral("maxSessions"))
            return profile.maxSessions;
        for (const ProfileItem* item : profile.items()) {
            if (item->className() == key)
                return std::get<int>(item->getValue());
        }
        ADD_FAILURE() << "no item " << key.toStdString();
        return -1;
    }

    // The longest day of the fixture's week, in slots, and the week's slots.
    std::pair<int, int> weekSize() const
    {
        const TimeCollection& week = *fixture.school->getTimeCollection();
        int longestDay = 0;
        int weekSlots = 0;
        for (int day = 0; day < week.getDays(); ++day) {
            longestDay = std::max(longestDay, week.getNumSlots(day));
            weekSlots += week.getNumSlots(day);
        }
        return {longestDay, weekSlots};
    }

    ConsoleCapture console;
    FixtureSchool fixture;
    std::unique_ptr<ProfileWizardPanel> panel;
};

TEST_F(ProfileWizardPanelTest, ANewProfileTakesTheFirstFreeDefaultName)
{
    addProfessorProfile(QStringLiteral("New Professor Profile"));
    addProfessorProfile(QStringLiteral(" new professor profile 2 "));
    int reported = 0;
    auto listening = fixture.document->changeStream().listen(
        [&](const DataChange& change) { reported += change.entityType() == QStringLiteral("profile") ? 1 : 0; });
    ProfileWizardPanel& shown = wizard(QStringLiteral("ProfessorProfile"));
    ASSERT_NE(shown.profile(), nullptr);
    EXPECT_EQ(shown.profile()->name(), QStringLiteral("New Professor Profile 3"));
    EXPECT_EQ(shown.nameField()->text(), QStringLiteral("New Professor Profile 3"));
    EXPECT_EQ(title(), QStringLiteral("New Professor Profile"));
    shown.setSectionOn(kFreeTime, true);
    EXPECT_EQ(fixture.school->professorProfiles().back(), shown.profile());
    QCoreApplication::processEvents();
    EXPECT_EQ(reported, 1);

    wizard(QStringLiteral("LectureProfile")).setSectionOn(0, true);
    EXPECT_EQ(panel->profile()->name(), QStringLiteral("New Lecture Profile"));
    EXPECT_EQ(fixture.school->lectureProfiles().back(), panel->profile());
}

TEST_F(ProfileWizardPanelTest, UniqueNamesIgnoreCaseAndSurroundingSpaces)
{
    const QString kind = QStringLiteral("LectureProfile");
    // Each wizard keeps its profile by switching a section on.
    const auto keptName = [this, &kind] {
        wizard(kind).setSectionOn(0, true);
        return panel->profile()->name();
    };
    EXPECT_EQ(keptName(), QStringLiteral("New Lecture Profile"));
    EXPECT_EQ(keptName(), QStringLiteral("New Lecture Profile 2"));
    fixture.school->addLectureProfile(std::make_unique<LectureProfile>(QStringLiteral(" new lecture profile 3 ")));
    EXPECT_EQ(keptName(), QStringLiteral("New Lecture Profile 4"));
}

// Looking at a form is not an edit: neither a new profile nor an existing one changes the
// document (no profile added, no change reported, which is what marks it changed) until something
// is set in it, and then the new profile joins the school.
TEST_F(ProfileWizardPanelTest, OpeningTheFormChangesNothingUntilSomethingIsSet)
{
    ProfessorProfile& existing = addProfessorProfile(QStringLiteral("Existing"));
    existing.setMaxGaps(1);
    int reported = 0;
    auto listening = fixture.document->changeStream().listen([&](const DataChange&) { ++reported; });
    const auto profileCount = [this] {
        return fixture.school->professorProfiles().size() + fixture.school->lectureProfiles().size();
    };
    const std::size_t before = profileCount();
    struct Opened {
        QString kind;
        Profile* profile;
    };
    for (const Opened& opened :
        {Opened{QStringLiteral("ProfessorProfile"), nullptr}, Opened{QStringLiteral("LectureProfile"), nullptr},
            Opened{QStringLiteral("ProfessorProfile"), &existing}}) {
        SCOPED_TRACE(opened.kind.toStdString() + (opened.profile ? " existing" : " new"));
        wizard(opened.kind, opened.profile);
        QCoreApplication::processEvents();
        EXPECT_EQ(profileCount(), before);
        EXPECT_EQ(reported, 0);
    }
    EXPECT_EQ(existing.maxGaps(), 1);

    struct Setting {
        const char* what;
        std::function<void(ProfileWizardPanel&)> set;
    };
    const std::vector<Setting> settings = {
        {"a typed name", [](ProfileWizardPanel& shown) { QTest::keyClicks(shown.nameField(), QStringLiteral("s")); }},
        {"a section switched on", [](ProfileWizardPanel& shown) { shown.setSectionOn(kStay, true); }},
    };
    for (const Setting& setting : settings) {
        SCOPED_TRACE(setting.what);
        const std::size_t count = fixture.school->professorProfiles().size();
        ProfileWizardPanel& shown = wizard(QStringLiteral("ProfessorProfile"));
        setting.set(shown);
        EXPECT_EQ(fixture.school->professorProfiles().size(), count + 1);
        EXPECT_EQ(fixture.school->professorProfiles().back(), shown.profile());
    }
    QCoreApplication::processEvents();  // changes reach their listeners from the event loop
    EXPECT_GE(reported, 2);
}

TEST_F(ProfileWizardPanelTest, AnEmptyNameBecomesUnnamedAndATakenNameIsAccepted)
{
    ProfileWizardPanel& shown = wizard(QStringLiteral("ProfessorProfile"));
    shown.nameField()->setText(QString());
    EXPECT_EQ(shown.profile()->name(), QStringLiteral("Unnamed Profile"));
    shown.nameField()->setText(QStringLiteral("Compact"));
    EXPECT_EQ(shown.profile()->name(), QStringLiteral("Compact"));
}

TEST_F(ProfileWizardPanelTest, ASectionSwitchedOnAppliesItsTextsAndOffUnsetsThem)
{
    ProfileWizardPanel& shown = wizard(QStringLiteral("ProfessorProfile"));
    auto& profile = static_cast<ProfessorProfile&>(*shown.profile());
    shown.setSectionOn(kSessions, true);
    EXPECT_EQ(profile.maxDailySessions(), 6);  // the definition's defaults until edited
    EXPECT_EQ(profile.maxSessions, 25);
    EXPECT_TRUE(profile.maxSessionsDayItem().isEnabled());
    type(QStringLiteral("maxSessions"), QStringLiteral("20"));
    type(QStringLiteral("MaxSessionsDayItem"), QStringLiteral("5"));
    EXPECT_EQ(profile.maxSessions, 20);
    EXPECT_EQ(profile.maxDailySessions(), 5);

    shown.setSectionOn(kSessions, false);
    EXPECT_EQ(profile.maxDailySessions(), -1);
    EXPECT_EQ(profile.maxContinuousSessions(), -1);
    EXPECT_EQ(profile.maxSessions, -1);
    EXPECT_FALSE(profile.maxSessionsDayItem().isEnabled());
    // Typed texts stay in the inputs and come back with the switch.
    shown.setSectionOn(kSessions, true);
    EXPECT_EQ(profile.maxSessions, 20);
    EXPECT_EQ(profile.maxDailySessions(), 5);
}

// A number field takes only a whole number the school's week can mean; anything else is said
// under the field, and the profile keeps the value it had before the edit.
TEST_F(ProfileWizardPanelTest, ANumberFieldRefusesWhatTheWeekCannotMeanWithAMessageUnderIt)
{
    const TimeCollection& week = *fixture.school->getTimeCollection();
    int longestDay = 0;
    int weekSlots = 0;
    for (int day = 0; day < week.getDays(); ++day) {
        longestDay = std::max(longestDay, week.getNumSlots(day));
        weekSlots += week.getNumSlots(day);
    }
    ASSERT_LT(longestDay, 40);
    ProfileWizardPanel& shown = wizard(QStringLiteral("ProfessorProfile"));
    auto& profile = static_cast<ProfessorProfile&>(*shown.profile());
    shown.setSectionOn(kSessions, true);
    shown.setSectionOn(kAvailability, true);
    const auto typeInto = [&shown](const QString& key, const QString& text) {
        auto* field = qobject_cast<QLineEdit*>(shown.inputWidget(key));
        ASSERT_NE(field, nullptr) << key.toStdString();
        field->selectAll();
        QTest::keyClicks(field, text);
    };
    const QString perDay = QStringLiteral("Enter a number from 1 to %1").arg(longestDay);
    struct Case {
        QString key;
        QString typed;
        QString problem;
    };
    const std::vector<Case> refused = {
        {QStringLiteral("MaxSessionsDayItem"), QStringLiteral("25abc"), QStringLiteral("Enter a whole number")},
        {QStringLiteral("MaxSessionsDayItem"), QStringLiteral("62"), perDay},
        {QStringLiteral("MaxContinuousSessionsItem"), QStringLiteral("40"), perDay},
        {QStringLiteral("MaxContinuousSessionsItem"), QStringLiteral("0"), perDay},
        {QStringLiteral("maxSessions"), QString::number(weekSlots + 1),
            QStringLiteral("Enter a number from 1 to %1").arg(weekSlots)},
        {QStringLiteral("MaxGapsItem"), QStringLiteral("-2"),
            QStringLiteral("Enter a number from 0 to %1").arg(longestDay)},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.key.toStdString() + " " + c.typed.toStdString());
        typeInto(c.key, c.typed);
        EXPECT_EQ(shown.inputProblem(c.key), c.problem);
    }
    EXPECT_NE(profile.maxDailySessions(), 25);
    EXPECT_NE(profile.maxDailySessions(), 62);
    EXPECT_LE(profile.maxDailySessions(), longestDay);
    EXPECT_LE(profile.maxContinuousSessions(), longestDay);
    EXPECT_GE(profile.maxContinuousSessions(), 1);
    EXPECT_LE(profile.maxSessions, weekSlots);
    EXPECT_TRUE(test::saveScreenshot(shown, QStringLiteral("profile_wizard_number_refused"), shown.size()));

    typeInto(QStringLiteral("MaxSessionsDayItem"), QString::number(longestDay));
    EXPECT_EQ(shown.inputProblem(QStringLiteral("MaxSessionsDayItem")), QString());
    EXPECT_EQ(profile.maxDailySessions(), longestDay);
    typeInto(QStringLiteral("MaxGapsItem"), QStringLiteral("3a"));
    EXPECT_EQ(shown.inputProblem(QStringLiteral("MaxGapsItem")), QStringLiteral("Enter a whole number"));
    // Not the 3 the field held on the way: the 2 the profile had before this edit began.
    EXPECT_EQ(profile.maxGaps(), 2);
    QTest::keyClick(qobject_cast<QLineEdit*>(shown.inputWidget(QStringLiteral("MaxGapsItem"))), Qt::Key_Backspace);
    EXPECT_EQ(shown.inputProblem(QStringLiteral("MaxGapsItem")), QString());
    EXPECT_EQ(profile.maxGaps(), 3);

    ScopedAppLanguage german(QStringLiteral("de"));
    ProfileWizardPanel& deutsch = wizard(QStringLiteral("ProfessorProfile"));
    deutsch.setSectionOn(kSessions, true);
    auto* field = qobject_cast<QLineEdit*>(deutsch.inputWidget(QStringLiteral("MaxSessionsDayItem")));
    ASSERT_NE(field, nullptr);
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("62"));
    EXPECT_EQ(deutsch.inputProblem(QStringLiteral("MaxSessionsDayItem")),
        QStringLiteral("Geben Sie eine Zahl von 1 bis %1 ein").arg(longestDay));
    EXPECT_TRUE(test::saveScreenshot(deutsch, QStringLiteral("profile_wizard_number_refused_de"), deutsch.size()));
}

// What a number field stores for a typed text ended with Return: its number, or nothing at all
// (refused: the profile keeps what it had, and the field says why). A row may first type into
// another field. The definition's defaults stand until edited: sessions a day at most 6 and at
// least 0, in a row at most 4, a week at most 25; availability periods at most 2 and at least 0;
// hours at school a week at most 30 and at least 0, each day at most 08:00.
TEST_F(ProfileWizardPanelTest, ATypedTextIsStoredAsItsNumberOrRefusedWhole)
{
    const auto [longestDay, weekSlots] = weekSize();
    const int days = fixture.school->getTimeCollection()->getDays();
    ASSERT_GE(days, 4);  // so that eight hours a day hold more than the 30 hours a week
    ASSERT_GE(longestDay, 7);
    ASSERT_LT(longestDay, 62);
    ASSERT_GE(weekSlots, 25);
    constexpr int kRefused = std::numeric_limits<int>::min();
    struct Case {
        QString key;
        QString typed;
        int stored;
        QString firstKey = {};
        QString firstTyped = {};
    };
    const QString maxDay = QStringLiteral("MaxSessionsDayItem");
    const QString minDay = QStringLiteral("MinSessionsDayItem");
    const QString inARow = QStringLiteral("MaxContinuousSessionsItem");
    const QString week = QStringLiteral("maxSessions");
    const QString maxGaps = QStringLiteral("MaxGapsItem");
    const QString minGaps = QStringLiteral("MinGapsItem");
    const QString stayMax = QStringLiteral("StayMaxItem");
    const QString stayMin = QStringLiteral("StayMinItem");
    const std::vector<Case> cases = {
        {maxDay, QStringLiteral("5"), 5},
        {maxDay, QStringLiteral("25abc"), kRefused},
        {maxDay, QStringLiteral("62"), kRefused},
        {maxDay, QString::number(longestDay), longestDay},
        {maxDay, QStringLiteral("3"), 3, minDay, QStringLiteral("3")},
        {maxDay, QStringLiteral("2"), kRefused, minDay, QStringLiteral("3")},  // a maximum below the minimum
        {minDay, QStringLiteral("3"), 3},
        {minDay, QStringLiteral("7"), kRefused},  // a minimum above the maximum
        {minDay, QStringLiteral("5"), kRefused, week, QStringLiteral("4")},  // above the week's maximum
        {inARow, QStringLiteral("40"), kRefused},
        {inARow, QStringLiteral("0"), kRefused},
        {inARow, QStringLiteral("3"), 3},
        {week, QStringLiteral("20"), 20},
        {week, QStringLiteral("x"), kRefused},
        {week, QString::number(weekSlots + 1), kRefused},
        {maxGaps, QStringLiteral("-2"), kRefused},
        {maxGaps, QStringLiteral("0"), 0},
        {maxGaps, QStringLiteral("1"), kRefused, minGaps, QStringLiteral("2")},
        {minGaps, QStringLiteral("3"), kRefused},
        {minGaps, QStringLiteral("2"), 2},
        {stayMax, QStringLiteral("40"), 40},
        {stayMin, QStringLiteral("31"), kRefused},
        {stayMax, QStringLiteral("20"), kRefused, stayMin, QStringLiteral("25")},
        // The week's days of at most eight hours hold 8 x days hours, no more.
        {stayMin, QString::number(8 * days), 8 * days, stayMax, QString::number(8 * days + 10)},
        {stayMin, QString::number(8 * days + 1), kRefused, stayMax, QString::number(8 * days + 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstKey.toStdString() + " " + c.firstTyped.toStdString() + " then " + c.key.toStdString() + " "
            + c.typed.toStdString());
        ProfileWizardPanel& shown = wizard(QStringLiteral("ProfessorProfile"));
        for (const int section : {kSessions, kAvailability, kStay})
            shown.setSectionOn(section, true);
        auto& profile = static_cast<ProfessorProfile&>(*shown.profile());
        if (!c.firstKey.isEmpty()) {
            typeAndFinish(c.firstKey, c.firstTyped);
            ASSERT_EQ(shown.inputProblem(c.firstKey), QString());
        }
        const int before = storedNumber(profile, c.key);
        typeAndFinish(c.key, c.typed);
        if (c.stored == kRefused) {
            EXPECT_EQ(storedNumber(profile, c.key), before);
            EXPECT_NE(shown.inputProblem(c.key), QString());
        } else {
            EXPECT_EQ(storedNumber(profile, c.key), c.stored);
            EXPECT_EQ(shown.inputProblem(c.key), QString());
        }
    }
}

// A contradiction names the field it contradicts and its value, in the interface's language.
TEST_F(ProfileWizardPanelTest, AContradictionIsSaidBesideTheFieldWithItsPartner)
{
    ProfileWizardPanel& shown = wizard(QStringLiteral("ProfessorProfile"));
    shown.setSectionOn(kSessions, true);
    typeAndFinish(QStringLiteral("MinSessionsDayItem"), QStringLiteral("7"));
    EXPECT_EQ(shown.inputProblem(QStringLiteral("MinSessionsDayItem")),
        QStringLiteral("Cannot be more than 6, the value of “Max. number of sessions (daily)”"));
    typeAndFinish(QStringLiteral("MinSessionsDayItem"), QStringLiteral("4"));
    typeAndFinish(QStringLiteral("MaxSessionsDayItem"), QStringLiteral("3"));
    EXPECT_EQ(shown.inputProblem(QStringLiteral("MaxSessionsDayItem")),
        QStringLiteral("Cannot be less than 4, the value of “Min. number of sessions (daily)”"));
    EXPECT_EQ(static_cast<ProfessorProfile&>(*shown.profile()).maxDailySessions(), 6);
    EXPECT_TRUE(test::saveScreenshot(shown, QStringLiteral("profile_wizard_contradiction"), shown.size()));
    // The message takes room of its own: the field above it keeps its height.
    const auto* refusedField = shown.findChild<QLineEdit*>(QStringLiteral("MaxSessionsDayItem"));
    ASSERT_NE(refusedField, nullptr);
    EXPECT_GE(refusedField->height(), refusedField->sizeHint().height());

    ScopedAppLanguage french(QStringLiteral("fr"));
    ProfileWizardPanel& inFrench = wizard(QStringLiteral("ProfessorProfile"));
    inFrench.setSectionOn(kAvailability, true);
    typeAndFinish(QStringLiteral("MinGapsItem"), QStringLiteral("3"));
    const QString problem = inFrench.inputProblem(QStringLiteral("MinGapsItem"));
    EXPECT_TRUE(problem.startsWith(QStringLiteral("Ne peut pas dépasser 2, la valeur de « "))) << problem.toStdString();
    EXPECT_EQ(test::clippedWidgets(inFrench), test::WidgetFaults());
}

TEST_F(ProfileWizardPanelTest, AnExistingProfileShowsTheSectionsItUses)
{
    ProfessorProfile& existing = addProfessorProfile(QStringLiteral("Existing"));
    existing.setMaxGaps(0);  // 0 is a value for an item
    existing.maxSessions = 0;  // but not for a field
    existing.setMaxDailyPermanenceHours(990);
    ProfileWizardPanel& shown = wizard(QStringLiteral("ProfessorProfile"), &existing);
    EXPECT_EQ(title(), QStringLiteral("Edit Professor Profile"));
    EXPECT_EQ(shown.nameField()->text(), QStringLiteral("Existing"));
    EXPECT_TRUE(shown.isSectionOn(kAvailability));
    EXPECT_FALSE(shown.isSectionOn(kSessions));
    EXPECT_TRUE(shown.isSectionOn(kStay));
    EXPECT_FALSE(shown.isSectionOn(kFreeTime));
    auto* gaps = qobject_cast<QLineEdit*>(shown.inputWidget(QStringLiteral("MaxGapsItem")));
    ASSERT_NE(gaps, nullptr);
    EXPECT_EQ(gaps->text(), QStringLiteral("0"));
    auto* stay = qobject_cast<QLineEdit*>(shown.inputWidget(QStringLiteral("MaxDailyStayItem")));
    ASSERT_NE(stay, nullptr);
    EXPECT_EQ(stay->text(), QStringLiteral("16:30"));
    EXPECT_TRUE(stay->isReadOnly());
    EXPECT_EQ(fixture.school->professorProfiles().size(), 2u);  // nothing new was added
}

TEST_F(ProfileWizardPanelTest, APickedTimeIsWrittenWithTwoDigitHours)
{
    ProfileWizardPanel& shown = wizard(QStringLiteral("ProfessorProfile"));
    auto& profile = static_cast<ProfessorProfile&>(*shown.profile());
    shown.setSectionOn(kStay, true);
    auto* stay = qobject_cast<QLineEdit*>(shown.inputWidget(QStringLiteral("MaxDailyStayItem")));
    ASSERT_NE(stay, nullptr);
    auto* clock = stay->findChild<QToolButton*>();
    ASSERT_NE(clock, nullptr);
    clock->click();
    QCoreApplication::processEvents();
    AlertDialog* picker = openAlert();
    ASSERT_NE(picker, nullptr);
    auto* editor = picker->findChild<QTimeEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setTime(QTime(9, 5));
    ASSERT_TRUE(answerAlert(appStrings()->ok()));
    QCoreApplication::processEvents();
    // The form is drawn again with the picked time.
    stay = qobject_cast<QLineEdit*>(shown.inputWidget(QStringLiteral("MaxDailyStayItem")));
    ASSERT_NE(stay, nullptr);
    EXPECT_EQ(stay->text(), QStringLiteral("09:05"));
    EXPECT_EQ(profile.maxDailyPermanenceHours(), 9 * 60 + 5);
}

// A daily stay too short for the fewest weekly hours is refused beside the field, and the profile
// keeps its daily stay.
TEST_F(ProfileWizardPanelTest, ADailyStayTooShortForTheWeeklyHoursIsRefused)
{
    const int days = fixture.school->getTimeCollection()->getDays();
    ASSERT_EQ(days, 5);
    ProfileWizardPanel& shown = wizard(QStringLiteral("ProfessorProfile"));
    auto& profile = static_cast<ProfessorProfile&>(*shown.profile());
    shown.setSectionOn(kStay, true);
    typeAndFinish(QStringLiteral("StayMinItem"), QStringLiteral("28"));
    ASSERT_EQ(profile.minPermanenceHours(), 28);
    const auto pick = [&shown](QTime time) {
        auto* stay = qobject_cast<QLineEdit*>(shown.inputWidget(QStringLiteral("MaxDailyStayItem")));
        ASSERT_NE(stay, nullptr);
        stay->findChild<QToolButton*>()->click();
        QCoreApplication::processEvents();
        AlertDialog* picker = openAlert();
        ASSERT_NE(picker, nullptr);
        picker->findChild<QTimeEdit*>()->setTime(time);
        ASSERT_TRUE(answerAlert(appStrings()->ok()));
        QCoreApplication::processEvents();
    };
    pick(QTime(5, 30));  // 5 x 5:30 = 27:30 hours
    EXPECT_EQ(shown.inputProblem(QStringLiteral("MaxDailyStayItem")),
        QStringLiteral("Cannot be less than 5:36, or the week's days cannot hold the value of "
                       "“Min. number of hours spent at school (weekly)”"));
    EXPECT_EQ(profile.maxDailyPermanenceHours(), 8 * 60);
    EXPECT_TRUE(test::saveScreenshot(shown, QStringLiteral("profile_wizard_daily_stay_refused"), shown.size()));
    pick(QTime(5, 36));
    EXPECT_EQ(shown.inputProblem(QStringLiteral("MaxDailyStayItem")), QString());
    EXPECT_EQ(profile.maxDailyPermanenceHours(), 5 * 60 + 36);
}

TEST_F(ProfileWizardPanelTest, ADefinitionWithoutSectionsSaysSoAndAddsNothing)
{
    QTemporaryDir dir;
    const std::size_t before = fixture.school->lectureProfiles().size();
    panel = std::make_unique<ProfileWizardPanel>(*fixture.document, QStringLiteral("LectureProfile"), nullptr, nullptr,
        dir.filePath(QStringLiteral("none.xml")));
    EXPECT_TRUE(panel->steps().empty());
    EXPECT_NE(panel->findChild<QLabel*>(), nullptr);
    bool said = false;
    for (const QLabel* label : panel->findChildren<QLabel*>())
        said = said || label->text() == QStringLiteral("No configuration sections found.");
    EXPECT_TRUE(said);
    // A form without sections offers nothing to set, so nothing joins the school.
    ASSERT_NE(panel->profile(), nullptr);
    EXPECT_EQ(fixture.school->lectureProfiles().size(), before);
}

TEST_F(ProfileWizardPanelTest, TitlesAndLabelsComeFromTheCatalogue)
{
    // A known section id takes the catalogue's title over its own text; another keeps its text,
    // or is named by its id. A known field takes the catalogue's label, another input its own
    // text; an input naming nothing is an unknown field.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sections.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"(<wizards><wizard class="ProfessorProfile">
  <step top="true" id="23" next="33" text="x"/>
  <step top="true" id="7" next="end" text="Own"/>
  <step top="true" id="8" next="end"/>
  <step id="33" next="end">
    <input field="maxSessions" type="integer" text="y"/>
    <input target="NoSuchItem" type="integer" text="Own label"/>
    <input target="" type="integer"/>
  </step>
</wizard></wizards>)");
    file.close();
    panel = std::make_unique<ProfileWizardPanel>(
        *fixture.document, QStringLiteral("ProfessorProfile"), nullptr, nullptr, path);
    panel->resize(800, 900);
    panel->show();
    QCoreApplication::processEvents();
    ASSERT_EQ(panel->steps().size(), 4u);
    panel->setSectionOn(23, true);
    QCoreApplication::processEvents();  // the redrawn form is shown
    const QStringList texts = shownTexts();
    for (const QString& expected : {QStringLiteral("Define the 'stay time'"), QStringLiteral("Own"),
             QStringLiteral("Section 8"), QStringLiteral("Max. number of sessions (weekly)"),
             QStringLiteral("Own label"), QStringLiteral("Unknown Field")})
        EXPECT_TRUE(texts.contains(expected)) << expected.toStdString() << " in " << texts.join(u'|').toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("x")));
    EXPECT_FALSE(texts.contains(QStringLiteral("y")));
}

TEST_F(ProfileWizardPanelTest, TheWizardWithTwoSectionsOnAndOneOff)
{
    ProfileWizardPanel& shown = wizard(QStringLiteral("ProfessorProfile"));
    shown.setSectionOn(kFreeTime, true);
    shown.setSectionOn(kStay, true);
    shown.resize(760, 1000);
    EXPECT_TRUE(test::saveScreenshot(shown, QStringLiteral("profile_wizard_sections"), shown.size()));
    EXPECT_EQ(test::clippedWidgets(shown), test::WidgetFaults());
}

}  // namespace
}  // namespace kt::test
