/*
 * Edits a course's lecture in place, or creates one when no lecture is given. The session count,
 * the distribution text and the active flag live in members, while the other values are read from
 * their controls on saving. A new count resets the distribution and rebuilds its drop-down. Saving
 * first checks the lengths and the role, then settles the role, and only then writes the form. A
 * new lecture stays with the dialog until takeNewLecture hands it over.
 */
#include "kt01/ui/dialogs/course_lecture_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/environment/data_environment.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/dialogs/check_tile.h"
#include "kt01/ui/pickers/distribution_dropdown.h"
#include "kt01/ui/pickers/session_count_picker.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/utils/distribution_generator.h"

namespace kt {

namespace {

// Gives the distribution with a 1 for each session: 3 becomes "1+1+1", and 0 gives an empty text.
QString onesJoined(int count)
{
    QStringList ones;
    for (int i = 0; i < count; ++i)
        ones << QStringLiteral("1");
    return ones.join(QLatin1Char('+'));
}

bool courseHasTopic(const Course& course, qint64 topicId)
{
    for (const DiversificationTopic& topic : course.diversificationTopics()) {
        if (topic.id == topicId)
            return true;
    }
    return false;
}

// The stored value of each offered lecture type and its name in the interface language.
struct LectureTypeName {
    const char* value;
    QString (S::*label)() const;
};

// The order here is the order in the type box, so a new lecture starts with "theory". Values are
// what the lecture stores; labels are only shown.
constexpr LectureTypeName kLectureTypes[] = {{"theory", &S::lectureTypeTheory}, {"lab", &S::lectureTypeLab},
    {"laboratory", &S::lectureTypeLaboratory}, {"seminar", &S::lectureTypeSeminar},
    {"practice", &S::lectureTypePractice}, {"practical", &S::lectureTypePractical},
    {"tutorial", &S::lectureTypeTutorial}, {"workshop", &S::lectureTypeWorkshop}};

}  // namespace

// Built once on first use. That holds across language changes because the list has the stored
// values, not the labels.
const QStringList& CourseLectureDialog::lectureTypes()
{
    static const QStringList types = [] {
        QStringList values;
        for (const LectureTypeName& type : kLectureTypes)
            values << QString::fromLatin1(type.value);
        return values;
    }();
    return types;
}

// Ignores case, so "Lab" gets the label of "lab". An unknown type is returned as it is and serves
// as its own label.
QString CourseLectureDialog::lectureTypeLabel(const QString& type)
{
    const auto strings = appStrings();
    for (const LectureTypeName& known : kLectureTypes) {
        if (type.compare(QLatin1String(known.value), Qt::CaseInsensitive) == 0)
            return ((*strings).*(known.label))();
    }
    return type;
}

// A null `lecture` means adding. Otherwise the dialog keeps the pointer and writes to that object
// on saving, so it must stay alive until then.
CourseLectureDialog::CourseLectureDialog(
    DataEnvironment& dataEnvironment, Course& course, CourseLecture* lecture, QWidget* parent)
    : ObjectDialog(lecture ? appStrings()->courseLectureDialogEditTitle() : appStrings()->courseLectureDialogAddTitle(),
        lecture ? appStrings()->roomDialogUpdate() : appStrings()->add(), 500, parent)
    , m_dataEnvironment(dataEnvironment)
    , m_course(course)
    , m_lecture(lecture)
{
    const auto strings = appStrings();
    // With no slots in the week the maximum would be zero, so the default maximum is used instead.
    const int slots = weekSlotCount(&course);
    m_maxSessions = slots > 0 ? slots : kDefaultMaxSessions;
    if (lecture) {
        m_sessionsPerWeek = lecture->sessionsPerWeek();
        const std::vector<int>& lengths = lecture->getDistribution();
        m_distributionText = lengths.empty()
            ? QString()
            : DistributionGenerator::formatDistribution(QList<int>(lengths.begin(), lengths.end()));
        // The form has no control for this flag; it is carried along so that writeForm puts the
        // same value back.
        m_active = lecture->active;
    }

    addSecondaryLine(strings->studentGroupDialogCourse(course.name()));

    m_name = addTextField(strings->courseLectureDialogNameLabel(), strings->courseLectureDialogNameHint(),
        requiredText(strings->courseLectureDialogNameRequired()));
    m_type = new QComboBox();
    for (const QString& type : lectureTypes())
        m_type->addItem(lectureTypeLabel(type), type);
    addRow(makeCaptioned(strings->courseLectureDialogTypeLabel(), m_type, this));

    m_sessionPicker = new SessionCountPicker(
        m_sessionsPerWeek, m_maxSessions, [this](int count) { setSessionsPerWeek(count); }, this);
    addRow(m_sessionPicker);
    auto* distributionHolder = new QWidget(this);
    m_distributionSlot = new QVBoxLayout(distributionHolder);
    m_distributionSlot->setContentsMargins(0, 0, 0, 0);
    addRow(distributionHolder);
    // The picker reports later changes only, so the first drop-down is made here, once the slot
    // that receives it exists.
    rebuildDistribution();

    auto* optional =
        new CheckTile(strings->courseLectureDialogOptional(), strings->courseLectureDialogOptionalSubtitle(), this);
    m_optional = optional->checkBox();
    addRow(optional);

    const DiverRoleChoice current = lecture ? DiverRoleChoice::of(*lecture) : DiverRoleChoice{};
    // Without topics there is no role box and m_role stays null, which chosenRole relies on.
    if (!course.diversificationTopics().empty()) {
        m_role = makeDiverRoleBox(course, current, nullptr);
        addRow(makeCaptioned(strings->diverRoleLabel(), m_role, this));
    }

    if (lecture) {
        m_name->setText(lecture->name());
        // A type read from another program's file is kept as it is, not turned into the first one.
        if (m_type->findData(lecture->lectureType) < 0)
            m_type->addItem(lectureTypeLabel(lecture->lectureType), lecture->lectureType);
        // This search always finds an entry, as a missing type was just added. findData respects
        // case, so a stored "Lab" gets an entry of its own beside "lab" and keeps its spelling.
        m_type->setCurrentIndex(m_type->findData(lecture->lectureType));
        m_optional->setChecked(lecture->optional);
    }
    m_name->setFocus();
}

std::unique_ptr<CourseLecture> CourseLectureDialog::takeNewLecture()
{
    return std::move(m_newLecture);
}

// The old distribution belonged to the old count, so it is replaced: going from 2 to 3 sessions
// gives "1+1+1", whatever was chosen before.
void CourseLectureDialog::setSessionsPerWeek(int count)
{
    m_sessionsPerWeek = count;
    m_distributionText = onesJoined(count);
    rebuildDistribution();
}

// Deletes the old drop-down at once. This relies on being called from the constructor or the
// session picker; the drop-down's own callback only stores the text and must not lead here.
void CourseLectureDialog::rebuildDistribution()
{
    // The offers depend on the count, so the drop-down is made anew for each count.
    delete m_distribution;
    m_distribution = new DistributionDropdown(
        m_sessionsPerWeek, m_distributionText, [this](const QString& text) { m_distributionText = text; },
        m_distributionSlot->parentWidget());
    m_distributionSlot->addWidget(m_distribution);
}

// Without a role box the lecture keeps the role it has, and a new one gets the default choice.
DiverRoleChoice CourseLectureDialog::chosenRole() const
{
    if (!m_role)
        return m_lecture ? DiverRoleChoice::of(*m_lecture) : DiverRoleChoice{};
    return DiverRoleChoice::decode(m_role->currentData().toString());
}

// Neither check returns anything used here, so a refusal can reach save only as an exception,
// before anything has been written.
std::vector<int> CourseLectureDialog::checkedLengths() const
{
    const QList<int> parsed = DistributionGenerator::parseDistribution(m_distributionText);
    std::vector<int> lengths(parsed.begin(), parsed.end());
    CourseLecture::checkSessionsPerWeek(m_sessionsPerWeek, m_course.getTimeCollection());
    CourseLecture::checkDistribution(lengths, m_sessionsPerWeek);
    return lengths;
}

QCoro::Task<bool> CourseLectureDialog::save()
{
    const std::vector<int> lengths = checkedLengths();
    const DiverRoleChoice role = chosenRole();
    checkRole(role);
    // The dialog may be destroyed while the role change is awaited; the QPointer then becomes
    // null.
    QPointer<CourseLectureDialog> self(this);
    if (m_lecture) {
        QCoro::Task<RoleMove> moving = changeDiverRole(this, m_dataEnvironment, *m_lecture, role);
        const RoleMove move = co_await std::move(moving);
        // `self` must be tested first, since isClosed and the members may only be touched while
        // the dialog exists. A declined move leaves the other form values unwritten.
        if (!self || move == RoleMove::declined || isClosed())
            co_return false;
        writeForm(*m_lecture, lengths);
        m_dataEnvironment.markAsChanged();
        co_return true;
    }
    auto lecture = std::make_unique<CourseSimpleLecture>();
    // A new lecture has no earlier role to move from, so the role is set directly, without
    // changeDiverRole.
    lecture->diverRole = role.role;
    lecture->diverTopicId = role.topicId;
    // The colour is derived from the name only on creation; renaming a lecture later leaves its
    // colour alone.
    lecture->setColor(KTColor::forName(trimmedText(m_name)));
    // Attached first, so that the count is checked against the course's week.
    lecture->setCourse(&m_course);
    writeForm(*lecture, lengths);
    m_newLecture = std::move(lecture);
    co_return true;
}

// An unchanged role passes without further checks, so other fields can be edited whatever the
// state of the topics. Otherwise a refusal is thrown as ArgumentError.
void CourseLectureDialog::checkRole(const DiverRoleChoice& role) const
{
    if (m_lecture && role == DiverRoleChoice::of(*m_lecture))
        return;
    // The refusals of Course::setLectureDiverRole, asked before anything changes.
    if (m_lecture && !m_lecture->isLective())
        throw ArgumentError(QStringLiteral("%1 has no diversification role").arg(m_lecture->name()));
    // A role other than common needs a topic of this course. A missing topic id is looked up as
    // -1.
    if (role.role != DiverRole::common && !courseHasTopic(m_course, role.topicId.value_or(-1)))
        throw ArgumentError(
            QStringLiteral("The course has no diversification topic %1").arg(role.topicId.value_or(-1)));
}

// Shared by both paths of save. The count is set before the distribution, because the lengths were
// checked against that count.
void CourseLectureDialog::writeForm(CourseLecture& lecture, const std::vector<int>& lengths)
{
    lecture.setName(trimmedText(m_name));
    lecture.setSessionsPerWeek(m_sessionsPerWeek);
    lecture.updateDistribution(lengths);
    lecture.lectureType = m_type->currentData().toString();
    lecture.active = m_active;
    lecture.optional = m_optional->isChecked();
    lecture.setCourse(&m_course);
}

// A new lecture that nobody took is deleted along with the dialog.
CourseLectureDialog::~CourseLectureDialog() = default;

}  // namespace kt
