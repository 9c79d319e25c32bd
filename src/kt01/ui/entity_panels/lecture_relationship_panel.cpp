/*
 * Edits the timing relations of one course lecture and keeps each added relation as a pair, one
 * half per direction. The upper section picks a kind and a target into m_kind and m_target; below
 * it the relations that start at the panel's lecture are listed by kind. Selections and edits end
 * in redraw, which brings the boxes, the add button and the list in line with those two fields and
 * the school's relations. The kKinds table sets the order of the kinds, their inverses and their
 * icons. A second, static panel at the end shows a title and one line of text.
 */
#include "kt01/ui/entity_panels/lecture_relationship_panel.h"

#include <algorithm>
#include <optional>

#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/environment/data_environment.h"
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/model_json.h"
#include "kt01/objects/school.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/entity_panels/panel_parts.h"
#include "kt01/ui/entity_panels/showing_state.h"
#include "kt01/ui/panels/panel_factory.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/theme/icons.h"

namespace kt {

namespace {

using model_json::idText;

// The kinds in the order the panel shows them everywhere, with their inverse and icon.
struct KindRow {
    RelationKind kind;
    // Inverses have to point back at each other: a relation is stored with its inverse, and the
    // mirror look-up relies on turning a kind round twice giving the same kind again. The two
    // same-day kinds are their own inverse.
    RelationKind inverse;
    const char* icon;
};

constexpr KindRow kKinds[] = {
    {RelationKind::alwaysBefore, RelationKind::alwaysAfter, "arrow_back"},
    {RelationKind::alwaysAfter, RelationKind::alwaysBefore, "arrow_forward"},
    {RelationKind::alwaysSameDay, RelationKind::alwaysSameDay, "today"},
    {RelationKind::neverBefore, RelationKind::neverAfter, "block"},
    {RelationKind::neverAfter, RelationKind::neverBefore, "block"},
    {RelationKind::neverSameDay, RelationKind::neverSameDay, "event_busy"},
};

const KindRow& rowOf(RelationKind kind)
{
    // The result of the search is used unchecked, so every RelationKind needs a row in kKinds; a
    // kind without one would read past the end of the table.
    return *std::ranges::find(kKinds, kind, &KindRow::kind);
}

QString kindLabel(RelationKind kind)
{
    const auto strings = appStrings();
    switch (kind) {
    case RelationKind::alwaysBefore:
        return strings->lectureMgmtPanelsAlwaysBefore();
    case RelationKind::alwaysAfter:
        return strings->lectureMgmtPanelsAlwaysAfter();
    case RelationKind::alwaysSameDay:
        return strings->lectureMgmtPanelsAlwaysSameDay();
    case RelationKind::neverBefore:
        return strings->lectureMgmtPanelsNeverBefore();
    case RelationKind::neverAfter:
        return strings->lectureMgmtPanelsNeverAfter();
    case RelationKind::neverSameDay:
        return strings->lectureMgmtPanelsNeverSameDay();
    }
    // Reached by a value outside the named kinds. The switch has no default, so compilers can warn
    // when a new kind lacks a label.
    return {};
}

// The course lecture whose relations the panel shows: the object, or the one a group lecture
// teaches; none for anything else.
CourseLecture* relationLectureOf(KTObject* object)
{
    if (auto* lecture = dynamic_cast<CourseLecture*>(object))
        return lecture;
    if (auto* groupLecture = dynamic_cast<GroupLecture*>(object))
        return groupLecture->courseLecture();
    // A null object ends here too, since both casts fail on it. The panel then has no lecture,
    // lists nothing and offers no targets.
    return nullptr;
}

QString courseNameOf(const CourseLecture& lecture)
{
    const Course* course = lecture.getCourse();
    return course ? course->name() : QString();
}

// Stores the relation from `first` to `second` and lists it on `first`. The school drops a
// relation equal to one it holds; `first` lists that one already.
void storeRelation(School& school, RelationKind kind, CourseLecture& first, const CourseLecture& second)
{
    std::unique_ptr<LectureRelation> relation = LectureRelation::create(kind);
    // The ids are kept as text made by idText; listedRelations compares with the same form, so
    // both places must go on using it.
    relation->lecture1ID = idText(first.id);
    relation->lecture2ID = idText(second.id);
    // The school takes over ownership, so the lecture is given the pointer the school returns. A
    // null result means that nothing was added and nothing is to be listed.
    if (LectureRelation* stored = school.addLectureRelation(std::move(relation)))
        first.addRelation(*stored);
}

// The relation seen from the other lecture, or none (a relation read without its pair).
LectureRelation* mirrorOf(const School& school, const LectureRelation& relation)
{
    const RelationKind inverse = inverseRelationKind(relation.kind());
    for (LectureRelation* held : school.lectureRelations()) {
        // The mirror of "3 always before 7" is "7 always after 3": ids swapped, kind inverted. The
        // pointer test matters for a same-day relation from a lecture to itself, which would
        // otherwise match as its own mirror.
        if (held != &relation && held->lecture1ID == relation.lecture2ID && held->lecture2ID == relation.lecture1ID
            && held->kind() == inverse)
            return held;
    }
    return nullptr;
}

QLabel* captionLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QPalette muted = label->palette();
    muted.setColor(QPalette::WindowText, AppColors::of(parent).textSecondary);
    label->setPalette(muted);
    return label;
}

// A caption above its drop-down; the pair fills its share of the row.
QWidget* labelledBox(const QString& caption, QComboBox* box, QWidget* parent)
{
    auto* field = new QWidget(parent);
    auto* column = new QVBoxLayout(field);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(captionLabel(caption, field));
    box->setParent(field);
    // The caption is a separate label without a buddy link, so the box is given the same text for
    // screen readers.
    box->setAccessibleName(caption);
    column->addWidget(box);
    return field;
}

}  // namespace

RelationKind inverseRelationKind(RelationKind kind)
{
    return rowOf(kind).inverse;
}

LectureRelationshipPanel::LectureRelationshipPanel(DataEnvironment& dataEnvironment, KTObject* object, QWidget* parent)
    : BasePanel(dataEnvironment, false, parent)
    , m_lecture(relationLectureOf(object))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Creates the two boxes and the add button, which redraw uses, so it has to run before the
    // first redraw.
    layout->addWidget(makeAddSection());
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(AppColors::of(this).border.name()));
    layout->addWidget(divider);
    m_holder = new QVBoxLayout();
    layout->addLayout(m_holder, 1);
    setPanelState(std::make_unique<ShowingCallbackState>(*this, [this] { redraw(); }));
    // Needs the add section and m_holder in place: it fills the boxes and puts the first content
    // into the holder.
    redraw();
}

void LectureRelationshipPanel::registerWithFactory(PanelFactory& factory)
{
    factory.registerBuilder(
        QStringLiteral("LectureRelationshipPanel"), [](const PanelBuildContext& context) -> BasePanel* {
            return new LectureRelationshipPanel(context.dataEnvironment, context.object);
        });
}

QWidget* LectureRelationshipPanel::makeAddSection()
{
    const auto strings = appStrings();
    auto* section = new QWidget(this);
    auto* row = new QHBoxLayout(section);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(8);

    m_kindBox = new QComboBox(section);
    // Both boxes share one font so that they, and the captions above them, line up.
    m_kindBox->setFont(TextStyles::sized(13));
    // Each item carries its kind as a number, so a choice is read from the item and redraw finds
    // the item by its kind, whatever its position.
    for (const KindRow& kind : kKinds)
        m_kindBox->addItem(kindLabel(kind.kind), static_cast<int>(kind.kind));
    // activated is sent for a choice by the user and not for setCurrentIndex, so redraw can set
    // the box without coming back here.
    connect(m_kindBox, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            selectKind(static_cast<RelationKind>(m_kindBox->itemData(index).toInt()));
    });
    row->addWidget(labelledBox(strings->standByDialogTypeLabel(), m_kindBox, section), 1, Qt::AlignBottom);

    m_targetBox = new QComboBox(section);
    m_targetBox->setFont(TextStyles::sized(13));
    // Long course and lecture names are cut, not allowed to widen the row.
    m_targetBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_targetBox->setMinimumContentsLength(12);
    m_targetBox->view()->setTextElideMode(Qt::ElideRight);
    m_targetBox->setPlaceholderText(strings->lectureMgmtPanelsTargetLecture());
    connect(m_targetBox, &QComboBox::activated, this, [this](int index) {
        // The items carry no data: the index counts in availableTargets, whose order fillTargets
        // used to fill the box. The range check covers a list that has become shorter since then.
        const std::vector<CourseLecture*> targets = availableTargets();
        if (index >= 0 && index < static_cast<int>(targets.size()))
            selectTarget(targets[static_cast<std::size_t>(index)]);
    });
    row->addWidget(labelledBox(strings->lectureMgmtPanelsTargetLecture(), m_targetBox, section), 1, Qt::AlignBottom);

    m_addButton =
        new QPushButton(Icons::icon(QStringLiteral("add"), 18, AppColors::of(section).accent), strings->add(), section);
    m_addButton->setObjectName(QStringLiteral("addRelationButton"));
    connect(m_addButton, &QPushButton::clicked, this, &LectureRelationshipPanel::addRelation);
    row->addWidget(m_addButton, 0, Qt::AlignBottom);
    return section;
}

std::vector<CourseLecture*> LectureRelationshipPanel::availableTargets() const
{
    std::vector<CourseLecture*> targets;
    if (!m_lecture)
        return targets;
    for (const Course* course : dataEnvironment().school().courses()) {
        for (CourseLecture* lecture : course->courseLectures()) {
            // Leaves out the panel's own lecture and those with a negative id. With own id 5 and
            // lectures -1, 5 and 8, the one target is 8.
            if (lecture->id != m_lecture->id && lecture->id >= 0)
                targets.push_back(lecture);
        }
    }
    return targets;
}

std::vector<LectureRelation*> LectureRelationshipPanel::listedRelations() const
{
    std::vector<LectureRelation*> listed;
    if (!m_lecture)
        return listed;
    const QString own = idText(m_lecture->id);
    const std::vector<LectureRelation*> relations = dataEnvironment().school().lectureRelations();
    // One pass over the relations per kind gives the order of kKinds and keeps the school's order
    // within a kind. makeRelationList depends on this grouping, because it starts a new title
    // whenever the kind changes.
    for (const KindRow& kind : kKinds) {
        for (LectureRelation* relation : relations) {
            // Takes the half that starts at this lecture; its mirror starts at the other lecture
            // and is listed in that one's panel.
            if (relation->kind() == kind.kind && relation->lecture1ID == own)
                listed.push_back(relation);
        }
    }
    return listed;
}

void LectureRelationshipPanel::selectKind(RelationKind kind)
{
    m_kind = kind;
    redraw();
}

void LectureRelationshipPanel::selectTarget(CourseLecture* target)
{
    // A target outside availableTargets, such as the panel's own lecture, does not last:
    // fillTargets, called by redraw, resets it to null. Passing null clears the choice.
    m_target = target;
    redraw();
}

void LectureRelationshipPanel::addRelation()
{
    if (!m_lecture || !m_target)
        return;
    School& school = dataEnvironment().school();
    // With lecture 3, target 7 and Always Before, this stores "3 always before 7" and the next
    // line "7 always after 3". If one half already exists, the other is still added, which
    // completes the pair.
    storeRelation(school, m_kind, *m_lecture, *m_target);
    storeRelation(school, inverseRelationKind(m_kind), *m_target, *m_lecture);
    // Clearing the target makes redraw disable the add button until another one is chosen. The
    // kind stays selected for the next relation.
    m_target = nullptr;
    redraw();
}

void LectureRelationshipPanel::deleteRelation(LectureRelation& relation)
{
    if (!m_lecture)
        return;
    School& school = dataEnvironment().school();
    // The mirror is looked up before anything is removed, while both halves are still in the
    // school's list.
    LectureRelation* mirror = mirrorOf(school, relation);
    school.removeLectureRelation(relation);
    // The relation is held in two places, the school's list and the list of its first lecture, and
    // has to leave both.
    m_lecture->deleteRelation(relation);
    if (mirror) {
        school.removeLectureRelation(*mirror);
        // The mirror is listed on the lecture where it starts, which is the second lecture of this
        // relation. If that lecture is not found, the mirror still leaves the school's list.
        if (CourseLecture* other = school.findCourseLectureById(relation.lecture2ID.value_or(QString())))
            other->deleteRelation(*mirror);
    }
    redraw();
}

void LectureRelationshipPanel::fillTargets()
{
    // The list is read afresh, and m_target is compared with it by address without being read
    // through, so a pointer to a lecture that is gone does no harm here.
    const std::vector<CourseLecture*> targets = availableTargets();
    // A target that left the school is no longer chosen.
    if (std::ranges::find(targets, m_target) == targets.end())
        m_target = nullptr;
    // Clearing and filling the box changes its current index several times; the blocker keeps
    // these steps from sending signals.
    const QSignalBlocker blocker(m_targetBox);
    m_targetBox->clear();
    for (const CourseLecture* target : targets)
        m_targetBox->addItem(courseNameOf(*target) + QStringLiteral(" - ") + target->name());
    const auto chosen = std::ranges::find(targets, m_target);
    // The position in the list equals the index in the box, so the third target gives 2. With no
    // target, -1 leaves nothing selected and the placeholder text shows.
    m_targetBox->setCurrentIndex(m_target ? static_cast<int>(chosen - targets.begin()) : -1);
}

void LectureRelationshipPanel::redraw()
{
    {
        // The inner block ends this blocker's life as soon as the kind is set, so the box sends
        // signals again for the rest of the redraw.
        const QSignalBlocker blocker(m_kindBox);
        m_kindBox->setCurrentIndex(m_kindBox->findData(static_cast<int>(m_kind)));
    }
    fillTargets();
    // Follows fillTargets, which may just have dropped the target; the other order could leave the
    // button enabled without one.
    m_addButton->setEnabled(m_target != nullptr);
    if (m_content) {
        // The old list lives on until the event loop deletes it, so it is hidden now to keep it
        // from showing beside the new one.
        m_content->hide();
        m_content->deleteLater();
    }
    const std::vector<LectureRelation*> relations = listedRelations();
    const auto strings = appStrings();
    m_content = relations.empty()
        ? makeEmptyState(QStringLiteral("link_off"), strings->lectureMgmtPanelsNoRelationshipsDefined(),
            strings->lectureMgmtPanelsAddRelationshipHint(), this, 48)
        : makeRelationList(relations);
    m_holder->addWidget(m_content);
}

QWidget* LectureRelationshipPanel::makeRelationList(const std::vector<LectureRelation*>& relations)
{
    QVBoxLayout* column = nullptr;
    QWidget* list = makeScrollColumn(&column, this);
    // The column's parent is the widget inside the scroll area; titles and rows are created on it
    // so that they scroll and are deleted with the list.
    QWidget* page = column->parentWidget();
    std::optional<RelationKind> shown;
    for (LectureRelation* relation : relations) {
        // The empty optional differs from every kind, so the first relation gets a title. Two
        // Always Before relations followed by one Always Same Day give titles above the first and
        // the third.
        if (relation->kind() != shown) {
            shown = relation->kind();
            auto* title = makeSectionTitle(kindLabel(*shown), page);
            title->setObjectName(QStringLiteral("relationKindTitle"));
            column->addWidget(title);
        }
        column->addWidget(makeRelationRow(*relation, page));
    }
    return list;
}

QWidget* LectureRelationshipPanel::makeRelationRow(LectureRelation& relation, QWidget* parent)
{
    const AppColors colors = AppColors::of(this);
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("relationRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(16);
    layout->addWidget(new IconLabel(QString::fromLatin1(rowOf(relation.kind()).icon), 24, colors.accent, row));

    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    // Relations name course lectures; a look-up among all lectures would find a group lecture
    // that happens to carry the same id first.
    const CourseLecture* other =
        dataEnvironment().school().findCourseLectureById(relation.lecture2ID.value_or(QString()));
    // A relation whose second lecture cannot be found still gets its row, under a general
    // "unknown" text, so that it can be deleted.
    auto* name = new QLabel(other ? other->name() : appStrings()->specializedPanelsUnknown(), row);
    name->setObjectName(QStringLiteral("relationTarget"));
    name->setTextFormat(Qt::PlainText);
    texts->addWidget(name);
    if (other && other->getCourse()) {
        QLabel* course = captionLabel(courseNameOf(*other), row);
        course->setObjectName(QStringLiteral("relationCourse"));
        texts->addWidget(course);
    }
    layout->addLayout(texts, 1);

    auto* remove = new QToolButton(row);
    remove->setObjectName(QStringLiteral("deleteRelationButton"));
    remove->setAutoRaise(true);
    remove->setIconSize(QSize(18, 18));
    remove->setIcon(Icons::icon(QStringLiteral("delete"), 18, colors.danger));
    remove->setToolTip(appStrings()->lectureMgmtPanelsRemoveRelationship());
    remove->setAccessibleName(remove->toolTip());
    // The redraw after the deletion drops this row later (deleteLater), not under the click.
    connect(remove, &QToolButton::clicked, this, [this, target = &relation] { deleteRelation(*target); });
    layout->addWidget(remove);
    return row;
}

// Builds its widgets once and sets no panel state, as its content depends on no object and does
// not change with the data.
SessionRelationsPanel::SessionRelationsPanel(DataEnvironment& dataEnvironment, QWidget* parent)
    : BasePanel(dataEnvironment, false, parent)
{
    const auto strings = appStrings();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        makePanelHeader(QStringLiteral("link"), strings->lectureMgmtPanelsSessionRelationships(), nullptr, this));
    auto* text = new QLabel(strings->lectureMgmtPanelsSessionRelationshipsDisplay(), this);
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text, 1);
}

void SessionRelationsPanel::registerWithFactory(PanelFactory& factory)
{
    factory.registerBuilder(
        QStringLiteral("SessionRelationsPanel"), [](const PanelBuildContext& context) -> BasePanel* {
            // Passes on the environment and ignores the context's object, so the panel looks the
            // same whatever it is opened for.
            return new SessionRelationsPanel(context.dataEnvironment);
        });
}

}  // namespace kt
