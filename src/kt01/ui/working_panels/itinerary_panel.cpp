/*
 * Shows a list of lectures as numbered cards. A load computes a start minute for each object,
 * sorts by it into m_lectures and redraws; sorting by name reorders m_lectures in place and
 * redraws too. Cards know their lecture only by its position in m_lectures, so a change of that
 * order must be followed by a redraw. The source list m_objects keeps its order, which lets a
 * later load restore the sequence by time.
 */
#include "kt01/ui/working_panels/itinerary_panel.h"

#include <algorithm>
#include <exception>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/interfaces/panel_schedulable.h"
#include "kt01/objects/kt_object.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/dialogs/choice_dialog.h"
#include "kt01/ui/dialogs/dialog_answer.h"
#include "kt01/ui/entity_panels/panel_parts.h"
#include "kt01/ui/panels/panel_factory.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/theme/icons.h"

namespace kt {
namespace {

constexpr int kMinutesPerDay = 24 * 60;

// Ties the showing of the panel to a full load, so coming back to the tab picks up sessions moved
// meanwhile and drops an order by name.
class ItineraryState : public BasePanelState {
public:
    explicit ItineraryState(ItineraryPanel& panel)
        : BasePanelState(panel)
        , m_panel(panel)
    {
    }
    void onPanelShowing() override { m_panel.loadItineraryData(); }

private:
    ItineraryPanel& m_panel;
};

QLabel* styledLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Names are shown as typed; with automatic detection a name containing markup would be
    // rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
    return label;
}

}  // namespace

ItineraryPanel::ItineraryPanel(DataEnvironment& dataEnvironment, EntityList objects, QWidget* parent)
    : BasePanel(dataEnvironment, false, parent)
    , m_objects(std::move(objects))
{
    setPanelState(std::make_unique<ItineraryState>(*this));
    const auto strings = appStrings();
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    QWidget* header =
        makePanelHeader(QStringLiteral("timeline"), strings->itineraryPanelLectureItinerary(), &m_count, this);
    QToolButton* refresh = addHeaderButton(header, QStringLiteral("refresh"), strings->refresh());
    refresh->setObjectName(QStringLiteral("refreshButton"));
    connect(refresh, &QToolButton::clicked, this, &ItineraryPanel::loadItineraryData);
    QToolButton* sort = addHeaderButton(header, QStringLiteral("sort"), strings->itineraryPanelSortOptions());
    sort->setObjectName(QStringLiteral("sortButton"));
    connect(sort, &QToolButton::clicked, this, &ItineraryPanel::showSortOptions);
    m_layout->addWidget(header);
    // Needs the header built first, because the redraw at the end of the load writes into m_count.
    loadItineraryData();
}

void ItineraryPanel::registerWithFactory(PanelFactory& factory)
{
    factory.registerBuilder(QStringLiteral("ItineraryPanel"),
        [](const PanelBuildContext& context) { return new ItineraryPanel(context.dataEnvironment, context.objects); });
}

// Only the first session counts, even if a later one starts earlier in the week. A null object
// fails the cast and has no time.
std::optional<int> ItineraryPanel::scheduledMinuteOfWeek(const KTObject* object)
{
    const auto* schedulable = dynamic_cast<const PanelSchedulable*>(object);
    if (!schedulable)
        return std::nullopt;
    const std::vector<Session*> sessions = schedulable->getSessions();
    const Session* first = sessions.empty() ? nullptr : sessions.front();
    if (!first || !first->isScheduled())
        return std::nullopt;
    // The interval gives the real start: day 2 with a start at minute 480 yields 2 x 1440 + 480 =
    // 3360.
    if (const std::optional<KTInterval> interval = first->getInterval())
        return first->day * kMinutesPerDay + interval->getStartMinutes();
    // A place the week's grid does not have: the slot index stands for the hour.
    if (first->hour < 24)
        return first->day * kMinutesPerDay + first->hour * 60;
    return std::nullopt;
}

QString ItineraryPanel::formatTime(int minuteOfWeek)
{
    // Qt numbers the days from 1 for Monday, the day index from 0. Minute 3360 gives day 3 and
    // minute 480, so "Wed 08:00" in English; minute 10560 gives day 8, which has no weekday name.
    const int day = minuteOfWeek / kMinutesPerDay + 1;
    const int minute = minuteOfWeek % kMinutesPerDay;
    // The week's days as the interface language shortens them; a day past the week by its number.
    const QString dayText =
        day <= 7 ? QLocale().dayName(day, QLocale::ShortFormat) : appStrings()->fixSessionsPanelDayNumber(day);
    return QStringLiteral("%1 %2:%3")
        .arg(dayText)
        .arg(minute / 60, 2, 10, QLatin1Char('0'))
        .arg(minute % 60, 2, 10, QLatin1Char('0'));
}

// Also the sort key of sortByName, so lectures without a name are sorted by the placeholder text
// they show.
QString ItineraryPanel::lectureName(const KTObject* object)
{
    const auto strings = appStrings();
    if (!object)
        return strings->itineraryPanelUnknownLecture();
    if (!object->getName().isEmpty())
        return object->getName();
    if (!object->name().isEmpty())
        return object->name();
    return strings->schoolTreeViewUnnamedLecture();
}

void ItineraryPanel::loadItineraryData()
{
    // The minutes are computed once per object here, so the sort compares stored keys instead of
    // reading the sessions again.
    std::vector<std::pair<std::optional<int>, KTObject*>> keyed;
    for (KTObject* object : m_objects)
        keyed.emplace_back(scheduledMinuteOfWeek(object), object);
    // Lectures without a time end the list; equal times keep their list order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        // Two entries without a time compare as equal, which keeps the ordering consistent for the
        // sort. Keys none, 1920, 480, none come out as 480, 1920, none, none.
        if (!a.first || !b.first)
            return a.first.has_value() && !b.first.has_value();
        return *a.first < *b.first;
    });
    m_lectures.clear();
    for (const auto& entry : keyed)
        m_lectures.append(entry.second);
    redraw();
}

void ItineraryPanel::sortByName()
{
    // Starts from the order now shown, so lectures of the same name keep their present sequence.
    std::stable_sort(m_lectures.begin(), m_lectures.end(),
        [](const KTObject* a, const KTObject* b) { return lectureName(a) < lectureName(b); });
    redraw();
}

QString ItineraryPanel::headerCountText() const
{
    return m_count->text();
}

void ItineraryPanel::redraw()
{
    const auto strings = appStrings();
    m_count->setText(strings->itineraryPanelLecturesInSequence(static_cast<int>(m_lectures.size())));
    // Null on the first call, which delete accepts. Deleting the widget also takes it out of the
    // layout, and the header with its Refresh button lies outside it and survives.
    delete m_content;
    if (m_lectures.isEmpty()) {
        m_content = makeEmptyState(QStringLiteral("timeline"), strings->synchronisationPanelNoLecturesAvailable(),
            strings->itineraryPanelAddLecturesToView(), this);
    } else {
        QVBoxLayout* column = nullptr;
        m_content = makeScrollColumn(&column, this);
        for (int i = 0; i < m_lectures.size(); ++i)
            column->addWidget(buildCard(m_lectures[i], i, column->parentWidget()));
    }
    m_layout->addWidget(m_content, 1);
}

// The position serves both as the badge number, counted from 1, and as the index the click hands
// to showLectureDetails.
QWidget* ItineraryPanel::buildCard(const KTObject* lecture, int position, QWidget* parent)
{
    const AppTheme& theme = AppTheme::of(this);
    const auto strings = appStrings();
    auto* card = new ClickableCard([this, position] { showLectureDetails(position); }, parent);
    stylePanelCard(card, QStringLiteral("itineraryCard"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    auto* badge =
        styledLabel(QString::number(position + 1), TextStyles::sized(14, 700), theme.roles.onPrimaryContainer, card);
    badge->setObjectName(QStringLiteral("positionBadge"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(40, 40);
    // Replaces the style sheet set by styledLabel, so the text colour has to be given again. The
    // selector matches the object name set above, and a radius of 20 on a 40 x 40 label makes a
    // circle.
    badge->setStyleSheet(QStringLiteral("#positionBadge { color: %1; background: %2; border-radius: 20px; }")
                             .arg(theme.roles.onPrimaryContainer.name(), theme.roles.primaryContainer.name()));
    row->addWidget(badge);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(styledLabel(lectureName(lecture), TextStyles::sized(14, 700), theme.roles.onSurface, card));
    texts->addWidget(styledLabel(
        strings->itineraryPanelLectureDetails(), TextStyles::bodySmall(), theme.roles.onSurfaceVariant, card));
    row->addLayout(texts, 1);
    // A lecture without a time gets no chip.
    if (const std::optional<int> moment = scheduledMinuteOfWeek(lecture)) {
        auto* chip = new QFrame(card);
        chip->setObjectName(QStringLiteral("timeChip"));
        // HexArgb keeps the alpha of the colour, which the plain name() would drop.
        chip->setStyleSheet(QStringLiteral("#timeChip { background: %1; border-radius: 12px; }")
                                .arg(theme.colors.accentSoft.name(QColor::HexArgb)));
        auto* chipRow = new QHBoxLayout(chip);
        chipRow->setContentsMargins(12, 6, 12, 6);
        chipRow->setSpacing(4);
        chipRow->addWidget(new IconLabel(QStringLiteral("schedule"), 16, theme.colors.accent, chip));
        auto* time = styledLabel(formatTime(*moment), TextStyles::sized(12, 500), theme.colors.accent, chip);
        time->setObjectName(QStringLiteral("timeText"));
        chipRow->addWidget(time);
        row->addWidget(chip);
    }
    return card;
}

void ItineraryPanel::showLectureDetails(int position)
{
    if (position < 0 || position >= m_lectures.size())
        return;
    const auto strings = appStrings();
    const KTObject* lecture = m_lectures[position];
    QString text = strings->itineraryPanelLectureDetails();
    // Read anew when the dialog opens, so it can differ from the card's chip if the session moved
    // since the last redraw.
    if (const std::optional<int> moment = scheduledMinuteOfWeek(lecture))
        text += QStringLiteral("\n\n") + strings->itineraryPanelScheduled(formatTime(*moment));
    // Edit has nothing to open yet: both answers only close the dialog.
    openOwned(new ChoiceDialog(lectureName(lecture), text,
        {{strings->close(), QStringLiteral("close")}, {strings->edit(), QStringLiteral("edit"), true}}, this));
}

void ItineraryPanel::showSortOptions()
{
    const auto strings = appStrings();
    auto* dialog = new ChoiceDialog(strings->itineraryPanelSortOptions(), {},
        {{strings->itineraryPanelByTime(), QStringLiteral("time")},
            {strings->itineraryPanelByName(), QStringLiteral("name")}},
        this);
    // The dialog may be gone when this runs, hence the guarded pointer. Closing it without an
    // answer leaves the order as it is.
    connect(dialog, &QDialog::finished, this, [this, dialog = QPointer<ChoiceDialog>(dialog)] {
        if (!dialog || !dialog->answer())
            return;
        // Compares the option's key, not its translated label. Any other answer sorts by name, so
        // a third option would need its own branch here.
        if (*dialog->answer() == QLatin1String("time"))
            loadItineraryData();
        else
            sortByName();
    });
    openOwned(dialog);
}

}  // namespace kt
