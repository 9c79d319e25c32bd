// The one place that gives the panel factory the builder of every panel class that exists. The
// application entry calls it once at start-up and the UI tests that show real panels call it
// through their support (PanelFixture::registerRealPanels). A new panel class adds its line in
// register_all_panels.cpp (usually `MyPanel::registerWithFactory(factory);`) and flips its row in
// the table of tests/kt01/ui/panels/register_all_panels_test.cpp; rows without a builder show the
// container's "not yet implemented" placeholder.
#pragma once

namespace kt {

class PanelFactory;

void registerAllPanels(PanelFactory& factory);

}  // namespace kt
