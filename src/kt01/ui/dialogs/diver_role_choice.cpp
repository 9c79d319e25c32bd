/*
 * Turns a lecture's role into the text stored behind a drop-down entry and back again, and carries
 * out a change of role. The drop-down is filled with encoded choices, and a value read from it
 * goes through decode() to become a choice again. changeDiverRole() compares that choice with the
 * lecture's present one, puts the question when main is entered or left, lets the course make the
 * change and then broadcasts it. The steps run in that order, so a declined or refused move
 * broadcasts nothing.
 */
#include "kt01/ui/dialogs/diver_role_choice.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>

#include "generated/messages.h"
#include "kt01/environment/data_environment.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/time/time_collection.h"
#include "kt01/ui/pickers/choice_dialogs.h"

namespace kt {

namespace {

const QString kCommon = QStringLiteral("common");

}  // namespace

QString DiverRoleChoice::encoded() const
{
    // A role without a topic has no text form of its own and falls back to common.
    if (role == DiverRole::common || !topicId)
        return kCommon;
    // Substitute for topic 12 gives "s:12".
    return (role == DiverRole::main ? QStringLiteral("m:") : QStringLiteral("s:")) + QString::number(*topicId);
}

DiverRoleChoice DiverRoleChoice::decode(const QString& value)
{
    if (value == kCommon)
        return {};
    // For "m:12" the colon is at 1 and the number is read from 2 on. Without a colon the index is
    // -1 and the whole text is read, so "12" would pass as a number; the check on the colon turns
    // it into common.
    const qsizetype colon = value.indexOf(QLatin1Char(':'));
    bool read = false;
    const qint64 topic = value.mid(colon + 1).toLongLong(&read);
    if (colon < 0 || !read)
        return {};
    return {value.left(colon) == QStringLiteral("m") ? DiverRole::main : DiverRole::substitute, topic};
}

DiverRoleChoice DiverRoleChoice::of(const CourseLecture& lecture)
{
    // A topic id left on a common lecture is dropped, because the comparison of two choices
    // includes the topic.
    if (lecture.diverRole == DiverRole::common)
        return {};
    return {lecture.diverRole, lecture.diverTopicId};
}

bool DiverRoleChoice::crossesMainBoundary(const DiverRoleChoice& other) const
{
    // From main of one topic to main of another is no crossing.
    return (role == DiverRole::main) != (other.role == DiverRole::main);
}

QComboBox* makeDiverRoleBox(const Course& course, const DiverRoleChoice& current, QWidget* parent)
{
    const auto strings = appStrings();
    auto* box = new QComboBox(parent);
    box->addItem(strings->diverRoleCommon(), kCommon);
    for (const DiversificationTopic& topic : course.diversificationTopics()) {
        box->addItem(
            strings->diverRoleSubstitute(topic.name), DiverRoleChoice{DiverRole::substitute, topic.id}.encoded());
        box->addItem(strings->diverRoleMain(topic.name), DiverRoleChoice{DiverRole::main, topic.id}.encoded());
    }
    // findData() gives -1 for a topic the course does not have, and the box then shows common.
    box->setCurrentIndex(std::max(0, box->findData(current.encoded())));
    return box;
}

QCoro::Task<bool> confirmDiverMove(QWidget* context, QString lectureName, DiverRoleChoice to)
{
    const auto strings = appStrings();
    auto* alert = new AlertDialog(strings->diverMoveTitle(), context);
    auto* text = new QLabel(to.role == DiverRole::main ? strings->diverMoveToMainMessage(lectureName)
                                                       : strings->diverMoveFromMainMessage(lectureName),
        alert);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    alert->addContent(text);
    alert->addAction(strings->cancel(), 0);
    alert->addAction(strings->ok(), 1, true);
    const std::optional<int> answer = co_await showAlert(alert);
    co_return answer == 1;
}

QCoro::Task<RoleMove> changeDiverRole(
    QWidget* context, DataEnvironment& dataEnvironment, CourseLecture& lecture, DiverRoleChoice to)
{
    const DiverRoleChoice current = DiverRoleChoice::of(lecture);
    Course* course = lecture.getCourse();
    if (to == current || !course)
        co_return RoleMove::same;
    const bool crosses = current.crossesMainBoundary(to);
    if (crosses) {
        // The widget may go away while the question is open; the role then stays as it is.
        QPointer<QWidget> guard(context);
        QCoro::Task<bool> asking = confirmDiverMove(context, lecture.name(), to);
        const bool confirmed = co_await std::move(asking);
        if (!guard || !confirmed)
            co_return RoleMove::declined;
    }
    if (!course->setLectureDiverRole(lecture, to.role, to.topicId))
        throw ArgumentError(QStringLiteral("The diversification role of %1 cannot change").arg(lecture.name()));
    // A move across the main boundary removed placed sessions: every panel reloads its sessions.
    dataEnvironment.broadcastChange(DataChange(ChangeType::updated,
        crosses ? change_entity::schedule : change_entity::courseLecture, QString::number(lecture.id), std::nullopt,
        QStringLiteral("Changed diversification role of ") + lecture.name()));
    co_return RoleMove::moved;
}

int weekSlotCount(const Course* course)
{
    const TimeCollection* collection = course ? course->getTimeCollection() : nullptr;
    return collection ? collection->getWeekTotalSlots() : 0;
}

}  // namespace kt
