// Picks a country's school system and ticks school years of its cycles; the body of the quick
// school setup and of the course wizard. It reads the shipped school-system data when it is
// created (a loader can be given for tests), selects the country of the interface language (else
// the first), and reports the ticked years, in the order they were ticked, after every change.
#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QLocale>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "kt01/environment/school_system_data.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QVBoxLayout;

namespace kt {

class S;

// The country's display name in the catalogue's language; unknown values are shown unchanged.
QString localizedCountryName(const S& strings, const QString& country);

class SchoolSystemSelector : public QWidget {
    Q_OBJECT
public:
    using Callback = std::function<void(const std::vector<SchoolYear>&)>;
    using Loader = std::function<QCoro::Task<SchoolSystemData>()>;

    explicit SchoolSystemSelector(Callback onChanged, Loader loader = {}, QWidget* parent = nullptr);
    ~SchoolSystemSelector() override;

    // The country offered first (a country of the shipped data): the one of the interface
    // language, with the desktop's region choosing among the countries of English and Portuguese
    // (en-GB gives the UK, pt-BR Brazil); none for a language without a country of its own.
    static std::optional<QString> preferredCountry(const QLocale& interfaceLocale, const QLocale& systemLocale);

    bool isLoading() const { return m_loading; }
    bool hasData() const { return m_data.has_value(); }
    // Index into the data's systems; none while nothing is selected.
    std::optional<std::size_t> selectedSystem() const { return m_selectedSystem; }
    std::vector<SchoolYear> selectedYears() const;

    // Parts the tests drive.
    QComboBox* countryBox() const { return m_country; }
    QLabel* messageLabel() const { return m_message; }
    struct YearRow {
        std::size_t cycle;
        std::size_t year;
        QCheckBox* box;
        QLabel* subtitle;
    };
    const std::vector<YearRow>& yearRows() const { return m_rows; }
    QStringList cycleTitles() const;

private:
    QCoro::Task<> load(Loader loader);
    void showData();
    void selectSystem(std::size_t index);
    void rebuildYears();
    void toggleYear(std::size_t cycle, std::size_t year, bool ticked);

    Callback m_onChanged;
    bool m_loading = true;
    std::optional<SchoolSystemData> m_data;
    std::optional<std::size_t> m_selectedSystem;
    std::vector<std::pair<std::size_t, std::size_t>> m_selected;

    QVBoxLayout* m_layout = nullptr;
    QWidget* m_busy = nullptr;
    QLabel* m_message = nullptr;
    QWidget* m_body = nullptr;
    QComboBox* m_country = nullptr;
    QWidget* m_yearsHost = nullptr;
    QVBoxLayout* m_yearsLayout = nullptr;
    std::vector<YearRow> m_rows;
    std::vector<QLabel*> m_cycleTitles;
};

}  // namespace kt
