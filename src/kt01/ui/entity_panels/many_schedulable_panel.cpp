/*
 * Compares the sessions of several chosen entities and reports the times at which more than one
 * session starts. detectConflicts gathers the starts of the entities in m_entities, keeps the
 * shared ones in m_conflicts and calls redraw; it runs on construction, on the refresh button and
 * when the panel is shown. redraw builds one of three contents: a notice for an empty list, the
 * overview with conflict cards above a grid of entity cards, or the view of one entity.
 * m_selectedIndex decides between the last two and is changed through setSelectedIndex, which
 * redraws without detecting again.
 */
#include "kt01/ui/entity_panels/many_schedulable_panel.h"

#include <algorithm>
#include <exception>

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/interfaces/panel_schedulable.h"
#include "kt01/objects/kt_object.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/entity_panels/panel_parts.h"
#include "kt01/ui/panels/panel_factory.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/theme/icons.h"
#include "kt01/utils/console.h"

namespace kt {
namespace {

const QColor kEntityColour(0x21, 0x96, 0xF3);

class ManySchedulableState : public BasePanelState {
public:
    explicit ManySchedulableState(ManySchedulablePanel& panel)
        : BasePanelState(panel)
        , m_panel(panel)
    {
    }
    // Sessions may have changed while the panel was hidden, so showing it compares them again
    // instead of presenting the old result.
    void onPanelShowing() override { m_panel.detectConflicts(); }

private:
    ManySchedulablePanel& m_panel;
};

// An entity's card, one and a half times as wide as high.
class EntityCard : public ClickableCard {
public:
    using ClickableCard::ClickableCard;
    bool hasHeightForWidth() const override { return true; }
    // A width of 300 gives a height of 200. On a narrow card the content wins: at width 150 the
    // ratio gives 100, but a minimum of 120 would be used.
    int heightForWidth(int width) const override { return std::max(minimumSizeHint().height(), width * 2 / 3); }
};

// Turns each failure it handles into a console line and an empty list: a null entity, one that is
// not PanelSchedulable, or a standard exception from getSessions. To the callers such an entity
// looks like one without sessions.
std::vector<Session*> sessionsOf(const KTObject* entity)
{
    const auto* schedulable = dynamic_cast<const PanelSchedulable*>(entity);
    if (!schedulable) {
        Console::print(QStringLiteral("Error getting sessions: the entity has no sessions to show"));
        return {};
    }
    try {
        return schedulable->getSessions();
    } catch (const std::exception& error) {
        Console::print(QStringLiteral("Error getting sessions: ") + QString::fromUtf8(error.what()));
        return {};
    }
}

QString nameOf(const KTObject* entity)
{
    return entity ? entity->getName() : QString();
}

// Matches parts of the class name in this order, so a name with both "Group" and "Room" gives the
// group icon. entityKind derives its label from the icon returned here; a changed icon name has to
// be changed there as well.
QString iconOf(const KTObject* entity)
{
    const QString cls = entity ? entity->className() : QString();
    if (cls.contains(QLatin1String("Professor")))
        return QStringLiteral("person");
    if (cls.contains(QLatin1String("Group")))
        return QStringLiteral("group");
    if (cls.contains(QLatin1String("Room")))
        return QStringLiteral("room");
    return QStringLiteral("event");
}

QLabel* textLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    // The transparent background lets the tint of the card or bar behind the label show through.
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(colour.name()));
    return label;
}

}  // namespace

ManySchedulablePanel::ManySchedulablePanel(DataEnvironment& dataEnvironment, EntityList entities, QWidget* parent)
    : BasePanel(dataEnvironment, false, parent)
    , m_entities(std::move(entities))
{
    setPanelState(std::make_unique<ManySchedulableState>(*this));
    const auto strings = appStrings();
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    QWidget* header =
        makePanelHeader(QStringLiteral("view_module"), strings->multiEntityPanelsTitle(), &m_subtitle, this);
    QToolButton* refresh = addHeaderButton(header, QStringLiteral("refresh"), strings->refresh());
    refresh->setObjectName(QStringLiteral("refreshButton"));
    connect(refresh, &QToolButton::clicked, this, &ManySchedulablePanel::detectConflicts);
    m_toggle = addHeaderButton(header, QStringLiteral("view_module"), strings->multiEntityPanelsToggleView());
    m_toggle->setObjectName(QStringLiteral("toggleViewButton"));
    connect(m_toggle, &QToolButton::clicked, this, [this] { setSelectedIndex(std::nullopt); });
    m_layout->addWidget(header);
    // Stays at the end because it finishes with redraw, which uses m_layout, m_subtitle and
    // m_toggle.
    detectConflicts();
}

void ManySchedulablePanel::registerWithFactory(PanelFactory& factory)
{
    factory.registerBuilder(QStringLiteral("ManySchedulablePanel"), [](const PanelBuildContext& context) {
        return new ManySchedulablePanel(context.dataEnvironment, context.objects);
    });
}

void ManySchedulablePanel::detectConflicts()
{
    std::vector<Conflict> starts;
    // Maps a start key to its position in the starts vector. The vector keeps the order in which
    // starts are first met, which a QHash does not, so the conflict cards come in a steady order.
    QHash<QString, std::size_t> slotIndex;
    for (const KTObject* entity : m_entities) {
        // The try sits inside the loop so that an exception costs one entity, not the whole
        // comparison. Starts already collected from that entity stay in.
        try {
            for (const Session* session : sessionsOf(entity)) {
                // A session off the grid starts nowhere, so it meets nobody.
                if (!session || !session->isScheduled())
                    continue;
                // Sessions meet when both day and hour are equal. Day 2, hour 9 gives "2_9", which
                // buildConflictCard later splits at the underscore, so the format is shared by the
                // two methods.
                const QString key = QStringLiteral("%1_%2").arg(session->day).arg(session->hour);
                auto found = slotIndex.constFind(key);
                if (found == slotIndex.cend()) {
                    // The size before the push is the index the new entry is about to get;
                    // swapping these two lines would make it point one too far.
                    found = slotIndex.insert(key, starts.size());
                    starts.push_back({key, {}, 0});
                }
                starts[*found].entities << nameOf(entity);
            }
        } catch (const std::exception& error) {
            Console::print(QStringLiteral("Error getting sessions for %1: %2")
                               .arg(nameOf(entity), QString::fromUtf8(error.what())));
        }
    }
    m_conflicts.clear();
    for (Conflict& start : starts) {
        start.count = static_cast<int>(start.entities.size());
        // If A and B both start at "2_9" and C alone at "3_10", the first has a count of 2 and is
        // kept, and the second is dropped. Moving out of starts is fine, as it is not used again.
        if (start.count > 1)
            m_conflicts.push_back(std::move(start));
    }
    redraw();
}

void ManySchedulablePanel::setSelectedIndex(std::optional<int> index)
{
    // Accepts positions inside the entity list and turns the rest into "no selection", which means
    // the overview. With three entities, 2 is kept while 3 and -1 are not. redraw can thus pass
    // the stored index on unchecked.
    m_selectedIndex = index && *index >= 0 && *index < m_entities.size() ? index : std::nullopt;
    redraw();
}

int ManySchedulablePanel::sessionCount(const KTObject* entity)
{
    return static_cast<int>(sessionsOf(entity).size());
}

QString ManySchedulablePanel::entityKind(const KTObject* entity)
{
    const auto strings = appStrings();
    const QString icon = iconOf(entity);
    if (icon == QLatin1String("person"))
        return strings->multiEntityPanelsProfessor();
    if (icon == QLatin1String("group"))
        return strings->multiEntityPanelsGroup();
    if (icon == QLatin1String("room"))
        return strings->room();
    return strings->multiEntityPanelsEntity();
}

QString ManySchedulablePanel::headerSubtitle() const
{
    return m_subtitle->text();
}

void ManySchedulablePanel::redraw()
{
    const auto strings = appStrings();
    m_subtitle->setText(strings->multiEntityPanelsEntitiesConflicts(
        static_cast<qint64>(m_entities.size()), static_cast<qint64>(m_conflicts.size())));
    // Shows the grid icon while a single entity is open and the person icon otherwise.
    m_toggle->setIcon(Icons::icon(m_selectedIndex ? QStringLiteral("view_module") : QStringLiteral("person"), 20,
        AppColors::of(this).textSecondary));
    // The old view goes once its signals have returned: a card's click redraws.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    // Tested before the selection, so the two builders are not run for an empty list.
    if (m_entities.isEmpty())
        m_content = makeEmptyState(QStringLiteral("view_module"), strings->multiEntityPanelsNoEntitiesSelected(),
            strings->multiEntityPanelsSelectMultipleEntities(), this);
    else
        m_content = m_selectedIndex ? buildSingleView(*m_selectedIndex) : buildOverview();
    m_layout->addWidget(m_content, 1);
}

QWidget* ManySchedulablePanel::buildOverview()
{
    const auto strings = appStrings();
    const AppColors colors = AppColors::of(this);
    QVBoxLayout* column = nullptr;
    QWidget* scroll = makeScrollColumn(&column, this);
    QWidget* inner = column->parentWidget();
    if (!m_conflicts.empty()) {
        auto* title = new QHBoxLayout;
        title->setSpacing(8);
        title->addWidget(new IconLabel(QStringLiteral("warning_amber"), 20, colors.danger, inner));
        auto* heading = textLabel(
            strings->multiEntityPanelsCrossEntityConflicts(), TextStyles::sized(16, 700), colors.danger, inner);
        title->addWidget(heading, 1);
        column->addLayout(title);
        for (const Conflict& conflict : m_conflicts)
            column->addWidget(buildConflictCard(conflict, inner));
        column->addSpacing(12);
    }
    auto* grid = new QGridLayout;
    grid->setSpacing(12);
    // Fills the grid row by row with two cards each: entity 3 goes to row 1, column 1.
    for (int i = 0; i < m_entities.size(); ++i)
        grid->addWidget(buildEntityCard(i, inner), i / 2, i % 2);
    // Equal stretch keeps both columns the same width, even when a long name or a lone card would
    // pull them apart.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    return scroll;
}

QWidget* ManySchedulablePanel::buildConflictCard(const Conflict& conflict, QWidget* parent) const
{
    const auto strings = appStrings();
    const AppColors colors = AppColors::of(this);
    QFrame* card = makePanelCard(QStringLiteral("conflictCard"), parent);
    // The selector names the card itself, so its border and fill do not spread to the labels
    // inside. HexArgb keeps the 0.08 opacity in the colour text; the plain name would drop it.
    card->setStyleSheet(QStringLiteral("#conflictCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
                            .arg(withOpacity(colors.danger, 0.08).name(QColor::HexArgb), colors.danger.name()));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    row->addWidget(new IconLabel(QStringLiteral("error"), 24, colors.danger, card));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // "2_9" becomes day "2" and slot "9". A missing part is shown as "?" instead of being read out
    // of range.
    const QStringList parts = conflict.timeSlot.split(QLatin1Char('_'));
    const QString day = parts.value(0, QStringLiteral("?"));
    const QString slotText = parts.size() > 1 ? parts[1] : QStringLiteral("?");
    auto* title = textLabel(
        strings->multiEntityPanelsConflictDaySlot(day, slotText), TextStyles::sized(14, 700), colors.textPrimary, card);
    title->setObjectName(QStringLiteral("conflictTitle"));
    texts->addWidget(title);
    const QString names =
        strings->multiEntityPanelsEntitiesList(conflict.count, conflict.entities.join(QStringLiteral(", ")));
    auto* subtitle = textLabel(names, TextStyles::bodySmall(), colors.textSecondary, card);
    subtitle->setObjectName(QStringLiteral("conflictSubtitle"));
    subtitle->setToolTip(names);
    // A label normally asks for the full width of its text. The small minimum lets a long list of
    // names be cut instead of widening the card; the tooltip holds the whole text.
    subtitle->setMinimumWidth(1);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    return card;
}

QWidget* ManySchedulablePanel::buildEntityCard(int index, QWidget* parent)
{
    const auto strings = appStrings();
    const AppColors colors = AppColors::of(this);
    const KTObject* entity = m_entities[index];
    // The card remembers its position in m_entities, and a click opens that entity's single view.
    auto* card = new EntityCard([this, index] { setSelectedIndex(index); }, parent);
    stylePanelCard(card, QStringLiteral("entityCard"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Goes with the height overrides in EntityCard: the flag marks the card as one whose height
    // follows from its width.
    policy.setHeightForWidth(true);
    card->setSizePolicy(policy);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(4);
    auto* iconBox = new IconLabel(iconOf(entity), 24, kEntityColour, card);
    iconBox->setFixedSize(40, 40);
    iconBox->setAlignment(Qt::AlignCenter);
    iconBox->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;")
                               .arg(withOpacity(kEntityColour, 0.2).name(QColor::HexArgb)));
    column->addWidget(iconBox);
    column->addSpacing(4);
    auto* name = textLabel(nameOf(entity), TextStyles::sized(14, 700), colors.textPrimary, card);
    name->setObjectName(QStringLiteral("entityName"));
    name->setMinimumWidth(1);
    column->addWidget(name);
    column->addWidget(textLabel(entityKind(entity), TextStyles::bodySmall(), colors.textSecondary, card));
    column->addStretch();
    auto* count = new QHBoxLayout;
    count->setSpacing(4);
    count->addWidget(new IconLabel(QStringLiteral("event"), 16, colors.textSecondary, card));
    // Reads the sessions again whenever the overview is built. An entity whose sessions cannot be
    // read shows 0 and adds a console line each time.
    auto* sessions = textLabel(strings->multiEntityPanelsSessionsCount(sessionCount(entity)), TextStyles::bodySmall(),
        colors.textSecondary, card);
    sessions->setObjectName(QStringLiteral("sessionCount"));
    count->addWidget(sessions, 1);
    column->addLayout(count);
    return card;
}

QWidget* ManySchedulablePanel::buildSingleView(int index)
{
    const auto strings = appStrings();
    const AppColors colors = AppColors::of(this);
    // The index must lie inside m_entities, which setSelectedIndex has checked before storing it.
    const QString name = nameOf(m_entities[index]);
    auto* view = new QWidget(this);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QFrame(view);
    bar->setObjectName(QStringLiteral("singleEntityBar"));
    bar->setStyleSheet(
        QStringLiteral("#singleEntityBar { background: %1; }").arg(colors.accentSoft.name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 16, 6);
    auto* back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("backButton"));
    back->setAutoRaise(true);
    back->setIcon(Icons::icon(QStringLiteral("arrow_back"), 20, colors.textPrimary));
    connect(back, &QToolButton::clicked, this, [this] { setSelectedIndex(std::nullopt); });
    row->addWidget(back);
    // The stretch gives the name the rest of the bar and keeps the back button at its own width on
    // the left.
    row->addWidget(textLabel(name, TextStyles::sized(14, 700), colors.textPrimary, bar), 1);
    column->addWidget(bar);
    auto* text =
        textLabel(strings->multiEntityPanelsDetailedView(name), TextStyles::bodyMedium(), colors.textSecondary, view);
    text->setObjectName(QStringLiteral("detailedViewText"));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text, 1);
    return view;
}

}  // namespace kt
