// A document, a window bus and stub panels for the panel framework's tests. Stub builders stand
// for the panel classes of later work; each stub records the changes it hears. Tests of real
// panels register them all with registerRealPanels. Every builder is removed again when the test
// ends.
#pragma once

#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QStringList>
#include <gtest/gtest.h>

#include "kt01/environment/data_environment.h"
#include "kt01/messaging/message_bus.h"
#include "kt01/objects/school.h"
#include "kt01/ui/panels/base_panel.h"
#include "kt01/ui/panels/panel_factory.h"
#include "support/console_capture.h"

namespace kt::test {

// A panel that remembers what it was built for and what reached its state.
class StubPanel : public BasePanel {
public:
    StubPanel(const PanelBuildContext& context);

    QString panelClass;
    QString descriptorType;
    KTObject* object = nullptr;
    EntityList objects;
    QString listConfiguration;
    QString profileKind;
    const MessageBus* bus = nullptr;

    // Calls to the state's hooks, in order ("change:schedule", "capture", "restore:0.5", "showing").
    QStringList calls;
    // The scroll position the next capture reports.
    double scrollPosition = 0.0;
};

class StubPanelState : public BasePanelState {
public:
    explicit StubPanelState(StubPanel& panel)
        : BasePanelState(panel)
        , m_stub(panel)
    {
    }
    void onDataChanged(const DataChange& change) override;
    PanelState captureState() override;
    void restoreState(const PanelState& state) override;
    void onPanelShowing() override;

private:
    StubPanel& m_stub;
};

// Every panel class the factory's rows name.
QStringList allPanelClasses();

class PanelFixture : public ::testing::Test {
protected:
    PanelFixture();
    ~PanelFixture() override;

    // Registers stub builders for the classes (all classes by default).
    void registerStubs(const QStringList& classes = allPanelClasses());
    // Registers the real builders, as the application does at start-up (registerAllPanels).
    static void registerRealPanels();
    std::unique_ptr<DataEnvironment> makeDocument(const QString& name) const;
    // Runs queued change deliveries.
    static void deliver() { QCoreApplication::processEvents(); }

    ConsoleCapture console;
    std::unique_ptr<DataEnvironment> document;
    std::unique_ptr<MessageBus> bus = MessageBus::local();
};

}  // namespace kt::test
