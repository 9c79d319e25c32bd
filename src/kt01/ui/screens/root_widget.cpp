#include "kt01/ui/screens/root_widget.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kt {

RootWidget::RootWidget(QWidget* parent)
    : RootWidget(nullptr, parent)
{
}

RootWidget::RootWidget(FileOpenChannel* channel, QWidget* parent)
    : QWidget(parent)
    , m_fileOpenChannel(channel)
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
