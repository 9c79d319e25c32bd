// What the window shows while the services start: the logo (or, without the picture, a large
// icon) centred in a box of the theme's background colour framed by a 4-pixel orange border; and
// the empty page shown for a moment before the application.
#pragma once

#include <QPixmap>
#include <QWidget>

namespace kt {

class SplashWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kLogoResource = ":/media/logo.png";

    explicit SplashWidget(QWidget* parent = nullptr);
    bool showsFallbackIcon() const { return m_logo.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_logo;
};

class BlankWidget : public QWidget {
    Q_OBJECT
public:
    explicit BlankWidget(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kt
