// Builds the panel of a descriptor for the selected object: chooses the panel class by the
// descriptor's type name, checks that the object can serve it (an error panel when it cannot)
// and keeps up to 50 built panels, least recently used evicted first.
//
// The panel classes register a builder for their class name, all of them in registerAllPanels
// (register_all_panels.h); a matched row without a builder raises, and the container shows its
// "not yet implemented" placeholder there.
//
// Ownership: a panel on screen belongs to the container that shows it (its parent widget); a
// cached panel that no container shows belongs to the cache. Containers give panels back with
// releasePanel. A cached panel is reused only for the document and message bus it was built with.
// An evicted panel that no container shows is deleted once control is back in the event loop
// (eviction runs while the window's bus delivers a selection to panels that may be evicted), or
// at once when its document closes or its window goes.
#pragma once

#include <functional>

#include <QString>
#include <QStringList>

#include "kt01/ui/panels/panel_descriptor.h"
#include "kt01/ui/panels/panel_entity.h"

namespace kt {

class BasePanel;
class DataEnvironment;
class MessageBus;

// What a builder receives; the fields a row does not use stay empty.
struct PanelBuildContext {
    const PanelDescriptor& descriptor;
    DataEnvironment& dataEnvironment;
    MessageBus& messageBus;
    // The checked object of the rows that take one.
    KTObject* object = nullptr;
    // The objects of the list rows (synchronisation, itinerary, multi-view).
    EntityList objects;
    // The list configuration of an object list ("professorConfig", ...).
    QString listConfiguration;
    // "ProfessorProfile" or "LectureProfile" for profile management.
    QString profileKind;
};

using PanelBuilder = std::function<BasePanel*(const PanelBuildContext&)>;

// The builders and the cache are process-wide; the functions are static, and a PanelFactory
// value (as registerAllPanels takes) names that one factory.
class PanelFactory {
public:
    static constexpr int kCacheCapacity = 50;

    // The panel for the descriptor and object: a cached one, or a new one (possibly an error
    // panel). Raises when the type matches no panel, when a row has no builder yet, and (as
    // TypeError) when the object is of a kind the panel cannot take.
    static BasePanel* createPanel(const PanelDescriptor& descriptor, DataEnvironment& dataEnvironment,
        const PanelEntity& entity, MessageBus& messageBus);

    // Empties the cache; panels no container shows are deleted. Runs when a document closes.
    static void clearCache();
    // Drops the panels built for the bus (its window is going away).
    static void forgetMessageBus(const MessageBus& messageBus);
    // A container no longer shows the panel: a cached panel returns to the cache, any other is
    // deleted.
    static void releasePanel(BasePanel* panel);

    static int cacheSize();
    static bool isCached(const BasePanel* panel);

    // The builder of a panel class ("FixSessionsPanel", "ObjectGeneratorListPanel", ...); an
    // empty builder removes it.
    static void registerBuilder(const QString& panelClass, PanelBuilder builder);
    static bool hasBuilder(const QString& panelClass);
    // Every panel class a row of the factory builds through, in row order, each once.
    static QStringList panelClasses();
    // Whether the descriptor's panel can show the object, rather than an error panel: a panel
    // that needs a kind of object (a timetable, wishes, rooms) serves only that kind. A type no
    // row builds, and no object, count as served.
    static bool canServe(const PanelDescriptor& descriptor, const KTObject* object);

    // The cache key text: the type alone without object, else type, class name, id and the
    // object's hash joined by "_".
    static QString generateCacheKey(const PanelDescriptor& descriptor, const PanelEntity& entity);
};

// The details of a failed wishes check: the object, the checks and the advice, line by line.
struct WishesCheckFacts {
    QString runtimeType;
    QString entityId;  // "unknown" when it has none
    bool isWishable = false;
    bool isKnownWishableType = false;
    bool hasGetWisher = false;
    bool hasGetId = false;
    bool hasIsBorder = false;
    bool hasIsBorderLunch = false;
    bool hasGetStandBys = false;
};
QString wishesDiagnosticReport(const WishesCheckFacts& facts);

}  // namespace kt
