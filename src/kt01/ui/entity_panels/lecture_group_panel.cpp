/*
 * Lists the student groups of a lecture's course under a header that carries their count and a
 * refresh button. The constructor builds the header and an empty holder once, then calls reload,
 * which copies the group pointers from the course into m_groups and passes on to redraw. redraw
 * leaves the header in place and swaps the widget below it, for the rows or for a notice when
 * there are no groups. The refresh button runs the same reload.
 */
#include "kt01/ui/entity_panels/lecture_group_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/objects/course.h"
#include "kt01/objects/lecture.h"
#include "kt01/objects/student_group.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/entity_panels/panel_parts.h"
#include "kt01/ui/panels/panel_factory.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/theme/icons.h"

namespace kt {

namespace {

QString displayName(const StudentGroup& group)
{
    return group.name().isEmpty() ? appStrings()->schoolTreeViewUnnamedGroup() : group.name();
}

// A group's row: its icon and name. Groups carry no number of students, so the row has no
// subtitle.
QWidget* groupRow(const StudentGroup& group, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("groupRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(16);
    layout->addWidget(new IconLabel(QStringLiteral("group"), 24, AppColors::of(parent).accent, row));
    auto* name = new QLabel(displayName(group), row);
    name->setObjectName(QStringLiteral("groupName"));
    // Plain text shows a group name that contains markup, such as "<b>", letter by letter; QLabel
    // would otherwise detect and render it.
    name->setTextFormat(Qt::PlainText);
    layout->addWidget(name, 1);
    return row;
}

}  // namespace

LectureGroupPanel::LectureGroupPanel(DataEnvironment& dataEnvironment, KTObject* lecture, QWidget* parent)
    : BasePanel(dataEnvironment, false, parent)
    , m_lecture(lecture)
{
    const auto strings = appStrings();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QWidget* header =
        makePanelHeader(QStringLiteral("groups"), strings->lectureMgmtPanelsEnrolledGroups(), &m_count, this);
    m_refresh = addHeaderButton(header, QStringLiteral("refresh"), strings->refresh());
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    connect(m_refresh, &QToolButton::clicked, this, &LectureGroupPanel::reload);
    layout->addWidget(header);
    m_holder = new QVBoxLayout();
    layout->addLayout(m_holder, 1);
    // Comes last because it ends in redraw, which writes to m_count and adds a widget to m_holder.
    reload();
}

void LectureGroupPanel::registerWithFactory(PanelFactory& factory)
{
    factory.registerBuilder(QStringLiteral("LectureGroupPanel"), [](const PanelBuildContext& context) -> BasePanel* {
        return new LectureGroupPanel(context.dataEnvironment, context.object);
    });
}

QString LectureGroupPanel::countText() const
{
    return m_count->text();
}

QStringList LectureGroupPanel::rowNames() const
{
    QStringList names;
    // Searches the current content, not the whole panel, where replaced content may still be
    // waiting for its deletion. An unnamed group comes back as its fallback text.
    for (const QLabel* name : m_content->findChildren<QLabel*>(QStringLiteral("groupName")))
        names << name->text();
    return names;
}

void LectureGroupPanel::reload()
{
    // A null object or one that is no lecture fails the cast, so m_groups stays as it was.
    const auto* lecture = dynamic_cast<const Lecture*>(m_lecture);
    if (const Course* course = lecture ? lecture->getCourse() : nullptr)
        m_groups = course->studentGroups();
    redraw();
}

void LectureGroupPanel::redraw()
{
    const auto strings = appStrings();
    m_count->setText(strings->lectureMgmtPanelsGroupCount(static_cast<int>(m_groups.size())));
    if (m_content) {
        // deleteLater acts once control is back in the event loop; hiding takes the old list off
        // the screen at once.
        m_content->hide();
        m_content->deleteLater();
    }
    if (m_groups.empty()) {
        m_content = makeEmptyState(QStringLiteral("group_off"), strings->lectureMgmtPanelsNoGroupsEnrolled(), {}, this);
    } else {
        QVBoxLayout* column = nullptr;
        m_content = makeScrollColumn(&column, this);
        for (const StudentGroup* group : m_groups)
            column->addWidget(groupRow(*group, column->parentWidget()));
        // The stretch takes the spare height, so a few rows stay together at the top.
        column->addStretch(1);
    }
    m_holder->addWidget(m_content);
}

}  // namespace kt
