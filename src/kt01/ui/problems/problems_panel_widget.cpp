/*
 * Builds the findings panel as three bands, one above the other (header, filter bar, list), and
 * keeps it in step with a shared ProblemsPanel. Clicks, typing and header drags are written to
 * that model; refresh, run by the model's notifications, reads it back and updates badges, chips,
 * countdown and empty state. Arrays indexed by severity share one slot order, and entity chips are
 * matched by their index in entityChips(). The three build methods have to run before the first
 * refresh, because it uses the widgets they create. A delegate measures and paints the list rows
 * from one layout calculation, so wrapped text gets the room it was measured for.
 */
#include "kt01/ui/problems/problems_panel_widget.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/panels/flow_layout.h"
#include "kt01/ui/problems/auto_check_countdown.h"
#include "kt01/ui/problems/count_pill.h"
#include "kt01/ui/problems/problems_list_model.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/theme/icons.h"
#include "kt01/validation/problems_panel.h"

namespace kt {

namespace {

// About 5 ms of text layout per batch.
constexpr int kRowsPerLayoutBatch = 100;

// Left-to-right order of the badges and of the severity chips. slotOf gives the same positions, so
// a change of order has to be made in both, and in the counts array in refresh.
constexpr std::array kSeverities{ProblemSeverity::error, ProblemSeverity::warning, ProblemSeverity::info};

// Index of a severity in m_badges, m_severityChips and the counts array of refresh: error 0,
// warning 1, info 2. The return after the switch covers a value outside the enumeration and keeps
// the index in range.
std::size_t slotOf(ProblemSeverity severity)
{
    switch (severity) {
    case ProblemSeverity::error:
        return 0;
    case ProblemSeverity::warning:
        return 1;
    case ProblemSeverity::info:
        return 2;
    }
    return 0;
}

// A box painted in one colour with a hairline of the divider colour along its bottom edge.
class BandFrame : public QWidget {
public:
    BandFrame(QColor fill, QColor line, double lineWidth, QWidget* parent)
        : QWidget(parent)
        , m_fill(std::move(fill))
        , m_line(std::move(line))
        , m_lineWidth(lineWidth)
    {
    }

    // Optional hooks: onPress gets left-button presses, onMove gets moves while the left button is
    // down. An empty function is skipped, and the event goes on to QWidget in either case.
    std::function<void(QMouseEvent*)> onPress;
    std::function<void(QMouseEvent*)> onMove;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_fill);
        // Switched on before the line is drawn, because its rectangle is given in fractional
        // coordinates and may not fall on whole device pixels.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(QRectF(0, height() - m_lineWidth, width(), m_lineWidth), m_line);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (onPress && event->button() == Qt::LeftButton)
            onPress(event);
        QWidget::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // A move event has no single causing button, so the set of held buttons is tested here,
        // not button() as in the press handler.
        if (onMove && (event->buttons() & Qt::LeftButton))
            onMove(event);
        QWidget::mouseMoveEvent(event);
    }

private:
    QColor m_fill;
    QColor m_line;
    double m_lineWidth;
};

// One row: severity icon, title (600), description, entity label (italic), a forward arrow;
// padding 12 x 8 and a thin divider at the bottom. The title and the description wrap onto as
// many lines as they need: in the narrow rail a longer language's sentence would otherwise lose
// its end, and a finding is read there, not elsewhere.
class ProblemRowDelegate : public QStyledItemDelegate {
public:
    explicit ProblemRowDelegate(QWidget* owner)
        : QStyledItemDelegate(owner)
        , m_owner(owner)
    {
    }

    // The height comes from the same layout() that paint uses. The two have to agree on width and
    // fonts, or wrapped lines would be cut off or leave a gap.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The option carries no row rectangle here: rows are as wide as the view's viewport.
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        const int width = view ? view->viewport()->width() : option.rect.width();
        return {width, layout(width, index).height};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const AppTheme& theme = AppTheme::of(m_owner);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (option.state & QStyle::State_MouseOver)
            painter->fillRect(option.rect, withOpacity(theme.roles.onSurface, 0.05));
        // The layout is worked out afresh for each paint from the row's current width; nothing is
        // cached, so a changed text or width needs no invalidation here.
        const Layout rows = layout(option.rect.width(), index);
        const QPoint origin = option.rect.topLeft();
        const auto severity = static_cast<ProblemSeverity>(index.data(ProblemsListModel::SeverityRole).toInt());
        const QColor colour = ProblemsPanelWidget::severityColour(severity, m_owner);
        painter->drawPixmap(origin + QPoint(12, 8),
            Icons::pixmap(
                ProblemsPanelWidget::severityIconName(severity), 20, colour, painter->device()->devicePixelRatioF()));
        // Left margin 12, icon 20, gap 12: the texts start 44 pixels into the row. textWidthFor
        // subtracts the same three numbers, so both change together.
        const int textLeft = 12 + 20 + 12;
        const int textWidth = textWidthFor(option.rect.width());
        int y = 8;
        painter->setPen(theme.roles.onSurface);
        painter->setFont(titleFont());
        painter->drawText(QRect(origin.x() + textLeft, origin.y() + y, textWidth, rows.title),
            Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, index.data().toString());
        y += rows.title;
        painter->setPen(theme.roles.onSurfaceVariant);
        // y walks down the row. Each optional block adds its gap of 4 only when it is present,
        // exactly as layout() counts it in the height.
        if (rows.description > 0) {
            y += 4;
            painter->setFont(TextStyles::bodySmall());
            painter->drawText(QRect(origin.x() + textLeft, origin.y() + y, textWidth, rows.description),
                Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, rows.descriptionText);
            y += rows.description;
        }
        if (rows.entity > 0) {
            y += 4;
            painter->setFont(entityFont());
            const QString label = index.data(ProblemsListModel::EntityLabelRole).toString();
            // Unlike the title and description, the entity label stays on one line and is elided
            // at the end, which is why layout() reserves a single line spacing for it.
            painter->drawText(QRect(origin.x() + textLeft, origin.y() + y, textWidth, rows.entity),
                Qt::AlignLeft | Qt::AlignTop, QFontMetrics(entityFont()).elidedText(label, Qt::ElideRight, textWidth));
        }
        const QString arrow = Icons::nameFor(57500);
        const int arrowX = option.rect.right() - 12 - 14;
        QPixmap arrowPixmap =
            Icons::pixmap(arrow, 14, theme.roles.onSurfaceVariant, painter->device()->devicePixelRatioF());
        // Scaling by -1 horizontally mirrors the picture, so the arrow points the other way in
        // right-to-left languages.
        if (option.direction == Qt::RightToLeft)
            arrowPixmap = arrowPixmap.transformed(QTransform().scale(-1, 1));
        painter->drawPixmap(arrowX, origin.y() + 8 + 3, arrowPixmap);
        // QRect::bottom() is top + height - 1, hence the + 1 to reach the true lower edge. For a
        // row with top 0 and height 36, bottom() is 35 and the divider fills 35.5 to 36, inside
        // the row.
        painter->fillRect(
            QRectF(option.rect.left(), option.rect.bottom() + 1 - 0.5, option.rect.width(), 0.5), theme.roles.divider);
        painter->restore();
    }

private:
    // Measured heights of one row's text blocks in pixels; 0 for description or entity means the
    // block is absent. descriptionText keeps the whitespace-normalised string, so paint draws
    // exactly what was measured.
    struct Layout {
        int title = 0;
        int description = 0;
        QString descriptionText;
        int entity = 0;
        int height = 0;
    };

    static QFont titleFont() { return TextStyles::sized(14, 600); }
    static QFont entityFont()
    {
        QFont font = TextStyles::bodySmall();
        font.setItalic(true);
        return font;
    }
    // Row width less margin 12, icon 20, gap 12, gap 8, arrow 14 and margin 12, 78 in all: a row
    // of 300 leaves 222 for text. The floor of 40 keeps the wrapping width positive in a very
    // narrow view.
    static int textWidthFor(int rowWidth) { return std::max(40, rowWidth - 12 - 20 - 12 - 8 - 14 - 12); }

    Layout layout(int rowWidth, const QModelIndex& index) const
    {
        Layout rows;
        const int width = textWidthFor(rowWidth);
        // The width does the wrapping; 10000 is just a roomy height for the bounding rectangle.
        // The flag Qt::TextWordWrap has to match the one in paint.
        rows.title = QFontMetrics(titleFont())
                         .boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, index.data().toString())
                         .height();
        const QString description = index.data(ProblemsListModel::DescriptionRole).toString();
        if (!description.isEmpty()) {
            // simplified() turns line breaks and runs of whitespace into single spaces, so the
            // description wraps by width alone.
            rows.descriptionText = description.simplified();
            rows.description = QFontMetrics(TextStyles::bodySmall())
                                   .boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, rows.descriptionText)
                                   .height();
        }
        if (!index.data(ProblemsListModel::EntityLabelRole).toString().isEmpty())
            rows.entity = QFontMetrics(entityFont()).lineSpacing();
        // Padding of 8 above and below the taller of the 20-pixel icon and the text. A title of 18
        // alone gives 8 + 20 + 8 = 36; with a description of 32 and an entity line of 16 it is 8 +
        // (18 + 36 + 20) + 8 = 90.
        rows.height = 8
            + std::max(
                20, rows.title + (rows.description ? 4 + rows.description : 0) + (rows.entity ? 4 + rows.entity : 0))
            + 8;
        return rows;
    }

    QWidget* m_owner;
};

// What a severity's filter chip does, for its tooltip and for screen readers.
QString severityFilterText(ProblemSeverity severity)
{
    const auto strings = appStrings();
    switch (severity) {
    case ProblemSeverity::error:
        return strings->problemsPanelFilterErrors();
    case ProblemSeverity::warning:
        return strings->problemsPanelFilterWarnings();
    case ProblemSeverity::info:
        break;
    }
    return strings->problemsPanelFilterInfos();
}

// Common base of the severity and entity chips. They are checkable, so Qt flips a chip on a click
// before the handler runs; tab focus keeps them reachable from the keyboard without a mouse click
// taking the focus.
QToolButton* makeChip(QWidget* parent)
{
    auto* chip = new QToolButton(parent);
    chip->setCheckable(true);
    chip->setAutoRaise(false);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setFocusPolicy(Qt::TabFocus);
    return chip;
}

}  // namespace

// Labels are translated, while the values are fixed strings handed to setEntityTypeFilter. Callers
// build this list anew and refer to entries by index, so the order has to be the same on every
// call: index 0 is "All" with no value, index 5 stands for "Room".
std::vector<ProblemsPanelWidget::EntityChip> ProblemsPanelWidget::entityChips()
{
    const auto strings = appStrings();
    return {
        {strings->problemsPanelFilterAll(), std::nullopt},
        {strings->courses(), QStringLiteral("Course")},
        {strings->applyScopeGroupsHeader(), QStringLiteral("StudentGroup")},
        {strings->lectures(), QStringLiteral("Lecture")},
        {strings->problemsPanelFilterProfs(), QStringLiteral("Professor")},
        {strings->rooms(), QStringLiteral("Room")},
        {strings->sessions(), QStringLiteral("Session")},
    };
}

// The theme is looked up from the given widget, so callers outside this class can ask for the
// colour that fits their own place in the widget tree.
QColor ProblemsPanelWidget::severityColour(ProblemSeverity severity, const QWidget* at)
{
    const AppTheme& theme = AppTheme::of(at);
    switch (severity) {
    case ProblemSeverity::error:
        return theme.roles.error;
    case ProblemSeverity::warning:
        return theme.colors.warning;
    case ProblemSeverity::info:
        return theme.colors.info;
    }
    return theme.colors.info;
}

QString ProblemsPanelWidget::severityIconName(ProblemSeverity severity)
{
    switch (severity) {
    case ProblemSeverity::error:
        return Icons::nameFor(57911);
    case ProblemSeverity::warning:
        return Icons::nameFor(59083);
    case ProblemSeverity::info:
        return Icons::nameFor(58172);
    }
    return Icons::nameFor(58172);
}

// The panel pointer is stored as given and may be null: refresh then returns at once and the
// widgets keep the state they were built with.
ProblemsPanelWidget::ProblemsPanelWidget(ProblemsPanel* panel, std::function<void()> onCollapse, QWidget* parent)
    : QWidget(parent)
    , m_panel(panel)
    , m_onCollapse(std::move(onCollapse))
{
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(buildFilterBar());
    column->addWidget(buildList(), 1);
    // With autoFillBackground on, Qt fills the widget with the palette's Window colour, so the
    // surface colour is set there.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, AppTheme::of(this).roles.surface);
    setPalette(palette);
    // Subscribing comes after the three build calls, since the callback touches the badges, chips,
    // list and empty page. The explicit refresh below brings in the state the model already has.
    if (m_panel)
        m_subscription = m_panel->subscribe([this] { refresh(); });
    refresh();
}

ProblemsPanelWidget::~ProblemsPanelWidget() = default;

QSize ProblemsPanelWidget::sizeHint() const
{
    // Without a bounded parent the panel is 150 high.
    return {QWidget::sizeHint().width(), 150};
}

QWidget* ProblemsPanelWidget::buildHeader()
{
    const AppTheme& theme = AppTheme::of(parentWidget());
    auto* band = new BandFrame(theme.roles.surfaceContainerHighest, theme.roles.divider, 1.0, this);
    band->setFixedHeight(32);
    band->setCursor(Qt::SizeVerCursor);
    // A press records both the model's height and the pointer's y, the latter as a dynamic
    // property on the header. Global coordinates are used because the header can move under the
    // pointer as the panel resizes, which would distort local ones.
    band->onPress = [this](QMouseEvent* event) {
        beginHeaderDrag();
        m_header->setProperty("ktDragStartY", event->globalPosition().y());
    };
    band->onMove = [this](QMouseEvent* event) {
        moveHeaderDrag(event->globalPosition().y() - m_header->property("ktDragStartY").toDouble());
    };
    m_header = band;
    m_headerRow = new QHBoxLayout(band);
    m_headerRow->setContentsMargins(12, 0, 12, 0);
    m_headerRow->setSpacing(0);
    auto* title = new QLabel(appStrings()->problemsPanelTitle(), band);
    QFont titleFont = TextStyles::titleSmall();
    titleFont.setWeight(QFont::Bold);
    title->setFont(titleFont);
    m_headerRow->addWidget(title);
    m_headerRow->addSpacing(12);
    for (ProblemSeverity severity : kSeverities) {
        CountPill::Style style;
        style.iconName = severityIconName(severity);
        auto* badge = new CountPill(style, band);
        badge->setCursor(Qt::PointingHandCursor);
        // A badge is not checkable, so the wanted state is worked out from the model: a severity
        // that is visible now gets hidden, and the other way round.
        connect(badge, &CountPill::clicked, this, [this, severity] {
            const auto visible = m_panel->visibleSeverities();
            const bool active = std::find(visible.begin(), visible.end(), severity) != visible.end();
            toggleSeverity(severity, !active);
        });
        m_badges[slotOf(severity)] = badge;
        // The gap of 4 goes with the badge, so a hidden badge leaves no gap.
        badge->setContentsMargins(0, 0, 0, 0);
        m_headerRow->addWidget(badge);
        m_headerRow->addSpacing(4);
    }
    // The stretch takes the spare width and pushes the collapse button to the far end. refresh
    // inserts the countdown in front of it by index, so the items added before this point must
    // keep their count and order.
    m_headerRow->addStretch(1);
    m_collapse = new QToolButton(band);
    m_collapse->setAutoRaise(true);
    m_collapse->setToolTip(appStrings()->problemsPanelCollapse());
    m_collapse->setMinimumSize(32, 32);
    m_collapse->setIconSize(QSize(20, 20));
    QPixmap chevron = Icons::pixmap(Icons::nameFor(57695), 20, theme.roles.onSurface, 2.0);
    // The layout direction is read once, while the header is built, and the chevron is mirrored to
    // suit it.
    if (layoutDirection() == Qt::RightToLeft)
        chevron = chevron.transformed(QTransform().scale(-1, 1));
    m_collapse->setIcon(QIcon(chevron));
    connect(m_collapse, &QToolButton::clicked, this, [this] {
        if (m_onCollapse)
            m_onCollapse();
    });
    m_headerRow->addWidget(m_collapse);
    return band;
}

QWidget* ProblemsPanelWidget::buildFilterBar()
{
    const AppTheme& theme = AppTheme::of(parentWidget());
    QColor band = withOpacity(theme.roles.surfaceContainerHighest, 0.3);
    auto* bar = new BandFrame(band, theme.roles.divider, 1.0, this);
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);

    auto* first = new QHBoxLayout();
    first->setSpacing(4);
    for (ProblemSeverity severity : kSeverities) {
        QToolButton* chip = makeChip(bar);
        chip->setIconSize(QSize(16, 16));
        chip->setToolButtonStyle(Qt::ToolButtonIconOnly);
        chip->setToolTip(severityFilterText(severity));
        chip->setAccessibleName(severityFilterText(severity));
        // clicked is emitted for user clicks but not by setChecked, so refresh can set the chip's
        // state without calling back into toggleSeverity. Connecting to toggled instead would
        // create that loop.
        connect(
            chip, &QToolButton::clicked, this, [this, severity](bool checked) { toggleSeverity(severity, checked); });
        m_severityChips[slotOf(severity)] = chip;
        first->addWidget(chip);
    }
    first->addSpacing(12 - 4);
    m_search = new QLineEdit(bar);
    m_search->setPlaceholderText(appStrings()->problemsPanelSearchHint());
    QFont searchFont = TextStyles::sized(13);
    m_search->setFont(searchFont);
    m_search->addAction(
        Icons::icon(Icons::nameFor(58727), 18, theme.roles.onSurfaceVariant), QLineEdit::LeadingPosition);
    m_clearSearch =
        new QAction(Icons::icon(Icons::nameFor(57704), 18, theme.roles.onSurfaceVariant), QString(), m_search);
    // QLineEdit::clear() does not emit textEdited, so the model has to be given the empty search
    // text explicitly.
    connect(m_clearSearch, &QAction::triggered, this, [this] {
        m_search->clear();
        if (m_panel)
            m_panel->setSearchFilter(QString());
    });
    m_search->addAction(m_clearSearch, QLineEdit::TrailingPosition);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { border: none; border-radius: 14px; padding: 4px 8px; "
                                           "background: %1; color: %2; }")
                                .arg(theme.roles.surface.name(), theme.roles.onSurface.name()));
    // textEdited reports the user's typing and not setText or clear, so each keystroke filters at
    // once while changes made by code stay out of the model.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_panel)
            m_panel->setSearchFilter(text);
    });
    first->addWidget(m_search, 1);
    column->addLayout(first);

    // The chips wrap onto further rows: in a narrow rail the later ones stay in reach.
    auto* strip = new QWidget(bar);
    strip->setObjectName(QStringLiteral("entityChips"));
    auto* second = new FlowLayout(4, 4, strip);
    const auto chips = entityChips();
    QFont chipFont = TextStyles::sized(12);
    for (std::size_t i = 0; i < chips.size(); ++i) {
        QToolButton* chip = makeChip(strip);
        chip->setText(chips[i].label);
        chip->setFont(chipFont);
        chip->setToolButtonStyle(Qt::ToolButtonTextOnly);
        chip->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 8px; padding: 2px 8px; "
                                           "color: %2; background: transparent; }"
                                           "QToolButton:checked { background: %3; color: %4; border-color: %3; }")
                                .arg(theme.roles.outline.name(), theme.roles.onSurface.name(),
                                    theme.roles.primaryContainer.name(), theme.roles.onPrimaryContainer.name()));
        // The captured i is the chip's index in both m_entityChips and entityChips();
        // chooseEntityChip uses it to find the filter value.
        connect(chip, &QToolButton::clicked, this, [this, i](bool checked) { chooseEntityChip(i, checked); });
        m_entityChips.push_back(chip);
        second->addWidget(chip);
    }
    column->addWidget(strip);
    return bar;
}

QWidget* ProblemsPanelWidget::buildList()
{
    const AppTheme& theme = AppTheme::of(parentWidget());
    m_stack = new QStackedWidget(this);
    // Lets eventFilter see the stack's resize events, which decide whether the empty page has room
    // for its icon.
    m_stack->installEventFilter(this);
    m_model = new ProblemsListModel(m_panel, this);
    m_list = new QListView(m_stack);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new ProblemRowDelegate(this));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Row heights differ with the wrapping, so the view may not assume one size for all. Adjust
    // lays the rows out again when the view is resized, because a new width changes where texts
    // wrap and how high rows are.
    m_list->setUniformItemSizes(false);
    m_list->setResizeMode(QListView::Adjust);
    // Every row is measured by wrapping its texts: a check with ten thousand findings would keep
    // the window from answering for most of a second if all were laid out at once, so they are
    // laid out a batch at a time, the event loop turning between batches.
    m_list->setLayoutMode(QListView::Batched);
    m_list->setBatchSize(kRowsPerLayoutBatch);
    // A short parent may leave the list only a few pixels.
    m_list->setMinimumHeight(0);
    m_stack->setMinimumHeight(0);
    // Ignored makes the layout disregard the list's own height hint, so the list takes whatever
    // height is left and does not push the panel taller.
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setCursor(Qt::PointingHandCursor);
    // problemAt can return null, in which case the click does nothing.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (const TimetableProblem* problem = m_model->problemAt(index.row()))
            problem->navigateTo();
    });
    m_stack->addWidget(m_list);

    m_empty = new QWidget(m_stack);
    auto* emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->setContentsMargins(4, 4, 4, 4);
    emptyColumn->setSpacing(4);
    // This stretch and the one after the text share the spare height, which centres icon and text
    // vertically.
    emptyColumn->addStretch(1);
    m_emptyIcon = new IconLabel(Icons::nameFor(57689), 24, theme.colors.success, m_empty);
    emptyColumn->addWidget(m_emptyIcon, 0, Qt::AlignHCenter);
    m_emptyText = new QLabel(m_empty);
    m_emptyText->setFont(TextStyles::bodySmall());
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    QPalette textPalette = m_emptyText->palette();
    textPalette.setColor(QPalette::WindowText, theme.roles.onSurfaceVariant);
    m_emptyText->setPalette(textPalette);
    emptyColumn->addWidget(m_emptyText);
    emptyColumn->addStretch(1);
    m_stack->addWidget(m_empty);
    return m_stack;
}

void ProblemsPanelWidget::beginHeaderDrag()
{
    m_dragStartHeight = m_panel ? m_panel->height() : 0;
}

// The travel is measured from the start of the drag, not from the previous move, so a run of moves
// does not add up errors. Starting at 150 with the pointer going from y 600 to 560, the travel is
// -40 and the requested height 190.
void ProblemsPanelWidget::moveHeaderDrag(double verticalTravel)
{
    if (m_panel)
        m_panel->setHeight(m_dragStartHeight - verticalTravel);
}

// Erasing first makes the call repeatable: showing a severity that is already visible cannot list
// it twice. A re-added one goes to the end, so hiding and showing warning turns error, warning,
// info into error, info, warning; readers therefore search the list and do not rely on its order.
void ProblemsPanelWidget::toggleSeverity(ProblemSeverity severity, bool visible)
{
    if (!m_panel)
        return;
    auto severities = m_panel->visibleSeverities();
    std::erase(severities, severity);
    if (visible)
        severities.push_back(severity);
    m_panel->setSeverityFilter(severities);
}

// The chips are not an exclusive button group; the single choice comes from the model's one filter
// value. Clicking "Room" sets that filter, and clicking it again removes the filter, so refresh
// then checks "All".
void ProblemsPanelWidget::chooseEntityChip(std::size_t index, bool checked)
{
    if (!m_panel)
        return;
    const auto chips = entityChips();
    if (checked) {
        m_panel->setEntityTypeFilter(chips[index].value);
    } else if (chips[index].value) {
        m_panel->setEntityTypeFilter(std::nullopt);
    }
    // Deselecting "All" changes nothing; refresh puts the chip's state back.
    refresh();
}

// The one path from the model to the badges, chips and countdown. It runs on each notification, so
// it must not write to the model, which could notify again and recurse.
void ProblemsPanelWidget::refresh()
{
    if (!m_panel)
        return;
    const AppTheme& theme = AppTheme::of(this);
    const auto visible = m_panel->visibleSeverities();
    // Same order as slotOf, because the loop indexes this array with the slot.
    const std::array counts{m_panel->errorCount(), m_panel->warningCount(), m_panel->infoCount()};
    for (ProblemSeverity severity : kSeverities) {
        const std::size_t slot = slotOf(severity);
        const bool active = std::find(visible.begin(), visible.end(), severity) != visible.end();
        const QColor colour = severityColour(severity, this);
        CountPill* badge = m_badges[slot];
        badge->setCount(counts[slot]);
        // A severity that is filtered out keeps its count but is faded to 40 % and struck through,
        // so the user still sees how many findings are hidden.
        badge->setColour(active ? colour : withOpacity(colour, 0.4));
        badge->setStruckThrough(!active);
        QToolButton* chip = m_severityChips[slot];
        chip->setChecked(active);
        chip->setIcon(Icons::icon(severityIconName(severity), 16, active ? colour : theme.roles.onSurfaceVariant));
        // The tinted background needs HexArgb: the plain name() form drops the alpha, and the 20 %
        // tint would come out as the full colour.
        chip->setStyleSheet(
            QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 8px; padding: 4px; "
                           "background: %2; }")
                .arg(active ? colour.name() : theme.roles.outline.name(),
                    active ? withOpacity(colour, 0.2).name(QColor::HexArgb) : QStringLiteral("transparent")));
    }

    const auto& start = m_panel->autoCheckStart();
    // Three transitions: a start time appears and the countdown is created, the start changes and
    // the existing countdown is given the new one, or the start goes away and the countdown is
    // removed. In the header row the title is item 0, its gap 1, the badges 2, 4, 6 and their gaps
    // 3, 5, 7, so the new gap becomes 8 and the countdown 9.
    if (start && !m_countdown) {
        m_countdown = new AutoCheckCountdown(*start,
            std::chrono::duration_cast<std::chrono::milliseconds>(m_panel->autoCheckInterval()), theme.colors.accent,
            theme.colors.accentSoft, m_header);
        // After the three badges and their gaps: title, 12, 3 x (badge, 4).
        m_headerRow->insertSpacing(8, 8);
        m_headerRow->insertWidget(9, m_countdown);
    } else if (start && m_countdown->cycleStart() != *start) {
        m_countdown->setCycleStart(*start);
    } else if (!start && m_countdown) {
        // The index is read before the delete, because destroying the widget also drops its item
        // from the layout. The gap inserted in front of it is a separate item at index at - 1;
        // takeAt hands over its ownership, so it is deleted here. Left in place, gaps would pile
        // up with each new countdown.
        const int at = m_headerRow->indexOf(m_countdown);
        delete m_countdown;
        m_countdown = nullptr;
        if (at > 0)
            delete m_headerRow->takeAt(at - 1);
    }

    const auto chips = entityChips();
    const auto& filter = m_panel->entityTypeFilter();
    // Compares optionals, so an unset filter equals the empty value of "All" and checks that chip.
    // This also undoes the flip Qt made when a click did not change the filter.
    for (std::size_t i = 0; i < m_entityChips.size(); ++i)
        m_entityChips[i]->setChecked(chips[i].value == filter);

    m_clearSearch->setVisible(!m_panel->searchText().isEmpty());
    // Comes last and reads the list model's row count, so the list model has to reflect the
    // current filters by this point.
    updateEmptyState();
}

// Picks the list or the empty page. Needs a non-null panel: refresh returns early without one, and
// eventFilter tests for it before calling.
void ProblemsPanelWidget::updateEmptyState()
{
    const bool empty = m_model->rowCount() == 0;
    m_stack->setCurrentWidget(empty ? m_empty : static_cast<QWidget*>(m_list));
    if (!empty)
        return;
    const AppTheme& theme = AppTheme::of(this);
    // No rows can mean two things: there are no findings at all, shown in the success colour, or
    // there are some but the filters hide them, shown in a neutral colour with another text.
    const bool none = m_panel->problems().empty();
    m_emptyIcon->setIcon(Icons::nameFor(none ? 57689 : 57978));
    m_emptyIcon->setColour(none ? theme.colors.success : theme.roles.onSurfaceVariant);
    m_emptyText->setText(none ? appStrings()->problemsPanelNoProblems() : appStrings()->problemsPanelNoMatches());
    // At a stack height of 60 the icon is hidden and the text stands alone; at 61 it is shown.
    m_emptyIcon->setVisible(m_stack->height() > 60);
}

bool ProblemsPanelWidget::eventFilter(QObject* watched, QEvent* event)
{
    // The icon of the empty state needs more than 60 pixels of list height.
    if (watched == m_stack && event->type() == QEvent::Resize && m_panel)
        updateEmptyState();
    // The event is observed and not consumed, so the stack still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

bool ProblemsPanelWidget::showsEmptyState() const
{
    return m_stack->currentWidget() == m_empty;
}

QString ProblemsPanelWidget::emptyStateText() const
{
    return m_emptyText->text();
}

QString ProblemsPanelWidget::emptyStateIconName() const
{
    return m_emptyIcon->iconName();
}

bool ProblemsPanelWidget::emptyStateShowsIcon() const
{
    // isHidden() reflects the icon's own show or hide state. isVisible() would also be false
    // whenever a parent is not on screen.
    return !m_emptyIcon->isHidden();
}

CountPill* ProblemsPanelWidget::badge(ProblemSeverity severity) const
{
    return m_badges[slotOf(severity)];
}

QToolButton* ProblemsPanelWidget::severityChip(ProblemSeverity severity) const
{
    return m_severityChips[slotOf(severity)];
}

}  // namespace kt
