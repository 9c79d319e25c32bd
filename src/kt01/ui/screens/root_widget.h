// The application's root widget inside the host's main window; shows the welcome screen until
// a document is open.
#pragma once

#include <QWidget>

namespace kt {

class RootWidget : public QWidget {
    Q_OBJECT
public:
    explicit RootWidget(QWidget* parent = nullptr);
};

}  // namespace kt
