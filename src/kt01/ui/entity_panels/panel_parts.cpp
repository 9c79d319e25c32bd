#include "kt01/ui/entity_panels/panel_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/ui/panels/panel_style.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/theme/icons.h"
#include "kt01/utils/error_logger.h"
#include "kt01/workspace/gui_environment.h"

namespace kt {

QWidget* makePanelHeader(const QString& iconName, const QString& title, QLabel** subtitle, QWidget* parent)
{
    const AppColors colors = AppColors::of(parent);
    auto* bar = new QWidget(parent);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    row->addWidget(new IconLabel(iconName, 24, colors.accent, bar));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* heading = new QLabel(title, bar);
    heading->setTextFormat(Qt::PlainText);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    texts->addWidget(heading);
    if (subtitle) {
        *subtitle = new QLabel(bar);
        (*subtitle)->setTextFormat(Qt::PlainText);
        QPalette muted = (*subtitle)->palette();
        muted.setColor(QPalette::WindowText, colors.textSecondary);
        (*subtitle)->setPalette(muted);
        texts->addWidget(*subtitle);
    }
    row->addLayout(texts, 1);
    return bar;
}

QLabel* makeSectionTitle(const QString& title, QWidget* parent)
{
    auto* label = new QLabel(title, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

MessagesPanel* workspaceMessages()
{
    GUIEnvironment* workspace = GUIEnvironment::current();
    return workspace ? &workspace->messagesPanel() : nullptr;
}

void reportPanelFailure(
    const QString& context, const QString& operation, const QString& title, const std::exception& error)
{
    ErrorLogger::logError(context, operation, error);
    if (MessagesPanel* messages = workspaceMessages())
        messages->showError(title, errorText(error));
}

}  // namespace kt
