// The application's root widget inside the host's main window. Once started it runs the
// start-up sequence (splash, blank page, window placement) and then shows the application root.
// It owns the services the start-up made and receives the host's file-open channel (owned by
// the host), which the application root serves.
#pragma once

#include <memory>

#include <QPointer>
#include <QWidget>

#include "kt01/ui/root/app_startup.h"

class QStackedLayout;

namespace kt {

class AppServices;
class FileOpenChannel;
class KestruneApp;
class PreferenceStore;

class RootWidget : public QWidget {
    Q_OBJECT
public:
    explicit RootWidget(QWidget* parent = nullptr);
    // `channel` may be null when the library runs without a host.
    explicit RootWidget(FileOpenChannel* channel, QWidget* parent = nullptr);
    ~RootWidget() override;

    FileOpenChannel* fileOpenChannel() const { return m_fileOpenChannel; }

    // Starts the sequence once the event loop runs, with the user's preference store.
    void start();
    // Starts it with the given store (kept alive by the caller) and services.
    void start(PreferenceStore& store, std::unique_ptr<AppServices> services);

    AppStartup* startup() const { return m_startup.get(); }
    KestruneApp* application() const;
    QWidget* currentPage() const;

private:
    void showPage(AppStartup::Stage stage);
    void placeWindow();
    void mountApplication();

    FileOpenChannel* m_fileOpenChannel = nullptr;
    QStackedLayout* m_pages = nullptr;
    std::unique_ptr<PreferenceStore> m_ownStore;
    PreferenceStore* m_store = nullptr;
    std::unique_ptr<AppServices> m_services;
    std::unique_ptr<AppStartup> m_startup;
    QPointer<KestruneApp> m_application;
};

}  // namespace kt
