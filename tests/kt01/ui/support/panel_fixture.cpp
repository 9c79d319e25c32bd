/*
 * Implements stub panels that log the hooks their state receives, and the fixture that sets up and
 * tears down the panel framework around a test. A builder registered by registerStubs makes a
 * StubPanel from the build context, and the StubPanelState it owns writes into the panel's calls
 * list. The factory's registrations and the id generator are shared by the whole process, so the
 * constructor restarts the ids and the destructor clears the builders.
 */
#include "panel_fixture.h"

#include "kt01/ui/panels/register_all_panels.h"
#include "kt01/utils/id_generator.h"

namespace kt::test {

StubPanel::StubPanel(const PanelBuildContext& context)
    : BasePanel(context.dataEnvironment)
    , descriptorType(context.descriptor.type())
    , object(context.object)
    , objects(context.objects)
    , listConfiguration(context.listConfiguration)
    , profileKind(context.profileKind)
    , bus(&context.messageBus)
{
    // The state keeps a reference to this panel; calls is already constructed when the body runs,
    // so hooks can append at once.
    setPanelState(std::make_unique<StubPanelState>(*this));
}

void StubPanelState::onDataChanged(const DataChange& change)
{
    m_stub.calls << QStringLiteral("change:") + change.entityType();
}

PanelState StubPanelState::captureState()
{
    m_stub.calls << QStringLiteral("capture");
    PanelState state;
    state.scrollPosition = m_stub.scrollPosition;
    return state;
}

void StubPanelState::restoreState(const PanelState& state)
{
    m_stub.calls << QStringLiteral("restore:") + QString::number(state.scrollPosition);
}

void StubPanelState::onPanelShowing()
{
    m_stub.calls << QStringLiteral("showing");
}

QStringList allPanelClasses()
{
    return PanelFactory::panelClasses();
}

PanelFixture::PanelFixture()
{
    // Restarted before the document is made, so ids taken while building it do not depend on
    // earlier tests.
    IDGenerator::instance().resetForTests();
    document = makeDocument(QStringLiteral("school"));
}

PanelFixture::~PanelFixture()
{
    PanelFactory::clearCache();
    for (const QString& panelClass : allPanelClasses())
        PanelFactory::registerBuilder(panelClass, {});
    // Panels given back by containers are deleted once control returns to the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void PanelFixture::registerStubs(const QStringList& classes)
{
    for (const QString& panelClass : classes) {
        // panelClass is captured by value, because the builder runs after the loop's reference is
        // gone.
        PanelFactory::registerBuilder(panelClass, [panelClass](const PanelBuildContext& context) {
            auto* panel = new StubPanel(context);
            panel->panelClass = panelClass;
            return panel;
        });
    }
}

void PanelFixture::registerRealPanels()
{
    PanelFactory factory;
    registerAllPanels(factory);
}

std::unique_ptr<DataEnvironment> PanelFixture::makeDocument(const QString& name) const
{
    return std::make_unique<DataEnvironment>(
        QStringLiteral("/docs/") + name + QStringLiteral(".ktt"), std::make_unique<School>(name));
}

}  // namespace kt::test
