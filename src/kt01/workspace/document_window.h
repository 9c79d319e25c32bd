// One view on a document: a floating window of the canvas whose content shows one
// DataEnvironment. Holds what the view needs beyond the document (id, type, configuration, view
// state, active flag, the current selection), listens to the document's change stream and
// notifies its own listeners on every change so the content rebuilds. A stream error is retried
// after 1, 2, 4 and 8 s; a fifth error in a row before a retry has run schedules no more.
// The workspace owns the windows; a window holds its document without owning it.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "kt01/environment/change_stream.h"
#include "kt01/utils/clock.h"
#include "kt01/utils/json.h"
#include "kt01/utils/notifier.h"
#include "kt01/workspace/session_state.h"

namespace kt {

class DataEnvironment;
class KTObject;

enum class SelectionAction { replace = 1, add = 2, remove = 3 };

class DocumentWindow : public Notifier {
public:
    static constexpr int kMaxStreamRetries = 5;

    // Registers the window on the document and subscribes to its change stream; a failure
    // leaves no registration behind and reaches the caller.
    DocumentWindow(Json configuration, DataEnvironment& dataEnvironment, WindowType windowType);
    ~DocumentWindow() override;

    const QString& id() const { return m_id; }
    DataEnvironment& dataEnvironment() const { return *m_dataEnvironment; }
    WindowType windowType() const { return m_windowType; }
    bool isActive() const { return m_isActive; }
    const Json& configuration() const { return m_configuration; }
    const std::optional<Json>& viewState() const { return m_viewState; }
    const std::optional<QString>& selectedEntityType() const { return m_selectedEntityType; }
    std::vector<KTObject*> selectedEntities() const { return m_selectedEntities; }
    int retryCount() const { return m_retryCount; }
    bool isSubscribed() const { return m_subscription.isActive(); }

    // Moves the window to another document (Save As replaced its document).
    void updateDataEnvironment(DataEnvironment& newDataEnvironment);
    // Notifies only when the flag changes.
    void setActive(bool active);
    // `action` is 1 replace, 2 add, 3 remove; any other value does nothing. A non-empty
    // multi-selection replaces the selection whatever the action.
    void setSelection(const std::optional<QString>& entityType, KTObject* entity, int action,
        const std::vector<KTObject*>& multiSelectedEntities = {});
    void saveState();
    // Takes "windowType", "configuration", "viewState" and "isActive" from a saved state.
    void restoreState(const Json& state);
    // Stops retrying, cancels the subscription and unregisters from the document; afterwards
    // the window hears nothing. Safe to call twice.
    void disposeWindow();

private:
    void subscribe();
    void onDataChange(const DataChange& change);
    void handleStreamError(const QString& error);
    void resubscribe();
    void selectionChanged();

    QString m_id;
    DataEnvironment* m_dataEnvironment;
    WindowType m_windowType;
    bool m_isActive = false;
    int m_retryCount = 0;
    std::unique_ptr<ClockTimer> m_retryTimer;
    Json m_configuration;
    std::optional<Json> m_viewState;
    std::optional<QString> m_selectedEntityType;
    std::vector<KTObject*> m_selectedEntities;
    ChangeStream::Subscription m_subscription;
    bool m_windowDisposed = false;
};

}  // namespace kt
