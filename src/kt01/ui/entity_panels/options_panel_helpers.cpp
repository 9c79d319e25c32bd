/*
 * Assembles options forms from small static builders that keep no state. A caller makes a card
 * with buildOptionSection(), fetches its layout with sectionColumn(), fills it with rows, and
 * finally passes the cards to buildOptionsForm(), which moves them into a scrolling page under the
 * header. Choices travel back through the handler given to buildDropdownOption().
 */
#include "kt01/ui/entity_panels/options_panel_helpers.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/entity_panels/panel_parts.h"
#include "kt01/ui/theme/app_colors.h"

namespace kt {

// The sections may be created under another parent, since they are moved into the page here. Each
// pointer must be non-null, as it is used unchecked.
QWidget* OptionsPanelHelpers::buildOptionsForm(
    const QString& title, const std::vector<QWidget*>& sections, QWidget* parent)
{
    auto* form = new QWidget(parent);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildOptionsHeader(title, form));
    QVBoxLayout* stack = nullptr;
    QWidget* scroll = makeCentredScrollPage(16, &stack, form);
    stack->setSpacing(16);
    for (QWidget* section : sections) {
        section->setParent(stack->parentWidget());
        stack->addWidget(section);
    }
    // The page body fills the viewport height, so this stretch takes up the spare space and keeps
    // a short form at the top.
    stack->addStretch(1);
    column->addWidget(scroll, 1);
    return form;
}

QWidget* OptionsPanelHelpers::buildOptionsHeader(const QString& title, QWidget* parent)
{
    const AppColors colors = AppColors::of(parent);
    auto* header = new QWidget(parent);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QLabel* label = makeSectionTitle(title, header);
    // Starting from the label's own font keeps the weight set by makeSectionTitle() and changes
    // just the size, from 16 to 18 pixels.
    QFont larger = label->font();
    larger.setPixelSize(18);
    label->setFont(larger);
    label->setContentsMargins(16, 12, 16, 12);
    column->addWidget(label);
    auto* line = new QFrame(header);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(colors.border.name()));
    column->addWidget(line);
    return header;
}

QFrame* OptionsPanelHelpers::buildOptionSection(const QString& title, QWidget* parent)
{
    QFrame* card = makePanelCard(QStringLiteral("optionSection"), parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(makeSectionTitle(title, card));
    return card;
}

QVBoxLayout* OptionsPanelHelpers::sectionColumn(QFrame* section)
{
    // The unchecked cast is valid for cards from buildOptionSection(), which installs a
    // QVBoxLayout. A frame with another kind of layout must not be passed.
    return static_cast<QVBoxLayout*>(section->layout());
}

QWidget* OptionsPanelHelpers::buildListRow(
    const QString& label, const QString& subtitle, QWidget* trailing, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(16);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* title = new QLabel(label, row);
    title->setTextFormat(Qt::PlainText);
    texts->addWidget(title);
    if (!subtitle.isEmpty()) {
        auto* muted = new QLabel(subtitle, row);
        muted->setTextFormat(Qt::PlainText);
        muted->setWordWrap(true);
        QPalette palette = muted->palette();
        palette.setColor(QPalette::WindowText, AppColors::of(parent).textSecondary);
        muted->setPalette(palette);
        texts->addWidget(muted);
    }
    line->addLayout(texts, 1);
    // The row takes over the trailing control, which may therefore be created without a parent.
    // Null leaves a row of text alone.
    if (trailing) {
        trailing->setParent(row);
        line->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    return row;
}

// Combo indexes are one higher than option indexes because "(None)" sits at 0. With options A, B,
// C and value B, indexOf gives 1 and entry 2 is selected; picking entry 2 reports options.at(1), B
// again. A value missing from the options gives -1, so "(None)" is shown without the handler being
// told.
QWidget* OptionsPanelHelpers::buildDropdownOption(const QString& label, const QStringList& options,
    const std::optional<QString>& value, ChangeHandler onChanged, QWidget* parent, QComboBox** box)
{
    auto* combo = new QComboBox();
    combo->setFixedWidth(200);
    combo->addItem(appStrings()->optionsPanelsNone());
    combo->addItems(options);
    const int current = value ? static_cast<int>(options.indexOf(*value)) : -1;
    combo->setCurrentIndex(current + 1);
    // activated fires for user choices and not for setCurrentIndex(), so preselecting never calls
    // the handler. It also fires when the user picks the entry already shown. The options are
    // captured by copy because the lambda outlives this call, and onChanged must not be empty.
    QObject::connect(combo, &QComboBox::activated, combo, [options, onChanged = std::move(onChanged)](int index) {
        onChanged(index <= 0 ? std::nullopt : std::optional<QString>(options.at(index - 1)));
    });
    if (box)
        *box = combo;
    return buildListRow(label, QString(), combo, parent);
}

}  // namespace kt
