// The service that shows snack bars over every screen: a floating bar at the bottom of the window,
// one at a time, each with a close button and dismissed after its display time on the workspace
// clock. The application root mounts one host over its window and registers it with
// rootScaffoldMessengerKey(); the message toaster finds it there.
#pragma once

#include <memory>

#include <QPointer>
#include <QWidget>

#include "kt01/workspace/user_message.h"

class QLabel;
class QToolButton;

namespace kt {

class ClockTimer;
class IconLabel;

// One floating bar: the type's icon (20), a gap of 12, the title (weight 600) and, when present,
// the description (12 pixels) 2 pixels below it; a close button at the end.
class SnackBar : public QWidget {
    Q_OBJECT
public:
    explicit SnackBar(const UserMessage& message, QWidget* parent = nullptr);

    const QString& messageId() const { return m_messageId; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* descriptionLabel() const { return m_description; }
    QToolButton* closeButton() const { return m_close; }
    IconLabel* typeIcon() const { return m_icon; }

    static QString iconNameFor(MessageType type);
    static QColor colourFor(MessageType type, const QWidget* at);

Q_SIGNALS:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_messageId;
    IconLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_description = nullptr;
    QToolButton* m_close = nullptr;
};

class SnackBarHost : public QWidget {
    Q_OBJECT
public:
    // Covers `window` (and follows its size) without taking its mouse events.
    explicit SnackBarHost(QWidget* window);
    ~SnackBarHost() override;

    // Replaces the bar shown, if any.
    void showSnackBar(const UserMessage& message);
    void removeCurrentSnackBar();
    SnackBar* currentSnackBar() const { return m_current; }
    // Every bar shown so far, in order (ids), for tests and logs.
    const QStringList& shownIds() const { return m_shownIds; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QPointer<SnackBar> m_current;
    std::unique_ptr<ClockTimer> m_dismissTimer;
    QStringList m_shownIds;
};

// The one global key of the application's messenger.
class ScaffoldMessengerKey {
public:
    SnackBarHost* currentState() const { return m_host.data(); }
    void mount(SnackBarHost* host) { m_host = host; }

private:
    QPointer<SnackBarHost> m_host;
};

ScaffoldMessengerKey& rootScaffoldMessengerKey();

}  // namespace kt
