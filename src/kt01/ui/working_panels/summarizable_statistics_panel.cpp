/*
 * Shows the table an object computes about itself, with an optional card of summary figures below.
 * Data takes one path: loadStatistics asks the object through SummarizableMixin and keeps the
 * answer in m_tableData, then redraw throws the old widgets away and builds header and content
 * from it. The constructor, the panel state, setObject and the refresh button all enter at
 * loadStatistics. Widget pointers and summary texts therefore hold only until the next redraw.
 */
#include "kt01/ui/working_panels/summarizable_statistics_panel.h"

#include <algorithm>
#include <exception>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/objects/kt_object.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/entity_panels/panel_parts.h"
#include "kt01/ui/panels/entity_kind_label.h"
#include "kt01/ui/panels/flow_layout.h"
#include "kt01/ui/panels/panel_factory.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/theme/icons.h"
#include "kt01/ui/working_panels/statistics_parts.h"
#include "kt01/utils/kt_color.h"

namespace kt {
namespace {

const QColor kTrueColour(0x4C, 0xAF, 0x50);
const QColor kFalseColour(0x9E, 0x9E, 0x9E);

class SummarizableStatisticsState : public BasePanelState {
public:
    explicit SummarizableStatisticsState(SummarizableStatisticsPanel& panel)
        : BasePanelState(panel)
        , m_panel(panel)
    {
    }
    void onPanelShowing() override { m_panel.loadStatistics(); }

private:
    SummarizableStatisticsPanel& m_panel;
};

// Compares the exact metatype instead of asking QVariant to convert: a string such as "red"
// converts to a QColor, and a plain text cell would turn into a swatch.
std::optional<QColor> colourOf(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QColor>())
        return value.value<QColor>();
    if (value.metaType() == QMetaType::fromType<RgbaColor>()) {
        const auto rgba = value.value<RgbaColor>();
        return QColor(rgba.red, rgba.green, rgba.blue, rgba.alpha);
    }
    return std::nullopt;
}

QWidget* swatch(const QColor& colour, QWidget* parent)
{
    auto* square = new QFrame(parent);
    square->setObjectName(QStringLiteral("colourSwatch"));
    square->setFixedSize(24, 24);
    // HexArgb keeps the transparency: red at alpha 128 is written as #80ff0000. The selector on
    // the object name keeps the border off other widgets.
    square->setStyleSheet(
        QStringLiteral("#colourSwatch { background: %1; border: 1px solid #9E9E9E; border-radius: 4px; }")
            .arg(colour.name(QColor::HexArgb)));
    return square;
}

QString nameOf(const KTObject* object, const S& strings)
{
    return object && !object->getName().isEmpty() ? object->getName() : strings.specializedPanelsUnknown();
}

}  // namespace

SummarizableStatisticsPanel::SummarizableStatisticsPanel(
    DataEnvironment& dataEnvironment, KTObject* object, QWidget* parent)
    : BasePanel(dataEnvironment, false, parent)
    , m_object(object)
{
    setPanelState(std::make_unique<SummarizableStatisticsState>(*this));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // Comes last because redraw adds its widgets to m_layout, which has to exist by then.
    loadStatistics();
}

void SummarizableStatisticsPanel::registerWithFactory(PanelFactory& factory)
{
    factory.registerBuilder(QStringLiteral("SummarizableStatisticsPanel"), [](const PanelBuildContext& context) {
        return new SummarizableStatisticsPanel(context.dataEnvironment, context.object);
    });
}

// The previous object is still read here for its id and class, so it must be alive when this is
// called. Null on either side counts as a change and reloads, which for a null object ends in the
// empty state.
void SummarizableStatisticsPanel::setObject(KTObject* object)
{
    // Ids are counted per kind: a teacher and a room may share one.
    const bool other =
        !object || !m_object || object->id != m_object->id || object->className() != m_object->className();
    // Stored even when id and class match, so a new instance of the same entity replaces the old
    // pointer. The table on screen then stays as it is until the next load.
    m_object = object;
    if (other)
        loadStatistics();
}

void SummarizableStatisticsPanel::loadStatistics()
{
    // Cleared first, so a null object or one without the mixin, for which the cast gives null,
    // does not keep the table of the object before it.
    m_tableData.reset();
    if (auto* summarizable = dynamic_cast<SummarizableMixin*>(m_object))
        m_tableData = summarizable->getTableData();
    redraw();
}

void SummarizableStatisticsPanel::redraw()
{
    // Both are null on the first call, where delete does nothing. Deleting a widget also takes it
    // out of the layout, and the table goes with the content, which is why m_table is cleared
    // next; buildContent sets it again only when there are rows.
    delete m_header;
    delete m_content;
    m_table = nullptr;
    m_summaryTexts.clear();
    const auto strings = appStrings();
    const StatisticsHeader header =
        makeStatisticsHeader(nameOf(m_object, *strings), m_object ? entityKindLabel(m_object->className()) : QString(),
            strings->statisticsPanelRefreshStatistics(), this);
    // Queued because the slot leads to redraw, which deletes the header and this very button. A
    // direct call would destroy the button while it is still emitting clicked.
    connect(header.refresh, &QToolButton::clicked, this, &SummarizableStatisticsPanel::loadStatistics,
        Qt::QueuedConnection);
    m_header = header.bar;
    m_layout->addWidget(m_header);
    m_content = buildContent();
    m_layout->addWidget(m_content, 1);
}

QWidget* SummarizableStatisticsPanel::buildContent()
{
    const auto strings = appStrings();
    if (!m_tableData || m_tableData->rows.isEmpty())
        return makeEmptyState(QStringLiteral("insert_chart"), strings->statisticsPanelNoDataAvailable(), {}, this);
    QVBoxLayout* column = nullptr;
    QWidget* scroll = makeScrollColumn(&column, this);
    // The widget the column lays out; the table card and the summary card become its children and
    // so scroll together.
    QWidget* inner = column->parentWidget();
    const SummarizableTableData& data = *m_tableData;
    // Sets m_table, which the loop below fills, so it has to run before any cell is written.
    column->addWidget(makeStatisticsTable(data.headers, static_cast<int>(data.rows.size()), &m_table, inner));
    for (int r = 0; r < data.rows.size(); ++r) {
        const QVariantList& cells = data.rows[r];
        // Rows need not match the headings: with 3 headers, a row of 5 values shows the first 3,
        // and a row of 2 leaves the third cell empty.
        for (int c = 0; c < std::min(static_cast<int>(cells.size()), m_table->columnCount()); ++c) {
            if (QWidget* widget = cellWidget(cells[c], m_table))
                m_table->setCellWidget(r, c, widget);
            else
                m_table->setItem(r, c, new QTableWidgetItem(cells[c].isNull() ? QString() : cells[c].toString()));
        }
    }
    if (data.summary) {
        column->addSpacing(12);
        column->addWidget(buildSummary(*data.summary, inner));
    }
    return scroll;
}

// Gives a widget for colours and booleans and null for any other value, which the caller then
// writes as text. The boolean test also goes by exact type, so an integer 1 stays the text "1" and
// gets no check mark.
QWidget* SummarizableStatisticsPanel::cellWidget(const QVariant& value, QWidget* parent) const
{
    QWidget* shown = nullptr;
    if (const std::optional<QColor> colour = colourOf(value))
        shown = swatch(*colour, parent);
    else if (value.metaType() == QMetaType::fromType<bool>()) {
        const QColor colour = value.toBool() ? kTrueColour : kFalseColour;
        shown = new IconLabel(
            value.toBool() ? QStringLiteral("check_circle") : QStringLiteral("cancel"), 20, colour, parent);
        // A table's cell widgets take the view's text colour unless told otherwise.
        shown->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
    }
    if (!shown)
        return nullptr;
    // Centred vertically at the cell's start, like the texts beside it.
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(8, 0, 0, 0);
    row->addWidget(shown, 0, Qt::AlignLeft | Qt::AlignVCenter);
    row->addStretch();
    return holder;
}

// Writes each entry twice: as plain text into m_summaryTexts and as a rich text label on the card.
// A QVariantMap iterates in key order, so entries appear sorted by label, not in the order they
// were inserted.
QWidget* SummarizableStatisticsPanel::buildSummary(const QVariantMap& summary, QWidget* parent)
{
    const auto strings = appStrings();
    QFrame* card = makePanelCard(QStringLiteral("summaryCard"), parent);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    auto* title = new QLabel(strings->statisticsPanelSummary(), card);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    auto* line = new QFrame(card);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);
    auto* entries = new FlowLayout(24, 12);
    for (auto it = summary.cbegin(); it != summary.cend(); ++it) {
        const QString value = it.value().toString();
        m_summaryTexts << it.key() + QStringLiteral(": ") + value;
        auto* entry = new QLabel(card);
        entry->setTextFormat(Qt::RichText);
        // Key and value are escaped because the label reads rich text; an angle bracket in a name
        // would otherwise be taken for markup. The plain copy above stays unescaped.
        entry->setText(
            it.key().toHtmlEscaped() + QStringLiteral(": <b>") + value.toHtmlEscaped() + QStringLiteral("</b>"));
        entries->addWidget(entry);
    }
    layout->addLayout(entries);
    return card;
}

}  // namespace kt
