/*
 * Shows the school's totals in a two-column table. The counts are not kept between draws: redraw
 * reads them from the school and rebuilds header and table each time. The state object triggers it
 * when the panel is shown and on data changes while it is visible, and the Refresh button does so
 * on demand.
 */
#include "kt01/ui/working_panels/school_statistics_panel.h"

#include <exception>
#include <utility>

#include <QHash>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/environment/data_environment.h"
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/school.h"
#include "kt01/objects/school_display_name.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/entity_panels/panel_parts.h"
#include "kt01/ui/panels/panel_factory.h"
#include "kt01/ui/working_panels/statistics_parts.h"
#include "kt01/utils/console.h"

namespace kt {
namespace {

class SchoolStatisticsState : public BasePanelState {
public:
    explicit SchoolStatisticsState(SchoolStatisticsPanel& panel)
        : BasePanelState(panel)
        , m_panel(panel)
    {
    }
    void onDataChanged(const DataChange&) override
    {
        // A hidden panel skips the work, since onPanelShowing redraws it before it is seen again.
        if (m_panel.isVisible())
            m_panel.redraw();
    }
    void onPanelShowing() override { m_panel.redraw(); }

private:
    SchoolStatisticsPanel& m_panel;
};

// Asks the session's lecture, else the group lecture its lecture id names; none when neither
// can say.
std::optional<bool> isLective(const Session& session, const QHash<QString, const GroupLecture*>& groupLectures)
{
    const KTObject* lecture = session.getLecture();
    if (const auto* groupLecture = dynamic_cast<const GroupLecture*>(lecture))
        return groupLecture->isLective();
    if (const auto* courseLecture = dynamic_cast<const CourseLecture*>(lecture))
        return courseLecture->isLective();
    // A session without a lecture id looks up a null string, which no key matches because the keys
    // are decimal numbers.
    if (const auto found = groupLectures.find(session.lectureID.value_or(QString())); found != groupLectures.end())
        return (*found)->isLective();
    return std::nullopt;
}

}  // namespace

SchoolStatisticsPanel::SchoolStatisticsPanel(DataEnvironment& dataEnvironment, QWidget* parent)
    : BasePanel(dataEnvironment, false, parent)
{
    setPanelState(std::make_unique<SchoolStatisticsState>(*this));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    redraw();
}

void SchoolStatisticsPanel::registerWithFactory(PanelFactory& factory)
{
    factory.registerBuilder(QStringLiteral("SchoolStatisticsPanel"),
        [](const PanelBuildContext& context) { return new SchoolStatisticsPanel(context.dataEnvironment); });
}

// Adds up the lectures held by the courses, so group lectures are not part of the figure: courses
// with 3 and 4 lectures give 7.
int SchoolStatisticsPanel::countLectures(const School& school)
{
    int count = 0;
    for (const Course* course : school.courses())
        count += static_cast<int>(course->courseLectures().size());
    return count;
}

int SchoolStatisticsPanel::countUnplacedSessions(const School& school)
{
    // Indexed once by id as text, the form session.lectureID has, so that sessions need no search
    // through the list.
    QHash<QString, const GroupLecture*> groupLectures;
    for (const GroupLecture* lecture : school.getGroupLectures())
        groupLectures.insert(QString::number(lecture->id), lecture);
    int count = 0;
    for (const Session* session : school.sessions()) {
        // Both conditions must hold: a session with another status is left out even when it has no
        // place.
        if (session->status != SessionStatus::free || session->isScheduled())
            continue;
        // When neither the lecture nor the id settles the question, the session is not counted.
        if (isLective(*session, groupLectures).value_or(false))
            ++count;
    }
    Console::print(QStringLiteral("[STATS] Total free lective sessions: ") + QString::number(count));
    return count;
}

void SchoolStatisticsPanel::redraw()
{
    // The header goes too, and with it the Refresh button; both parts are then added again in
    // order, header first.
    delete m_header;
    delete m_content;
    const auto strings = appStrings();
    const School& school = dataEnvironment().school();
    const StatisticsHeader header =
        makeStatisticsHeader(schoolDisplayName(school, strings->schoolTreeViewNewTimetable()),
            strings->statisticsPanelOverallSystemMetrics(), strings->statisticsPanelRefreshStatistics(), this);
    // Queued because redraw deletes the button that sent the click; a direct call would destroy it
    // while its signal is still being delivered.
    connect(header.refresh, &QToolButton::clicked, this, &SchoolStatisticsPanel::redraw, Qt::QueuedConnection);
    m_header = header.bar;
    m_layout->addWidget(m_header);

    // The table takes its row count from this array, so a new figure needs only a new entry here.
    const std::pair<QString, int> rows[] = {
        {strings->courses(), static_cast<int>(school.courses().size())},
        {strings->applyScopeGroupsHeader(), static_cast<int>(school.studentGroups().size())},
        {strings->lectures(), countLectures(school)},
        {strings->professors(), static_cast<int>(school.professors().size())},
        {strings->rooms(), static_cast<int>(school.rooms().size())},
        {strings->meetings(), static_cast<int>(school.meetings().size())},
        {strings->statisticsPanelUnplacedSessions(), countUnplacedSessions(school)},
    };
    QVBoxLayout* column = nullptr;
    m_content = makeScrollColumn(&column, this);
    // Also points m_table at the new table; the former one was deleted with the old content.
    column->addWidget(makeStatisticsTable({strings->multiEntityPanelsEntity(), strings->statisticsPanelSchoolCount()},
        static_cast<int>(std::size(rows)), &m_table, column->parentWidget()));
    for (int r = 0; r < static_cast<int>(std::size(rows)); ++r) {
        m_table->setItem(r, 0, new QTableWidgetItem(rows[r].first));
        auto* count = new QTableWidgetItem(QString::number(rows[r].second));
        // font() returns a copy, so the bold version has to be set back on the item.
        QFont bold = count->font();
        bold.setBold(true);
        count->setFont(bold);
        m_table->setItem(r, 1, count);
    }
    m_layout->addWidget(m_content, 1);
}

}  // namespace kt
