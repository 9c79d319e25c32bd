/*
 * Shows a failure as a centred column of icon, heading, message, toggle button and a box of
 * technical details. The constructor builds the widgets once; from then on m_detailsShown decides
 * what the toggle says and whether the box is seen. A click reaches toggleDetails(), which flips
 * the flag and has updateToggle() bring the widgets in line with it.
 */
#include "kt01/ui/panels/error_panel.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/panels/panel_semantics.h"
#include "kt01/ui/panels/panel_style.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/theme/material_icons.h"

namespace kt {

namespace {

QLabel* makeText(const QString& text, int pixelSize, bool bold, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // Shows the text literally; by default QLabel guesses the format and could take a "<" in a
    // message for markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

// The parameters are moved into the members, so the body must read m_message and m_details
// instead.
ErrorPanel::ErrorPanel(DataEnvironment& dataEnvironment, QString message, QString details, QWidget* parent)
    : BasePanel(dataEnvironment, false, parent)
    , m_message(std::move(message))
    , m_details(std::move(details))
{
    // The error panel only reports; it does not follow the document.
    setPanelState(nullptr);
    const auto strings = appStrings();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    // This stretch and the equal one at the end share the spare height, which centres the column
    // vertically.
    column->addStretch(1);

    column->addWidget(excludeFromSemantics(makeIconLabel(icons::errorOutline, 64, AppColors::of(this).danger, this)), 0,
        Qt::AlignHCenter);
    column->addSpacing(24);
    const QString heading = strings->errorOccurred();
    column->addWidget(withPanelHeaderSemantics(makeText(heading, 24, false, this), heading));
    column->addSpacing(16);
    column->addWidget(withErrorSemantics(makeText(m_message, 16, false, this), m_message));
    column->addSpacing(16);

    m_toggle = new QPushButton(this);
    m_toggle->setFlat(true);
    m_toggle->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 6px 12px; }")
                                .arg(AppColors::of(this).accent.name()));
    m_toggle->setCursor(Qt::PointingHandCursor);
    connect(m_toggle, &QPushButton::clicked, this, &ErrorPanel::toggleDetails);
    column->addWidget(m_toggle, 0, Qt::AlignHCenter);

    m_detailsBox = new QFrame(this);
    // The stylesheet below selects by this name, so the two must change together; the selector
    // keeps the background off the label inside.
    m_detailsBox->setObjectName(QStringLiteral("errorDetailsBox"));
    m_detailsBox->setStyleSheet(QStringLiteral("#errorDetailsBox { background: %1; border-radius: 8px; }")
                                    .arg(AppColors::of(this).surfaceMuted.name(QColor::HexArgb)));
    auto* boxLayout = new QVBoxLayout(m_detailsBox);
    boxLayout->setContentsMargins(12, 12, 12, 12);
    m_detailsLabel = new QLabel(m_details, m_detailsBox);
    m_detailsLabel->setTextFormat(Qt::PlainText);
    m_detailsLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont mono(QStringLiteral("monospace"));
    // Lets Qt pick another fixed-width font where no family is called "monospace".
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(12);
    m_detailsLabel->setFont(mono);
    boxLayout->addWidget(m_detailsLabel);
    m_detailsBox->setAccessibleName(appStrings()->errorPanelDetails());
    m_detailsBox->setAccessibleDescription(m_details);
    column->addSpacing(8);
    column->addWidget(m_detailsBox);
    column->addStretch(1);

    // Comes last because it uses both m_toggle and m_detailsBox. With m_detailsShown still false,
    // it gives the button its first text and hides the box.
    updateToggle();
}

void ErrorPanel::toggleDetails()
{
    m_detailsShown = !m_detailsShown;
    updateToggle();
}

void ErrorPanel::updateToggle()
{
    const auto strings = appStrings();
    const QString text = m_detailsShown ? strings->hideDetails() : strings->showDetails();
    const char16_t icon = m_detailsShown ? icons::expandLess : icons::expandMore;
    m_toggle->setText(text);
    m_toggle->setIcon(makeIcon(icon, 18, AppColors::of(this).accent));
    withActionButtonSemantics(
        m_toggle, m_detailsShown ? strings->errorPanelHideDetails() : strings->errorPanelShowDetails(), text);
    // A hidden box takes no room in the layout, so the rest of the column is centred anew.
    m_detailsBox->setVisible(m_detailsShown);
}

}  // namespace kt
