/*
 * Drives the dialog that creates or edits a lecture of a course: its session count, the split of
 * those sessions, its type and its role among the course's diversification topics. Without a
 * lecture the dialog builds a new one, which the test takes out and adds to the course itself;
 * with one, confirming writes into that lecture. The tests set up the course and lecture before
 * constructing the dialog, because the choices on offer depend on them. Refused or cancelled
 * confirmations are checked for leaving both the lecture and the open dialog as they were.
 */
#include "kt01/ui/dialogs/course_lecture_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "generated/messages.h"
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/school.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/time/time_collection.h"
#include "kt01/ui/pickers/distribution_dropdown.h"
#include "kt01/ui/pickers/session_count_picker.h"
#include "kt01/ui/support/app_language.h"
#include "kt01/ui/support/dialog_driver.h"
#include "kt01/ui/support/fixture_school.h"
#include "kt01/ui/support/screenshot.h"
#include "support/console_capture.h"

namespace kt {
namespace {

class CourseLectureDialogTest : public ::testing::Test {
protected:
    // Call this before constructing the dialog: a course without topics gets no role box, and
    // chooseRole would then dereference null.
    void addTopics()
    {
        pdc = f.year1->addDiversificationTopic(QStringLiteral("PDC")).id;
        arts = f.year1->addDiversificationTopic(QStringLiteral("Arts")).id;
    }
    static void chooseRole(CourseLectureDialog& dialog, const QString& value)
    {
        // findData gives -1 for a value that is not on offer, which clears the selection, so a
        // mistyped role shows up as an empty choice.
        dialog.roleBox()->setCurrentIndex(dialog.roleBox()->findData(value));
    }
    // The entity types of the change records reported since the test began.
    QStringList reportedTypes() const
    {
        QStringList types;
        // The history keeps growing through a test, so a caller interested in one step has to skip
        // the records that were there before it.
        for (const DataChange& change : f.document->changeHistory())
            types << change.entityType();
        return types;
    }

    test::ConsoleCapture console;
    test::FixtureSchool f = test::buildFixtureSchool();
    // Both ids stay 0 until addTopics has run.
    qint64 pdc = 0;
    qint64 arts = 0;
};

TEST_F(CourseLectureDialogTest, TheCountIsOfferedUpToTheWeeksSlotsOrTenWithoutACollection)
{
    // Six sessions a day give the 30 slots expected below, as in a week of five days.
    f.school->getTimeCollection()->setSessionsPerDay(6);
    CourseLectureDialog week(*f.document, *f.year1);
    EXPECT_EQ(week.maxSessions(), 30);
    EXPECT_EQ(week.sessionPicker()->comboBox()->count(), 30);
    // The count preselected for a new lecture, well inside the limit.
    EXPECT_EQ(week.sessionPicker()->shownCount(), 3);

    f.year2->timeCollectionID = std::nullopt;
    CourseLectureDialog noWeek(*f.document, *f.year2);
    EXPECT_EQ(noWeek.maxSessions(), 10);
    EXPECT_EQ(noWeek.sessionPicker()->comboBox()->count(), 10);
}

TEST_F(CourseLectureDialogTest, ANewCountResetsTheSplitToSingleSessions)
{
    CourseLectureDialog dialog(*f.document, *f.year1);
    EXPECT_EQ(dialog.distributionText(), QStringLiteral("1+1+1"));
    dialog.distributionDropdown()->comboBox()->setCurrentIndex(
        dialog.distributionDropdown()->comboBox()->findText(QStringLiteral("1+2")));
    // Setting the index from code does not emit activated, which Qt reserves for a choice by the
    // user, so the test emits it to make the dialog take the choice over.
    Q_EMIT dialog.distributionDropdown()->comboBox()->activated(
        dialog.distributionDropdown()->comboBox()->currentIndex());
    EXPECT_EQ(dialog.distributionText(), QStringLiteral("1+2"));

    QComboBox* counts = dialog.sessionPicker()->comboBox();
    // The list starts at one session, so index 4 means 5 sessions.
    counts->setCurrentIndex(4);
    Q_EMIT counts->activated(4);
    EXPECT_EQ(dialog.sessionsPerWeek(), 5);
    // The earlier split 1+2 adds up to 3 and cannot serve 5 sessions, so the dialog falls back to
    // five single ones.
    EXPECT_EQ(dialog.distributionText(), QStringLiteral("1+1+1+1+1"));
    EXPECT_EQ(dialog.distributionDropdown()->shownText(), QStringLiteral("1+1+1+1+1"));
}

TEST_F(CourseLectureDialogTest, ANewLectureIsBuiltFromTheFormWithThePaletteColourOfItsTrimmedName)
{
    CourseLectureDialog dialog(*f.document, *f.year1);
    EXPECT_EQ(dialog.roleBox(), nullptr) << "no role without topics";
    dialog.nameField()->setText(QStringLiteral("  Chemistry "));
    dialog.typeBox()->setCurrentIndex(dialog.typeBox()->findData(QStringLiteral("lab")));
    dialog.optionalBox()->setChecked(true);
    EXPECT_EQ(dialog.typeBox()->currentText(), QStringLiteral("Lab"));
    test::confirmAnswering(dialog);

    std::unique_ptr<CourseLecture> lecture = dialog.takeNewLecture();
    ASSERT_TRUE(lecture);
    EXPECT_EQ(lecture->name(), QStringLiteral("Chemistry"));
    // The expected colour is computed from the trimmed name, the one the lecture is stored under,
    // and not from the text with its blanks.
    EXPECT_EQ(lecture->getColor(), KTColor::forName(QStringLiteral("Chemistry")).hex());
    EXPECT_EQ(lecture->lectureType, QStringLiteral("lab"));
    EXPECT_EQ(lecture->sessionsPerWeek(), 3);
    EXPECT_EQ(lecture->getDistribution(), (std::vector<int>{1, 1, 1}));
    EXPECT_TRUE(lecture->optional);
    EXPECT_EQ(lecture->diverRole, DiverRole::common);
    // The new lecture already knows its course, although the course does not hold it until
    // addLecture below.
    EXPECT_EQ(lecture->getCourse(), f.year1);
    // The pointer has been moved from after this call, so the test goes on with the one addLecture
    // returns.
    CourseLecture* stored = f.year1->addLecture(std::move(lecture));
    EXPECT_EQ(f.year1->getLecture(stored->id), stored);
}

// The offered types speak the interface language; a type read from another program's file is
// offered too and kept, instead of turning into the first type when the lecture is saved.
TEST_F(CourseLectureDialogTest, TheTypesAreTranslatedAndAnImportedTypeIsKept)
{
    f.maths->lectureType = QStringLiteral("Sport");
    {
        // The dialog is declared after the language object and so is destroyed first, while German
        // is still in force.
        test::ScopedAppLanguage german(QStringLiteral("de"));
        CourseLectureDialog dialog(*f.document, *f.year1, f.maths);
        QComboBox* types = dialog.typeBox();
        // "Sport" is not one of the offered types, so the box has one entry more than the fixed
        // list.
        EXPECT_EQ(types->count(), CourseLectureDialog::lectureTypes().size() + 1);
        EXPECT_EQ(types->itemText(types->findData(QStringLiteral("theory"))), QStringLiteral("Theorie"));
        EXPECT_EQ(types->itemText(types->findData(QStringLiteral("practical"))), QStringLiteral("Praktikum"));
        EXPECT_EQ(types->currentText(), QStringLiteral("Sport"));
        test::confirmAnswering(dialog);
        EXPECT_TRUE(dialog.isClosed());
    }
    EXPECT_EQ(f.maths->lectureType, QStringLiteral("Sport"));
}

TEST_F(CourseLectureDialogTest, EditingWritesTheFormButNeverTheColourAndMarksTheDocumentChanged)
{
    // Read before the rename: the lecture must keep this colour even though a new lecture called
    // "Algebra" would get its colour from that name.
    const QString colour = f.maths->getColor();
    test::markDocumentSaved(*f.document);
    CourseLectureDialog dialog(*f.document, *f.year1, f.maths);
    EXPECT_EQ(dialog.nameField()->text(), QStringLiteral("Maths"));
    EXPECT_EQ(dialog.distributionText(), QStringLiteral("1+1+1"));
    dialog.nameField()->setText(QStringLiteral("Algebra"));
    QComboBox* counts = dialog.sessionPicker()->comboBox();
    // Index 3 is 4 sessions, for the same reason as above: the list starts at one.
    counts->setCurrentIndex(3);
    Q_EMIT counts->activated(3);
    test::confirmAnswering(dialog);

    EXPECT_TRUE(dialog.isClosed());
    // An edit goes straight into the lecture, so there is nothing new to hand over.
    EXPECT_EQ(dialog.takeNewLecture(), nullptr);
    EXPECT_EQ(f.maths->name(), QStringLiteral("Algebra"));
    EXPECT_EQ(f.maths->getColor(), colour);
    EXPECT_EQ(f.maths->sessionsPerWeek(), 4);
    EXPECT_TRUE(f.document->hasUnsavedChanges());
}

TEST_F(CourseLectureDialogTest, ARefusedSplitLeavesTheLectureAsItWasAndTheDialogOpen)
{
    // A stored split that does not add up, as a document may hold.
    f.physics->updateDistribution({2, 2});
    // The split adds up to 4 while the lecture has 2 sessions a week, and the dialog shows it as
    // stored instead of replacing it when it opens.
    CourseLectureDialog dialog(*f.document, *f.year1, f.physics);
    EXPECT_EQ(dialog.distributionText(), QStringLiteral("2+2"));
    dialog.nameField()->setText(QStringLiteral("Science"));
    dialog.optionalBox()->setChecked(true);
    // The return value counts the messages that were answered, here the one that reports the
    // refusal.
    const int alerts = test::confirmAnswering(dialog, appStrings()->ok());

    EXPECT_EQ(alerts, 1);
    EXPECT_EQ(dialog.lastFailure(),
        QStringLiteral("ValidationException: Distribution sum (4) must equal sessions per week (2)"));
    EXPECT_FALSE(dialog.isClosed());
    // The name and the optional box were changed in the form, so finding the old values proves
    // that a refused split stops the other fields from being written too.
    EXPECT_EQ(f.physics->name(), QStringLiteral("Physics"));
    EXPECT_FALSE(f.physics->optional);
    EXPECT_EQ(f.physics->getDistribution(), (std::vector<int>{2, 2}));
}

TEST_F(CourseLectureDialogTest, RoleChangesAskOnlyAcrossTheMainBoundary)
{
    addTopics();
    // A role travels as text: "common" alone, or "s:" for a substitute and "m:" for a main
    // lecture, followed by the topic id.
    const QString subPdc = QStringLiteral("s:%1").arg(pdc);
    const QString subArts = QStringLiteral("s:%1").arg(arts);
    const QString mainPdc = QStringLiteral("m:%1").arg(pdc);
    struct Case {
        QString from;
        QString to;
        // No answer means that no button is chosen, which must end like Cancel.
        std::optional<QString> answer;
        int questions;
        QString reported;  // empty: no role record
        QString stored;
        bool closed;
    };
    const QString ok = appStrings()->ok();
    const QString cancel = appStrings()->cancel();
    // A question appears only when exactly one side of the change is a main role. Moving between
    // two substitute topics asks nothing and reports the lecture, while crossing the boundary asks
    // once and, after OK, reports the schedule.
    const std::vector<Case> cases = {
        {QStringLiteral("common"), QStringLiteral("common"), ok, 0, {}, QStringLiteral("common"), true},
        {subPdc, subArts, ok, 0, QStringLiteral("course_lecture"), subArts, true},
        {QStringLiteral("common"), mainPdc, ok, 1, QStringLiteral("schedule"), mainPdc, true},
        {QStringLiteral("common"), mainPdc, cancel, 1, {}, QStringLiteral("common"), false},
        {QStringLiteral("common"), mainPdc, std::nullopt, 1, {}, QStringLiteral("common"), false},
        {mainPdc, subPdc, ok, 1, QStringLiteral("schedule"), subPdc, true},
    };
    for (const Case& c : cases) {
        const DiverRoleChoice from = DiverRoleChoice::decode(c.from);
        // The rows share one lecture, so each sets the starting role and name again instead of
        // inheriting what the previous row left behind.
        ASSERT_TRUE(f.year1->setLectureDiverRole(*f.maths, from.role, from.topicId));
        f.maths->setName(QStringLiteral("Maths"));
        // Counted after the setup above, so that its own change records are not taken for the
        // dialog's.
        const std::size_t before = f.document->changeHistory().size();
        CourseLectureDialog dialog(*f.document, *f.year1, f.maths);
        EXPECT_EQ(dialog.roleBox()->currentData().toString(), c.from);
        // Common, plus a main and a substitute entry for each of the two topics: 1 + 2 * 2 = 5.
        EXPECT_EQ(dialog.roleBox()->count(), 5);
        dialog.nameField()->setText(QStringLiteral("Renamed"));
        chooseRole(dialog, c.to);
        EXPECT_EQ(test::confirmAnswering(dialog, c.answer), c.questions) << c.to.toStdString();

        const QStringList types = reportedTypes().mid(static_cast<qsizetype>(before));
        EXPECT_EQ(types, c.reported.isEmpty() ? QStringList() : QStringList{c.reported}) << c.to.toStdString();
        EXPECT_EQ(DiverRoleChoice::of(*f.maths).encoded(), c.stored);
        EXPECT_EQ(dialog.isClosed(), c.closed);
        // The rename shares the fate of the role: declining the question keeps the old name as
        // well.
        EXPECT_EQ(f.maths->name(), c.closed ? QStringLiteral("Renamed") : QStringLiteral("Maths"));
    }
}

TEST_F(CourseLectureDialogTest, WithoutTopicsAnEditedLectureKeepsItsRole)
{
    // A role whose topic the course no longer lists, as a document may hold.
    f.history->diverRole = DiverRole::substitute;
    f.history->diverTopicId = 7;
    CourseLectureDialog dialog(*f.document, *f.year2, f.history);
    // With no role box there is no choice to read back, so confirming has to leave the stored role
    // and topic id alone.
    EXPECT_EQ(dialog.roleBox(), nullptr);
    test::confirmAnswering(dialog);
    EXPECT_TRUE(dialog.isClosed());
    EXPECT_EQ(f.history->diverRole, DiverRole::substitute);
    EXPECT_EQ(f.history->diverTopicId, 7);
}

TEST_F(CourseLectureDialogTest, Screenshot)
{
    addTopics();
    CourseLectureDialog dialog(*f.document, *f.year1, f.maths);
    chooseRole(dialog, QStringLiteral("m:%1").arg(pdc));
    EXPECT_EQ(dialog.roleBox()->currentText(), QStringLiteral("Main lecture of PDC"));
    EXPECT_TRUE(test::saveScreenshot(dialog, QStringLiteral("course_lecture_dialog_roles"), QSize(560, 620)));
}

}  // namespace
}  // namespace kt
