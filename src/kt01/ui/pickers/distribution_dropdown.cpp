/*
 * Offers or shows a session distribution and checks it against the session count. The constructor
 * picks one of two forms by that count, a drop-down or a read-only box, so exactly one of m_combo
 * and m_fixedBox is set afterwards. The starting text and each later choice pass through
 * showWarning, which leaves the verdict of checkDistribution in the warning label. A user's choice
 * also goes to the owner's callback, whether or not it raised a warning.
 */
#include "kt01/ui/pickers/distribution_dropdown.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/utils/distribution_generator.h"

namespace kt {

namespace {

// For 8 sessions this gives "1+1+1+1+1+1+1+1"; for 0 or less an empty text.
QString standardDistribution(int sessionCount)
{
    QStringList ones;
    for (int i = 0; i < sessionCount; ++i)
        ones << QStringLiteral("1");
    return ones.join(QLatin1Char('+'));
}

}  // namespace

std::optional<QString> DistributionDropdown::checkDistribution(const QString& text, int sessionCount)
{
    if (text.isEmpty())
        return std::nullopt;
    const auto strings = appStrings();
    try {
        // Wider than the int parts, so that adding large ones does not overflow. With 3 sessions
        // "1+2" gives 3 and no warning, while "2+2" gives 4 and the mismatch text.
        qint64 sum = 0;
        for (int part : DistributionGenerator::parseDistribution(text))
            sum += part;
        if (sum != sessionCount)
            return strings->distributionDropdownSumMismatch(sum, sessionCount);
        return std::nullopt;
    } catch (const KTException&) {
        // A KTException from the parser counts as an unreadable text; other exceptions pass on to
        // the caller.
        return strings->distributionDropdownInvalidFormat(text);
    }
}

DistributionDropdown::DistributionDropdown(
    int sessionCount, const QString& currentDistribution, Callback onChanged, QWidget* parent)
    : QWidget(parent)
    , m_sessionCount(sessionCount)
    , m_onChanged(std::move(onChanged))
{
    const auto strings = appStrings();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new QLabel(strings->distributionDropdownSessionDistribution(), this));

    if (sessionCount > kMaxChoiceCount) {
        // A stored text is shown as it stands, even when it is not all ones; the standard split
        // fills in for an empty one.
        m_fixedBox =
            new QLabel(currentDistribution.isEmpty() ? standardDistribution(sessionCount) : currentDistribution, this);
        m_fixedBox->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_fixedBox->setStyleSheet(
            QStringLiteral("QLabel { border: 1px solid grey; border-radius: 4px; padding: 6px; }"));
        row->addWidget(m_fixedBox);
        row->addStretch(1);
        column->addLayout(row);
        auto* note = new QLabel(strings->distributionDropdownStandardEnforced(), this);
        QFont small = note->font();
        small.setPixelSize(12);
        note->setFont(small);
        column->addWidget(note);
    } else {
        m_options = DistributionGenerator::generateDistributions(sessionCount);
        m_combo = new QComboBox(this);
        m_combo->addItems(m_options.isEmpty() ? QStringList{QStringLiteral("1")} : m_options);
        // The drop-down holds the options in the same order, so this index is also its row. An
        // empty stored text matches neither branch below and leaves the first entry current.
        const qsizetype current = m_options.indexOf(currentDistribution);
        if (current >= 0) {
            m_combo->setCurrentIndex(static_cast<int>(current));
        } else if (!currentDistribution.isEmpty()) {
            // Show what is stored rather than a choice that is not.
            m_extraIndex = 0;
            m_combo->insertItem(0, currentDistribution);
            m_combo->setCurrentIndex(0);
        }
        // activated fires for the user's choices alone, so setCurrentIndex above and removeItem in
        // onActivated do not reach the callback. It also fires when the current entry is picked
        // again.
        connect(m_combo, &QComboBox::activated, this, &DistributionDropdown::onActivated);
        row->addWidget(m_combo);
        row->addStretch(1);
        auto* rowHost = new QWidget(this);
        // Moves the label and the drop-down into the host, so one tooltip covers both.
        rowHost->setLayout(row);
        rowHost->setToolTip(strings->distributionDropdownTooltip());
        column->addWidget(rowHost);
    }

    m_warning = new QLabel(this);
    // The warning colour, 4 units below the row.
    m_warning->setStyleSheet(QStringLiteral("QLabel { color: #E65100; margin-top: 4px; }"));
    m_warning->setWordWrap(true);
    column->addWidget(m_warning);
    showWarning(currentDistribution);
}

void DistributionDropdown::showWarning(const QString& text)
{
    const auto problem = checkDistribution(text, m_sessionCount);
    // The label's text doubles as the stored state: warning() reads it back, and empty means no
    // warning.
    m_warning->setText(problem.value_or(QString()));
    m_warning->setVisible(problem.has_value());
}

QString DistributionDropdown::shownText() const
{
    return m_combo ? m_combo->currentText() : m_fixedBox->text();
}

QStringList DistributionDropdown::options() const
{
    return m_options;
}

std::optional<QString> DistributionDropdown::warning() const
{
    if (m_warning->text().isEmpty())
        return std::nullopt;
    return m_warning->text();
}

void DistributionDropdown::onActivated(int index)
{
    // Read before the removal below, which shifts the rows: with the stored text at 0, a pick at
    // index 3 moves to index 2. Picking the stored text itself keeps its entry.
    const QString chosen = m_combo->itemText(index);
    if (m_extraIndex >= 0 && index != m_extraIndex) {
        m_combo->removeItem(m_extraIndex);
        m_extraIndex = -1;
    }
    showWarning(chosen);
    if (m_onChanged)
        m_onChanged(chosen);
}

}  // namespace kt
