#include "kt01/ui/screens/root_widget.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kt {

RootWidget::RootWidget(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Kestrune Timetable"), this);
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 2);
    title->setFont(font);
    layout->addWidget(title);
}

}  // namespace kt
