/*
 * Ties a view to its document: it registers its id there, listens to the change stream and passes
 * each change on to its own listeners. A stream error starts a timer that subscribes again, with
 * the error count kept between calls. Selection, active flag and restored state live here too, and
 * changing them notifies the same listeners. The document is held by a plain pointer that
 * disposeWindow still uses, so that call has to come while the document exists.
 */
#include "kt01/workspace/document_window.h"

#include <algorithm>

#include "kt01/environment/data_environment.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/kt_object.h"
#include "kt01/utils/console.h"
#include "kt01/workspace/workspace_id.h"

namespace kt {
namespace {

void log(const QString& line)
{
    Console::print(line);
}

}  // namespace

DocumentWindow::DocumentWindow(Json configuration, DataEnvironment& dataEnvironment, WindowType windowType)
    : m_id(nextWorkspaceId())
    , m_dataEnvironment(&dataEnvironment)
    , m_windowType(windowType)
    , m_configuration(configuration.is_object() ? std::move(configuration) : Json::object())
{
    try {
        m_dataEnvironment->registerWindow(m_id);
        subscribe();
        log(QStringLiteral("DocumentWindow %1 created and subscribed to %2")
                .arg(m_id, m_dataEnvironment->metadata().fileName));
    } catch (const std::exception& error) {
        // The destructor does not run for an object whose constructor throws, so the subscription
        // and the registration are undone here by hand before the error goes on.
        log(QStringLiteral("Error initializing DocumentWindow: ") + errorText(error));
        m_subscription.cancel();
        m_dataEnvironment->unregisterWindow(m_id);
        throw;
    }
}

DocumentWindow::~DocumentWindow()
{
    // The timer and the stream callbacks capture this, so both are stopped before the members go.
    m_retryTimer.reset();
    m_subscription.cancel();
}

void DocumentWindow::subscribe()
{
    m_subscription =
        m_dataEnvironment->changeStream().listen([this](const DataChange& change) { onDataChange(change); },
            [this](const QString& error) { handleStreamError(error); });
}

void DocumentWindow::onDataChange(const DataChange& change)
{
    try {
        log(QStringLiteral("Window %1 received change: %2 on %3")
                .arg(m_id, changeTypeName(change.changeType()), change.entityType()));
    } catch (const std::exception& error) {
        log(QStringLiteral("Error updating view for change: ") + errorText(error));
    }
    // Outside the try block, so an error while composing the log line does not keep listeners from
    // hearing of the change.
    notifyListeners();
}

void DocumentWindow::handleStreamError(const QString& error)
{
    ++m_retryCount;
    log(QStringLiteral("Error in window %1 change stream (attempt %2): %3").arg(m_id).arg(m_retryCount).arg(error));
    if (m_retryCount >= kMaxStreamRetries) {
        // A re-subscription already pending still takes place.
        log(QStringLiteral("Max retries exceeded for window %1. Stream synchronization failed.").arg(m_id));
        return;
    }
    // The delay doubles with the count: the first error gives 1 << 0 = 1 second, the fourth 1 << 3
    // = 8.
    const int seconds = 1 << (m_retryCount - 1);
    log(QStringLiteral("Retrying stream subscription in %1 seconds...").arg(seconds));
    m_retryTimer = Clock::current().singleShot(std::chrono::seconds(seconds), [this] { resubscribe(); });
}

void DocumentWindow::resubscribe()
{
    try {
        m_subscription.cancel();
        subscribe();
        // Reached when subscribe has not thrown, so the next error starts again at 1 second.
        m_retryCount = 0;
        log(QStringLiteral("Successfully reconnected window %1 to change stream").arg(m_id));
    } catch (const std::exception& error) {
        log(QStringLiteral("Failed to reconnect window %1: %2").arg(m_id, errorText(error)));
    }
}

void DocumentWindow::updateDataEnvironment(DataEnvironment& newDataEnvironment)
{
    log(QStringLiteral("DocumentWindow %1: Updating data environment from %2 to %3")
            .arg(m_id, m_dataEnvironment->filePath(), newDataEnvironment.filePath()));
    // Unregistering goes through the pointer, so the old document is left before the pointer
    // moves; registering and subscribing then reach the new one. The window keeps its id.
    m_dataEnvironment->unregisterWindow(m_id);
    m_subscription.cancel();
    m_dataEnvironment = &newDataEnvironment;
    m_dataEnvironment->registerWindow(m_id);
    subscribe();
    m_retryCount = 0;
    notifyListeners();
    log(QStringLiteral("DocumentWindow %1: Successfully updated to new data environment").arg(m_id));
}

void DocumentWindow::setActive(bool active)
{
    if (m_isActive == active)
        return;
    m_isActive = active;
    notifyListeners();
}

void DocumentWindow::setSelection(const std::optional<QString>& entityType, KTObject* entity, int action,
    const std::vector<KTObject*>& multiSelectedEntities)
{
    log(QStringLiteral("=== DocumentWindow.setSelection() ==="));
    log(QStringLiteral("  entityType: %1, entity: %2, action: %3, multi: %4")
            .arg(entityType.value_or(QStringLiteral("null")), entity ? entity->className() : QStringLiteral("null"))
            .arg(action)
            .arg(multiSelectedEntities.size()));
    if (!multiSelectedEntities.empty()) {
        m_selectedEntityType = entityType;
        m_selectedEntities = multiSelectedEntities;
        selectionChanged();
        return;
    }
    const auto selected = std::find(m_selectedEntities.begin(), m_selectedEntities.end(), entity);
    switch (action) {
    case static_cast<int>(SelectionAction::replace):
        // Selecting the lone selected entity again is silent. A null entity empties the list but
        // keeps the given entityType.
        if (entityType == m_selectedEntityType && m_selectedEntities.size() == 1
            && m_selectedEntities.front() == entity)
            return;
        m_selectedEntityType = entityType;
        m_selectedEntities = entity ? std::vector<KTObject*>{entity} : std::vector<KTObject*>{};
        break;
    case static_cast<int>(SelectionAction::add):
        if (!entityType || !entity)
            return;
        // The selection holds one entity type at a time: with two entities of type A selected,
        // adding one of type B leaves just the B entity.
        if (m_selectedEntityType == entityType) {
            if (selected != m_selectedEntities.end())
                return;
            m_selectedEntities.push_back(entity);
        } else {
            m_selectedEntityType = entityType;
            m_selectedEntities = {entity};
        }
        break;
    case static_cast<int>(SelectionAction::remove):
        if (!entity || selected == m_selectedEntities.end())
            return;
        m_selectedEntities.erase(selected);
        // An empty selection after a removal has no type either; the entityType argument plays no
        // part in removing.
        if (m_selectedEntities.empty())
            m_selectedEntityType.reset();
        break;
    default:
        return;
    }
    selectionChanged();
}

void DocumentWindow::selectionChanged()
{
    notifyListeners();
    log(QStringLiteral("  NEW SELECTION: type=%1, entities=%2")
            .arg(m_selectedEntityType.value_or(QStringLiteral("null")))
            .arg(m_selectedEntities.size()));
}

void DocumentWindow::saveState()
{
    log(QStringLiteral("Window state prepared for saving: %1").arg(m_id));
}

// Each key is optional and a missing one keeps the current value. An unknown window type is logged
// and skipped, whereas an isActive that is not a boolean throws to the caller before listeners are
// notified.
void DocumentWindow::restoreState(const Json& state)
{
    try {
        if (const Json* type = json::member(state, "windowType")) {
            const QString text = json::asString(*type, QStringLiteral("windowType"));
            if (const auto parsed = parseWindowType(text))
                m_windowType = *parsed;
            else
                log(QStringLiteral("Warning: Could not restore window type \"%1\"").arg(text));
        }
        if (const Json* configuration = json::member(state, "configuration"))
            m_configuration = json::asObject(*configuration, QStringLiteral("configuration"));
        if (const Json* viewState = json::member(state, "viewState"))
            m_viewState = json::asObject(*viewState, QStringLiteral("viewState"));
        if (const Json* active = json::member(state, "isActive")) {
            if (!active->is_boolean())
                throw TypeError(QStringLiteral("isActive must be a bool"));
            // Set directly rather than through setActive, so a restore ends in one notification
            // for all the fields.
            m_isActive = active->get<bool>();
        }
        notifyListeners();
        log(QStringLiteral("Window state restored: %1").arg(m_id));
    } catch (const std::exception& error) {
        log(QStringLiteral("Error restoring window state: ") + errorText(error));
        throw;
    }
}

void DocumentWindow::disposeWindow()
{
    if (m_windowDisposed)
        return;
    // Set before the teardown, so a repeated call, even one made from within it, returns at once.
    // The timer goes next, as a retry after the cancel would subscribe again.
    m_windowDisposed = true;
    m_retryTimer.reset();
    m_subscription.cancel();
    m_dataEnvironment->unregisterWindow(m_id);
    dispose();
}

}  // namespace kt
