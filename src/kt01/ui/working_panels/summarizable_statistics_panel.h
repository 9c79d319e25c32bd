// The "statistics" tab of a professor, a student group or a room: the summary table the object
// computes for itself (courses add a summary of figures), or "No data available" when it has
// none. Read when built, when shown, when given another object and on Refresh; document changes
// in between wait for one of those.
//
// Ownership: built by the panel factory; the object belongs to the school.
#pragma once

#include <optional>

#include "kt01/interfaces/summarizable_mixin.h"
#include "kt01/ui/panels/base_panel.h"

class QTableWidget;
class QVBoxLayout;

namespace kt {

class KTObject;
class PanelFactory;

class SummarizableStatisticsPanel : public BasePanel {
    Q_OBJECT
public:
    SummarizableStatisticsPanel(DataEnvironment& dataEnvironment, KTObject* object, QWidget* parent = nullptr);
    static void registerWithFactory(PanelFactory& factory);

    // Reads the object's table afresh and redraws.
    void loadStatistics();
    // Shows another object (a different id reloads).
    void setObject(KTObject* object);

    const std::optional<SummarizableTableData>& tableData() const { return m_tableData; }
    // The data table, or none while "No data available" is shown.
    QTableWidget* table() const { return m_table; }
    // The summary card's entries ("label: value"), in order; empty without summary.
    const QStringList& summaryTexts() const { return m_summaryTexts; }

private:
    void redraw();
    QWidget* buildContent();
    QWidget* buildSummary(const QVariantMap& summary, QWidget* parent);
    QWidget* cellWidget(const QVariant& value, QWidget* parent) const;

    KTObject* m_object;
    std::optional<SummarizableTableData> m_tableData;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_header = nullptr;
    QWidget* m_content = nullptr;
    QTableWidget* m_table = nullptr;
    QStringList m_summaryTexts;
};

}  // namespace kt
