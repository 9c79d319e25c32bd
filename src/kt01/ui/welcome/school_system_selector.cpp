/*
 * Shows a progress bar while the school systems load, then replaces it by a country box and a
 * scrolling list of years, or by a message when loading failed. The constructor starts the load,
 * which picks the first country and then builds the widgets once. Ticks are kept as pairs of cycle
 * and year index, which have a meaning only within the selected system, so a change of country
 * empties them before the rows are rebuilt. The owner hears of ticks and country choices through
 * the callback, but not of the selection made by the load.
 */
#include "kt01/ui/welcome/school_system_selector.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/utils/console.h"
#include "kt01/utils/detached_task.h"

namespace kt {

// The table is built once but holds methods, not texts, so each call gives the name in the
// language of the `strings` passed in. The keys must match the country values of the data exactly,
// including case.
QString localizedCountryName(const S& strings, const QString& country)
{
    static const std::vector<std::pair<QString, QString (S::*)() const>> names{
        {QStringLiteral("Spain"), &S::courseWizardCountrySpain},
        {QStringLiteral("USA"), &S::courseWizardCountryUsa},
        {QStringLiteral("France"), &S::courseWizardCountryFrance},
        {QStringLiteral("Catalonia"), &S::courseWizardCountryCatalonia},
        {QStringLiteral("Germany"), &S::courseWizardCountryGermany},
        {QStringLiteral("Italy"), &S::courseWizardCountryItaly},
        {QStringLiteral("Estonia"), &S::courseWizardCountryEstonia},
        {QStringLiteral("Portugal"), &S::courseWizardCountryPortugal},
        {QStringLiteral("Brazil"), &S::courseWizardCountryBrazil},
        {QStringLiteral("Australia"), &S::courseWizardCountryAustralia},
        {QStringLiteral("New Zealand"), &S::courseWizardCountryNewZealand},
        {QStringLiteral("UK"), &S::courseWizardCountryUk},
        {QStringLiteral("South Africa"), &S::courseWizardCountrySouthAfrica},
        {QStringLiteral("Ireland"), &S::courseWizardCountryIreland},
        {QStringLiteral("Philippines"), &S::courseWizardCountryPhilippines},
    };
    for (const auto& [key, message] : names) {
        if (key == country)
            return (strings.*message)();
    }
    return country;
}

// The desktop's region counts only when the desktop has the same language as the interface. With
// an English interface, a desktop set to en-AU gives Australia, en-CA is not listed and gives the
// USA, and de-AU gives the USA too because its language differs.
std::optional<QString> SchoolSystemSelector::preferredCountry(
    const QLocale& interfaceLocale, const QLocale& systemLocale)
{
    const auto regional = [&systemLocale, &interfaceLocale](
                              const std::vector<std::pair<QLocale::Territory, QString>>& countries,
                              const QString& otherwise) {
        if (systemLocale.language() == interfaceLocale.language()) {
            for (const auto& [territory, country] : countries) {
                if (systemLocale.territory() == territory)
                    return country;
            }
        }
        return otherwise;
    };
    switch (interfaceLocale.language()) {
    case QLocale::English:
        return regional(
            {{QLocale::UnitedKingdom, QStringLiteral("UK")}, {QLocale::Australia, QStringLiteral("Australia")},
                {QLocale::NewZealand, QStringLiteral("New Zealand")}, {QLocale::Ireland, QStringLiteral("Ireland")},
                {QLocale::SouthAfrica, QStringLiteral("South Africa")},
                {QLocale::Philippines, QStringLiteral("Philippines")}},
            QStringLiteral("USA"));
    case QLocale::Portuguese:
        return regional({{QLocale::Brazil, QStringLiteral("Brazil")}}, QStringLiteral("Portugal"));
    case QLocale::Spanish:
        return QStringLiteral("Spain");
    case QLocale::Catalan:
        return QStringLiteral("Catalonia");
    case QLocale::French:
        return QStringLiteral("France");
    case QLocale::German:
        return QStringLiteral("Germany");
    case QLocale::Italian:
        return QStringLiteral("Italy");
    case QLocale::Estonian:
        return QStringLiteral("Estonia");
    default:
        // None makes load() keep the first system of the data.
        return std::nullopt;
    }
}

// The load is started last: a QCoro task runs at once up to its first suspension, so with a loader
// that has its result ready, showData() may run before the constructor returns and needs the
// layout and m_busy.
SchoolSystemSelector::SchoolSystemSelector(Callback onChanged, Loader loader, QWidget* parent)
    : QWidget(parent)
    , m_onChanged(std::move(onChanged))
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    auto* busy = new QProgressBar(this);
    // An empty range makes the bar show activity instead of progress.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedWidth(120);
    m_busy = busy;
    m_layout->addStretch(1);
    m_layout->addWidget(m_busy, 0, Qt::AlignCenter);
    m_layout->addStretch(1);
    if (!loader)
        loader = [] { return SchoolSystemData::load(); };
    runDetached(load(std::move(loader)), QStringLiteral("SchoolSystemSelector.load"));
}

SchoolSystemSelector::~SchoolSystemSelector() = default;

// The loader is taken by value so that it lives in the coroutine as long as the load does.
// Failures end here: they are printed, `data` stays empty and showData() shows the message.
QCoro::Task<> SchoolSystemSelector::load(Loader loader)
{
    // The widget can be destroyed while the loader is awaited, so no member may be touched after
    // the wait until this pointer has been tested.
    QPointer<SchoolSystemSelector> self(this);
    std::optional<SchoolSystemData> data;
    try {
        data = co_await loader();
    } catch (const std::exception& error) {
        Console::print(QStringLiteral("Error loading school systems: ") + QString::fromUtf8(error.what()));
    } catch (...) {
        Console::print(QStringLiteral("Error loading school systems: unknown error"));
    }
    if (!self)
        co_return;
    m_loading = false;
    m_data = std::move(data);
    if (m_data && !m_data->systems.empty()) {
        // The interface's language is the default locale; its country comes first, not Spain's.
        m_selectedSystem = 0;
        const std::optional<QString> country = preferredCountry(QLocale(), QLocale::system());
        const auto& systems = m_data->systems;
        // A country of none equals no system's country, so both an unknown language and a country
        // absent from the data leave the selection at 0.
        const auto found = std::find_if(systems.begin(), systems.end(),
            [&country](const SchoolSystem& system) { return system.country == country; });
        if (found != systems.end())
            m_selectedSystem = static_cast<std::size_t>(found - systems.begin());
    }
    showData();
}

// Runs once, at the end of load(). When there is no data it returns before the country box and the
// years layout exist, so they stay null and nothing can call rebuildYears().
void SchoolSystemSelector::showData()
{
    // Deleting the bar also takes it out of the layout. The loop then removes the stretches that
    // centred it, which would otherwise share the height with the new content.
    delete m_busy;
    m_busy = nullptr;
    while (QLayoutItem* item = m_layout->takeAt(0))
        delete item;
    if (!m_data) {
        m_message = new QLabel(appStrings()->courseWizardDialogLoadFailed(), this);
        m_message->setAlignment(Qt::AlignCenter);
        m_layout->addWidget(m_message, 1);
        return;
    }
    const auto strings = appStrings();
    const AppTheme& theme = AppTheme::of(this);
    m_body = new QWidget(this);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout();
    row->addWidget(new QLabel(strings->courseWizardDialogCountry(), m_body));
    m_country = new QComboBox(m_body);
    // One entry per system, sorted by its display name; the item data is the system's index.
    std::vector<std::pair<QString, std::size_t>> entries;
    // Sorting separates a row's position from its system. If the data held Spain at 0 and Germany
    // at 1, English names would put Germany in row 0 with item data 1, so rows must be translated
    // through the item data.
    for (std::size_t i = 0; i < m_data->systems.size(); ++i)
        entries.emplace_back(localizedCountryName(*strings, m_data->systems[i].country), i);
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [name, index] : entries)
        m_country->addItem(name, QVariant::fromValue(static_cast<qulonglong>(index)));
    // Adding the first item already made row 0 current; this moves to the row whose data is the
    // selected system.
    if (m_selectedSystem)
        m_country->setCurrentIndex(
            m_country->findData(QVariant::fromValue(static_cast<qulonglong>(*m_selectedSystem))));
    // `activated` comes only from the user, so setting the index above reports nothing. It also
    // comes when the current country is chosen again, which clears the ticks too.
    connect(m_country, &QComboBox::activated, this, [this](int comboIndex) {
        selectSystem(static_cast<std::size_t>(m_country->itemData(comboIndex).toULongLong()));
    });
    row->addWidget(m_country, 1);
    column->addLayout(row);
    column->addSpacing(16);
    auto* divider = new QFrame(m_body);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(theme.roles.divider.name()));
    column->addWidget(divider);
    auto* scroll = new QScrollArea(m_body);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    m_yearsHost = new QWidget(scroll);
    m_yearsLayout = new QVBoxLayout(m_yearsHost);
    m_yearsLayout->setContentsMargins(0, 0, 0, 0);
    m_yearsLayout->setSpacing(0);
    scroll->setWidget(m_yearsHost);
    column->addWidget(scroll, 1);
    m_layout->addWidget(m_body, 1);
    rebuildYears();
}

// The ticks are cleared before the rebuild because rebuildYears() reads them to set the boxes, and
// the old pairs could lie outside the new system's cycles. The owner is told of an empty selection
// even if nothing was ticked before.
void SchoolSystemSelector::selectSystem(std::size_t index)
{
    m_selectedSystem = index;
    m_selected.clear();
    rebuildYears();
    if (m_onChanged)
        m_onChanged({});
}

void SchoolSystemSelector::rebuildYears()
{
    // A stretch has no widget, and deleting the null pointer it gives is harmless. The row and
    // title lists are emptied right after, since they point to the labels and boxes deleted here.
    while (QLayoutItem* item = m_yearsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_rows.clear();
    m_cycleTitles.clear();
    if (!m_data || !m_selectedSystem)
        return;
    const auto strings = appStrings();
    const AppTheme& theme = AppTheme::of(this);
    const SchoolSystem& system = m_data->systems[*m_selectedSystem];
    for (std::size_t c = 0; c < system.cycles.size(); ++c) {
        const SchoolCycle& cycle = system.cycles[c];
        auto* title = new QLabel(cycle.name, m_yearsHost);
        title->setFont(TextStyles::sized(16, 700));
        title->setContentsMargins(16, 8, 16, 8);
        m_yearsLayout->addWidget(title);
        m_cycleTitles.push_back(title);
        for (std::size_t y = 0; y < cycle.years.size(); ++y) {
            const SchoolYear& year = cycle.years[y];
            auto* line = new QWidget(m_yearsHost);
            auto* lineRow = new QHBoxLayout(line);
            lineRow->setContentsMargins(16, 4, 16, 4);
            auto* texts = new QVBoxLayout();
            texts->setSpacing(0);
            auto* name = new QLabel(year.name, line);
            name->setFont(TextStyles::bodyMedium());
            auto* subtitle =
                new QLabel(strings->courseWizardDialogLectureCount(static_cast<qint64>(year.lectures.size())), line);
            subtitle->setFont(TextStyles::bodySmall());
            QPalette muted = subtitle->palette();
            muted.setColor(QPalette::WindowText, theme.colors.textSecondary);
            subtitle->setPalette(muted);
            texts->addWidget(name);
            texts->addWidget(subtitle);
            lineRow->addLayout(texts, 1);
            auto* box = new QCheckBox(line);
            box->setAccessibleName(year.name);
            // Set before the signal is connected, so that it cannot count as a tick by the user.
            box->setChecked(std::find(m_selected.begin(), m_selected.end(), std::pair{c, y}) != m_selected.end());
            // The indices are captured by value and fit the current system, because the boxes are
            // replaced whenever the system changes.
            connect(box, &QCheckBox::toggled, this, [this, c, y](bool ticked) { toggleYear(c, y, ticked); });
            lineRow->addWidget(box);
            m_yearsLayout->addWidget(line);
            m_rows.push_back({c, y, box, subtitle});
        }
        // Lines go between cycles only: three cycles get two.
        if (c + 1 < system.cycles.size()) {
            auto* divider = new QFrame(m_yearsHost);
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(theme.roles.divider.name()));
            m_yearsLayout->addWidget(divider);
        }
    }
    // Keeps a short list at the top of the scroll area.
    m_yearsLayout->addStretch(1);
}

// Removing the pair first keeps it from being listed twice and puts a year ticked again at the
// end. Ticking (0,1) and (0,0), then unticking and ticking (0,1), leaves (0,0), (0,1).
void SchoolSystemSelector::toggleYear(std::size_t cycle, std::size_t year, bool ticked)
{
    const std::pair key{cycle, year};
    std::erase(m_selected, key);
    if (ticked)
        m_selected.push_back(key);
    if (m_onChanged)
        m_onChanged(selectedYears());
}

// Returns copies in the order of ticking; empty while loading, after a failed load and when
// nothing is ticked.
std::vector<SchoolYear> SchoolSystemSelector::selectedYears() const
{
    std::vector<SchoolYear> years;
    if (!m_data || !m_selectedSystem)
        return years;
    const SchoolSystem& system = m_data->systems[*m_selectedSystem];
    for (const auto& [cycle, year] : m_selected)
        years.push_back(system.cycles[cycle].years[year]);
    return years;
}

// Taken from the labels on screen, so it is empty until the years have been built.
QStringList SchoolSystemSelector::cycleTitles() const
{
    QStringList titles;
    for (const QLabel* title : m_cycleTitles)
        titles << title->text();
    return titles;
}

}  // namespace kt
