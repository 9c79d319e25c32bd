/*
 * Shows one row of session boxes per lecture, lets the user pick one session in each row, and
 * joins the picked sessions into a multi-session or takes them out of one. loadLectures turns the
 * given objects into rows, clears the picks and ends in redraw, which rebuilds everything below
 * the toolbar. Rows, picks and error message are the shared state: a tap or an operation changes
 * them first and redraws afterwards. Picks are kept as pairs of lecture id and session id and
 * looked up again at each use. An operation changes the school, then reloads the rows and tells
 * the document.
 */
#include "kt01/ui/synchronisation/synchronisation_panel.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/environment/data_environment.h"
#include "kt01/fix_sessions/fix_sessions_model.h"
#include "kt01/objects/course.h"
#include "kt01/objects/group_multi_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/multi_session.h"
#include "kt01/objects/student_group.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/time/time_collection.h"
#include "kt01/ui/entity_panels/panel_parts.h"
#include "kt01/ui/panels/flow_layout.h"
#include "kt01/ui/panels/panel_factory.h"
#include "kt01/ui/synchronisation/sync_session_box.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/theme/icons.h"
#include "kt01/ui/theme/material_icons.h"

// The lecture checks after a synchronisation are for developers; off unless asked for.
Q_LOGGING_CATEGORY(lcSynchronisation, "kt.synchronisation", QtWarningMsg)

namespace kt {

namespace {

// The course lecture id as a number: 0 for a text that is none; none without an id.
std::optional<qint64> courseLectureNumber(const GroupLecture& lecture)
{
    const std::optional<QString>& id = lecture.getCourseLectureID();
    if (!id)
        return std::nullopt;
    bool ok = false;
    const qint64 number = id->toLongLong(&ok);
    return ok ? number : 0;
}

// Lunch (-10) and Break (-11) are never synchronised.
bool isSpecial(const GroupLecture& lecture)
{
    // A lecture without an id, or with a text that is no number, counts as 0 and so as ordinary;
    // "-10" gives -10 and is special, as is any other negative number.
    return courseLectureNumber(lecture).value_or(0) < 0;
}

bool isPlainMulti(const Session& session)
{
    return FixSessionsModel::isPlainMultiSession(session);
}

bool sameCollection(const TimeCollection* a, const TimeCollection* b)
{
    // Two lectures without a collection agree, one with and one without do not, and two separate
    // objects with the same id count as the same collection.
    return a == b || (a && b && a->id == b->id);
}

std::optional<qint64> idOf(const KTObject* object)
{
    // Null becomes an empty value, so two absent objects compare as equal in sharedResource.
    return object ? std::optional<qint64>(object->id) : std::nullopt;
}

// The state of the page reacts to nothing but being shown: it reloads then.
class SynchronisationPanelState : public BasePanelState {
public:
    explicit SynchronisationPanelState(SynchronisationPanel& panel)
        : BasePanelState(panel)
        , m_panel(panel)
    {
    }
    // Showing the page again therefore drops the picks and any message left from before.
    void onPanelShowing() override { m_panel.loadLectures(); }

private:
    SynchronisationPanel& m_panel;
};

}  // namespace

SynchronisationPanel::SynchronisationPanel(DataEnvironment& dataEnvironment, EntityList objects, QWidget* parent)
    : BasePanel(dataEnvironment, false, parent)
    , m_objects(std::move(objects))
{
    setPanelState(std::make_unique<SynchronisationPanelState>(*this));
    // Layout and toolbar have to exist before loadLectures, because its redraw writes to the title
    // and the two buttons and inserts into the layout.
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(makeToolbar());
    loadLectures();
}

void SynchronisationPanel::registerWithFactory(PanelFactory& factory)
{
    factory.registerBuilder(QStringLiteral("SynchronisationPanel"), [](const PanelBuildContext& context) {
        return new SynchronisationPanel(context.dataEnvironment, context.objects);
    });
}

std::vector<Session*> SynchronisationPanel::rowSessions(const GroupLecture& lecture)
{
    // A sub-lecture's row shows the sessions of the lecture it belongs to, or none if it has no
    // such lecture. Drawing, picking and looking up sessions go through this method, so that they
    // agree on what a row holds.
    if (const auto* sub = dynamic_cast<const GroupSubLecture*>(&lecture))
        return sub->getLecture() ? sub->getLecture()->getSessions() : std::vector<Session*>{};
    return lecture.getSessions();
}

// ---- State ----

void SynchronisationPanel::loadLectures()
{
    std::vector<GroupLecture*> rows;
    // Keeps one row per lecture id. A later object with a known id replaces the pointer but keeps
    // the place: objects 1, 2 and 1 again give the rows 1, 2, with the last object seen for 1.
    const auto put = [&rows](GroupLecture* lecture) {
        const auto same = [lecture](const GroupLecture* row) { return row->id == lecture->id; };
        if (auto found = std::find_if(rows.begin(), rows.end(), same); found != rows.end())
            *found = lecture;
        else
            rows.push_back(lecture);
    };
    for (KTObject* object : m_objects) {
        auto* lecture = dynamic_cast<GroupLecture*>(object);
        // Objects that are no group lectures, special ones and inactive ones get no row. The
        // partners added below do not pass this filter, which is why canSync tests isSpecial once
        // more.
        if (!lecture || isSpecial(*lecture) || !lecture->active)
            continue;
        put(lecture);
        for (GroupLecture* partner : lecture->getSynchLectures())
            put(partner);
    }
    // The rows must be in place before the mismatch check, which reads them, and the picks must be
    // cleared before redraw, which sets the buttons from them.
    m_lectures = std::move(rows);
    m_errorMessage = timeCollectionMismatch();
    m_selection.clear();
    redraw();
}

std::optional<QString> SynchronisationPanel::timeCollectionMismatch() const
{
    // Comparing each row with the first is enough to find a difference; the message names the
    // first row that deviates. The check covers the rows shown, not just the picked ones.
    if (m_lectures.size() < 2)
        return std::nullopt;
    const TimeCollection* first = m_lectures.front()->getTimeCollection();
    for (std::size_t i = 1; i < m_lectures.size(); ++i) {
        if (!sameCollection(m_lectures[i]->getTimeCollection(), first))
            return appStrings()->synchronisationPanelDifferentTimeCollection(m_lectures[i]->getDescription());
    }
    return std::nullopt;
}

GroupLecture* SynchronisationPanel::findLecture(qint64 lectureId) const
{
    const auto found = std::find_if(
        m_lectures.begin(), m_lectures.end(), [lectureId](const GroupLecture* row) { return row->id == lectureId; });
    return found == m_lectures.end() ? nullptr : *found;
}

bool SynchronisationPanel::isSessionSelected(const GroupLecture& lecture, const Session& session) const
{
    // Both ids must match, since the same multi-session can stand in several rows and is picked in
    // each of them separately.
    return std::any_of(m_selection.begin(), m_selection.end(),
        [&](const auto& entry) { return entry.first == lecture.id && entry.second == session.id; });
}

Session* SynchronisationPanel::selectedSessionOf(const GroupLecture& lecture) const
{
    // Turns the stored id back into a session of the row. The result is null if nothing is picked
    // there or the row no longer holds that session.
    for (const auto& [lectureId, sessionId] : m_selection) {
        if (lectureId != lecture.id)
            continue;
        for (Session* session : rowSessions(lecture)) {
            if (session->id == sessionId)
                return session;
        }
    }
    return nullptr;
}

void SynchronisationPanel::select(const GroupLecture& lecture, std::optional<qint64> sessionId)
{
    // Keeps at most one pick per lecture: no session id removes the entry, another id replaces it
    // in place, and a new lecture is appended. With (1, 10) stored, picking 11 in lecture 1 leaves
    // (1, 11).
    const auto entry = std::find_if(
        m_selection.begin(), m_selection.end(), [&](const auto& item) { return item.first == lecture.id; });
    if (!sessionId) {
        if (entry != m_selection.end())
            m_selection.erase(entry);
    } else if (entry != m_selection.end()) {
        entry->second = *sessionId;
    } else {
        m_selection.emplace_back(lecture.id, *sessionId);
    }
}

std::vector<GroupLecture*> SynchronisationPanel::rowsHolding(const Session& session) const
{
    std::vector<GroupLecture*> holding;
    for (GroupLecture* row : m_lectures) {
        const std::vector<Session*> sessions = rowSessions(*row);
        if (std::any_of(sessions.begin(), sessions.end(), [&](const Session* s) { return s->id == session.id; }))
            holding.push_back(row);
    }
    return holding;
}

void SynchronisationPanel::onSessionTap(GroupLecture& lecture, Session& session)
{
    // Read before select changes the picks, because the linked rows below must go the same way as
    // the tapped one.
    const bool unpick = isSessionSelected(lecture, session);
    select(lecture, unpick ? std::nullopt : std::optional<qint64>(session.id));
    // A multi-session is picked or dropped in all rows that hold it. If multi-session 40 stands in
    // rows 1 and 2, a tap in row 1 stores (1, 40) and (2, 40), and a second tap in either row
    // removes both. The tapped row is set twice with the same value, which changes nothing.
    if (isPlainMulti(session)) {
        for (GroupLecture* row : rowsHolding(session))
            select(*row, unpick ? std::nullopt : std::optional<qint64>(session.id));
    }
    redraw();
}

bool SynchronisationPanel::canSync() const
{
    // A message on display blocks synchronising until it is dismissed or the rows are loaded
    // again.
    if (m_errorMessage || m_selection.size() < 2)
        return false;
    // Picks whose row is gone are passed over, so the size of the selection is not enough and the
    // usable ones are counted. A single pick that is special, locked, already a multi-session or
    // no longer found refuses the whole set.
    int counted = 0;
    for (const auto& [lectureId, sessionId] : m_selection) {
        const GroupLecture* lecture = findLecture(lectureId);
        if (!lecture)
            continue;
        const Session* session = selectedSessionOf(*lecture);
        if (isSpecial(*lecture) || !session || isPlainMulti(*session) || session->status == SessionStatus::locked)
            return false;
        ++counted;
    }
    return counted >= 2;
}

bool SynchronisationPanel::canDesync() const
{
    // One picked multi-session is enough here, while synchronising needs two ordinary sessions.
    return !selectedPairs(true).empty();
}

// The flag chooses the kind wanted: true for multi-sessions, false for ordinary sessions. Picks
// whose row or session cannot be found are left out, so both pointers of a returned pair are set,
// and the pairs keep the order of the picks.
std::vector<SynchronisationPanel::Pair> SynchronisationPanel::selectedPairs(bool multiSessions) const
{
    std::vector<Pair> pairs;
    for (const auto& [lectureId, sessionId] : m_selection) {
        GroupLecture* lecture = findLecture(lectureId);
        Session* session = lecture ? selectedSessionOf(*lecture) : nullptr;
        if (session && isPlainMulti(*session) == multiSessions)
            pairs.push_back({lecture, session});
    }
    return pairs;
}

// The first teacher (or room) two selected lectures of different groups share.
const KTObject* SynchronisationPanel::sharedResource(bool professors) const
{
    struct Record {
        std::optional<qint64> courseId;
        std::optional<qint64> groupId;
        std::vector<KTObject*> resources;
    };
    std::vector<Record> records;
    for (const auto& entry : m_selection) {
        const GroupLecture* lecture = findLecture(entry.first);
        if (!lecture)
            continue;
        const StudentGroup* group = lecture->getGroup();
        // Course and group ids together tell whether two lectures belong to the same group; both
        // stay empty for a lecture without a group.
        Record record{idOf(group ? group->getCourse() : nullptr), idOf(group), {}};
        if (professors) {
            for (Professor* professor : lecture->getProfessors())
                record.resources.push_back(professor);
        } else {
            // These are the rooms assigned to the lecture; rooms named by a single session play no
            // part here.
            for (Room* room : lecture->getAssignedRooms())
                record.resources.push_back(room);
        }
        records.push_back(std::move(record));
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        for (std::size_t j = i + 1; j < records.size(); ++j) {
            // Lectures of the same group may share a teacher or room. With teacher 7 in two
            // lectures of group 3 nothing is reported, but with teacher 7 in groups 3 and 4 that
            // teacher is returned. Two lectures without a group count as the same group.
            if (records[i].courseId == records[j].courseId && records[i].groupId == records[j].groupId)
                continue;
            for (const KTObject* mine : records[i].resources) {
                for (const KTObject* theirs : records[j].resources) {
                    // Compared by id, so two objects standing for one teacher still match.
                    if (mine && theirs && mine->id == theirs->id)
                        return mine;
                }
            }
        }
    }
    return nullptr;
}

// Why the pairs cannot be synchronised, checked before any session is touched.
std::optional<QString> SynchronisationPanel::synchronisationRefusal(const std::vector<Pair>& pairs) const
{
    // Expects at least one pair, as the length check takes the first one; doSynchronize passes two
    // or more. The first reason found wins, in the order collections, teachers, rooms, lengths.
    const auto strings = appStrings();
    // Dismissing the banner does not make the collections agree.
    if (auto mismatch = timeCollectionMismatch())
        return mismatch;
    if (const KTObject* professor = sharedResource(true))
        return strings->synchronisationPanelSharedProfessor(professor->getName());
    if (const KTObject* room = sharedResource(false)) {
        const QString name = room->getName();
        return strings->synchronisationPanelSharedRoom(
            name.isEmpty() ? strings->synchronisationPanelRoomNumber(QString::number(room->id)) : name);
    }
    // The first session sets the length for the rest: 2, 2 and 3 are refused.
    const int length = pairs.front().session->getLength();
    if (std::any_of(pairs.begin(), pairs.end(), [length](const Pair& p) { return p.session->getLength() != length; }))
        return strings->synchronisationPanelSameDurationRequired();
    std::vector<Session*> sessions;
    for (const Pair& pair : pairs)
        sessions.push_back(pair.session);
    // The multi-session refuses what the checks above cannot see (a session's own grid or length).
    const MultiSession empty;
    // The question is put to an empty local multi-session that does not enter the school, so a
    // refusal leaves nothing to undo.
    if (const auto refused = empty.firstRefusal(sessions)) {
        // Finds the pair of the refused session in order to name its lecture. The result is used
        // without a test for the end, so the sessions asked about must be exactly those of the
        // pairs.
        const auto owner =
            std::find_if(pairs.begin(), pairs.end(), [&](const Pair& p) { return p.session == refused->session; });
        return refused->timeCollection
            ? strings->synchronisationPanelDifferentTimeCollection(owner->lecture->getDescription())
            : strings->synchronisationPanelSameDurationRequired();
    }
    return std::nullopt;
}

void SynchronisationPanel::doSynchronize()
{
    // Checked again here because the button's state dates from the last redraw.
    if (!canSync())
        return;
    const std::vector<Pair> pairs = selectedPairs(false);
    if (pairs.size() < 2)
        return;
    // A refusal keeps the picks and changes no session; the message appears in the banner.
    if (auto refusal = synchronisationRefusal(pairs)) {
        m_errorMessage = std::move(refusal);
        redraw();
        return;
    }
    synchronise(pairs);
    afterOperation(QStringLiteral("Synchronized sessions"));
    // Has to follow afterOperation, whose loadLectures sets the message anew.
    m_errorMessage.reset();
    redraw();
}

void SynchronisationPanel::synchronise(const std::vector<Pair>& pairs)
{
    School& school = dataEnvironment().school();
    // The cast holds because the object handed in is a MultiSession. The school takes ownership
    // and returns a plain pointer; on null the method leaves before a session is touched.
    auto* multi = static_cast<MultiSession*>(school.addSession(std::make_unique<MultiSession>()));
    if (!multi)
        return;
    // Each session loses its status and its place before it joins: day and hour become -1, and the
    // old place is not recorded here.
    for (const Pair& pair : pairs) {
        pair.session->status = SessionStatus::free;
        pair.session->notifyListeners();
        pair.session->day = -1;
        pair.session->hour = -1;
        school.moveToMultiSession(*multi, *pair.session);
    }
    // A second pass, once all sessions have moved, looks at whether each lecture lists the
    // multi-session. The lecture's ids are texts, hence the conversion: id 40 is searched as "40".
    const QString multiId = QString::number(multi->id);
    for (const Pair& pair : pairs) {
        const QStringList ids = pair.lecture->sessionIDs();
        const QString who = QStringLiteral("lecture \"%1\" (id=%2)").arg(pair.lecture->name()).arg(pair.lecture->id);
        if (ids.contains(multiId)) {
            qCDebug(lcSynchronisation).noquote()
                << QStringLiteral("SYNC OK: %1 already has MS id=%2").arg(who, multiId);
            continue;
        }
        qCDebug(lcSynchronisation).noquote()
            << QStringLiteral("SYNC FIX: %1 missing MS id=%2 in sessionIDs=[%3]. Calling replaceSession(session.id=%4, "
                              "ms.id=%2)")
                   .arg(who, multiId, ids.join(QStringLiteral(", ")), QString::number(pair.session->id));
        // Reached only by a lecture whose list still lacks the multi-session; there it takes the
        // place of the single session.
        pair.lecture->replaceSession(*pair.session, *multi);
    }
}

void SynchronisationPanel::doDesynchronize()
{
    School& school = dataEnvironment().school();
    // A picked row takes out just the child whose parent is that row's lecture, and the search
    // stops at the first such child. Since a tap picks a multi-session in every row holding it,
    // all those rows are visited.
    for (const Pair& pair : selectedPairs(true)) {
        // This cast relies on selectedPairs(true) returning nothing but sessions that passed
        // isPlainMulti.
        auto* multi = static_cast<MultiSession*>(pair.session);
        for (Session* child : multi->getChildSessions(MultiSession::kEveryWeek)) {
            if (child->getParentLecture() == pair.lecture) {
                school.releaseFromMultiSession(*multi, *child);
                break;
            }
        }
    }
    afterOperation(QStringLiteral("Desynchronized sessions"));
    // The redraw inside afterOperation ran before the groups rebuilt their session lists, so the
    // rows are drawn once more.
    redraw();
}

// The rows and their groups' session lists are rebuilt, and the document hears of the change:
// sessions were freed and moved off the grid.
void SynchronisationPanel::afterOperation(const QString& description)
{
    // Collected before loadLectures replaces the rows. Each group is taken once by id, so two rows
    // of one group lead to a single refresh, and rows without a group are passed over.
    std::vector<StudentGroup*> groups;
    for (const GroupLecture* lecture : m_lectures) {
        StudentGroup* group = lecture->getGroup();
        if (group && std::none_of(groups.begin(), groups.end(), [group](auto* g) { return g->id == group->id; }))
            groups.push_back(group);
    }
    loadLectures();
    for (StudentGroup* group : groups)
        group->refreshSessions();
    // Sent after rows and groups are rebuilt, so that whoever listens finds the new session lists.
    dataEnvironment().broadcastChange(
        DataChange(ChangeType::updated, change_entity::schedule, std::nullopt, std::nullopt, description));
    dataEnvironment().markValidationStale(true);
}

void SynchronisationPanel::dismissError()
{
    // canSync refuses while a message is set, so this redraw can enable the button again if the
    // picks allow it.
    m_errorMessage.reset();
    redraw();
}

// ---- View ----

QWidget* SynchronisationPanel::makeToolbar()
{
    // Built once by the constructor; redraw changes just the title and the enabled state of the
    // buttons.
    const auto strings = appStrings();
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("synchronisationToolbar"));
    const AppColors colours = AppColors::of(this);
    // The object name limits the style to the bar itself; a rule without it would also reach the
    // label and buttons inside.
    bar->setStyleSheet(QStringLiteral("#synchronisationToolbar { background: %1; border-bottom: 1px solid %2; }")
                           .arg(colours.surface.name(), colours.border.name()));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);
    m_title = new QLabel(bar);
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    row->addWidget(m_title, 1);
    m_synchronize = new QPushButton(
        Icons::icon(materialIconName(icons::layers), 18, Qt::white), strings->synchronisationPanelSynchronize(), bar);
    m_synchronize->setDefault(true);
    m_synchronize->setAccessibleName(strings->synchronisationPanelSynchronize());
    m_desynchronize = new QPushButton(Icons::icon(materialIconName(icons::layersClear), 18, colours.accent),
        strings->synchronisationPanelDesynchronize(), bar);
    m_desynchronize->setAccessibleName(strings->synchronisationPanelDesynchronize());
    row->addWidget(m_synchronize);
    row->addWidget(m_desynchronize);
    connect(m_synchronize, &QPushButton::clicked, this, &SynchronisationPanel::doSynchronize);
    connect(m_desynchronize, &QPushButton::clicked, this, &SynchronisationPanel::doDesynchronize);
    return bar;
}

// Needs m_errorMessage to be set, as its text is read without a test; redraw calls this only then.
QWidget* SynchronisationPanel::makeBanner()
{
    const AppColors colours = AppColors::of(this);
    auto* banner = new QFrame(this);
    banner->setObjectName(QStringLiteral("synchronisationBanner"));
    banner->setStyleSheet(
        QStringLiteral("#synchronisationBanner { background: %1; }").arg(colours.danger.lighter(185).name()));
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    row->addWidget(new IconLabel(materialIconName(icons::warning), 20, colours.danger, banner), 0, Qt::AlignTop);
    auto* text = new QLabel(*m_errorMessage, banner);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    auto* dismiss = new QPushButton(appStrings()->synchronisationPanelDismiss(), banner);
    dismiss->setFlat(true);
    row->addWidget(dismiss, 0, Qt::AlignTop);
    connect(dismiss, &QPushButton::clicked, this, &SynchronisationPanel::dismissError);
    return banner;
}

QWidget* SynchronisationPanel::makeRow(GroupLecture& lecture, QWidget* parent)
{
    const AppColors colours = AppColors::of(this);
    auto* row = new QWidget(parent);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* square = new QFrame(row);
    square->setFixedSize(12, 12);
    square->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 2px;").arg(sync_box::lectureColour(lecture).name()));
    header->addWidget(square);
    auto* name = new QLabel(row);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    // The bold font is set first because the text is measured with the label's font. A description
    // wider than 520 pixels is cut with an ellipsis, and the tooltip holds it in full.
    name->setText(name->fontMetrics().elidedText(lecture.getDescription(), Qt::ElideRight, 520));
    name->setToolTip(lecture.getDescription());
    header->addWidget(name, 1);
    if (lecture.getNumSynchronisations() > 0) {
        auto* badge = new QLabel(appStrings()->synchronisationPanelSyncedCount(lecture.getNumSynchronisations()), row);
        badge->setObjectName(QStringLiteral("syncedBadge"));
        badge->setStyleSheet(QStringLiteral("#syncedBadge { background: %1; color: %2; border-radius: 10px; "
                                            "padding: 2px 8px; }")
                                 .arg(colours.accentSoft.name(), colours.accent.name()));
        header->addWidget(badge);
    }
    column->addLayout(header);
    const std::vector<Session*> sessions = rowSessions(lecture);
    if (sessions.empty()) {
        auto* none = new QLabel(appStrings()->synchronisationPanelNoSessions(), row);
        QFont italic = none->font();
        italic.setItalic(true);
        none->setFont(italic);
        none->setStyleSheet(QStringLiteral("color: %1;").arg(colours.textSecondary.name()));
        column->addWidget(none);
    }
    auto* boxes = new QWidget(row);
    auto* flow = new FlowLayout(8, 8, boxes);
    flow->setContentsMargins(0, 0, 0, 0);
    for (Session* session : sessions) {
        // The callback keeps the lecture and the session themselves, so a box must not outlast
        // them; redraw replaces the boxes whenever rows or picks change.
        auto* box = new SyncSessionBox(
            lecture, *session, isSessionSelected(lecture, *session),
            [this, &lecture, session] { onSessionTap(lecture, *session); }, boxes);
        flow->addWidget(box);
        // Kept for sessionBoxes under the lecture's id. The pointers do not own the boxes, which
        // are children of the container widget.
        m_boxes[lecture.id].push_back(box);
    }
    column->addWidget(boxes);
    auto* divider = new QFrame(row);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(colours.border.name()));
    column->addWidget(divider);
    return row;
}

std::vector<SyncSessionBox*> SynchronisationPanel::sessionBoxes(const GroupLecture& lecture) const
{
    const auto found = m_boxes.find(lecture.id);
    return found == m_boxes.end() ? std::vector<SyncSessionBox*>{} : found->second;
}

// Rows, picks and message must be final before this runs, as the title, both buttons, the banner
// and the boxes are all derived from them.
void SynchronisationPanel::redraw()
{
    const auto strings = appStrings();
    m_title->setText(strings->synchronisationPanelHeader(static_cast<qint64>(m_lectures.size())));
    m_synchronize->setEnabled(canSync());
    m_desynchronize->setEnabled(canDesync());
    // The old widgets go once the tap that led here has returned.
    for (QWidget* old : {m_banner, m_content}) {
        if (old) {
            // Hidden at once, because deleteLater leaves the widget in place until control is back
            // in the event loop, and old and new content would show together.
            old->hide();
            old->deleteLater();
        }
    }
    m_banner = m_errorMessage ? makeBanner() : nullptr;
    // Index 1 is right below the toolbar and ahead of the old content, which may still be in the
    // layout.
    if (m_banner)
        m_layout->insertWidget(1, m_banner);
    // Cleared before the rows are built, so that sessionBoxes does not return boxes about to be
    // deleted.
    m_boxes.clear();
    if (m_lectures.empty()) {
        m_content =
            makeEmptyState(materialIconName(icons::layersClear), strings->synchronisationPanelNoLecturesAvailable(),
                strings->synchronisationPanelSelectMultipleLectures(), this);
    } else {
        QVBoxLayout* column = nullptr;
        m_content = makeScrollColumn(&column, this);
        for (GroupLecture* lecture : m_lectures)
            column->addWidget(makeRow(*lecture, column->parentWidget()));
        // The stretch takes up the spare height and keeps a few rows at the top.
        column->addStretch(1);
    }
    m_layout->addWidget(m_content, 1);
}

}  // namespace kt
