// Chooses how a lecture's weekly sessions are split into consecutive blocks ("1+2"). Up to 7
// sessions every split is offered; above that the standard split is enforced and only shown.
// A stored text that is not among the offers is shown as the current choice until the user
// picks another, and a text that does not add up or does not read is flagged under the row.
#pragma once

#include <functional>
#include <optional>

#include <QWidget>

class QComboBox;
class QLabel;

namespace kt {

class DistributionDropdown : public QWidget {
    Q_OBJECT
public:
    using Callback = std::function<void(const QString& distribution)>;
    static constexpr int kMaxChoiceCount = 7;

    DistributionDropdown(
        int sessionCount, const QString& currentDistribution, Callback onChanged, QWidget* parent = nullptr);

    // The drop-down, or nullptr above kMaxChoiceCount sessions.
    QComboBox* comboBox() const { return m_combo; }
    // The text shown: the drop-down's current choice or the read-only box's text.
    QString shownText() const;
    // The choices offered (empty above kMaxChoiceCount).
    QStringList options() const;
    // The warning under the row, or none.
    std::optional<QString> warning() const;

    // The warning for a distribution text and a session count: none for an empty text or a
    // sum that matches.
    static std::optional<QString> checkDistribution(const QString& text, int sessionCount);

private:
    void onActivated(int index);
    void showWarning(const QString& text);

    int m_sessionCount;
    Callback m_onChanged;
    QComboBox* m_combo = nullptr;
    QLabel* m_fixedBox = nullptr;
    QLabel* m_warning = nullptr;
    QStringList m_options;
    int m_extraIndex = -1;
};

}  // namespace kt
