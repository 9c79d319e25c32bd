// The "timetable" tab of a teacher, a student group, a room, a meeting or a group lecture: the
// list of lectures and meetings that feed the entity, the box of the selected one's sessions
// still to place, and the week grid on which sessions are dragged, pinned and taken off again.
// The rules and edits are FixSessionsModel's; this widget draws them and turns gestures into
// model calls. Below 520 pixels of width it shows the list alone, then the selected source's
// compact detail (its unplaced sessions over the grid).
//
// Ownership: the panel owns its model and every child widget; the document outlives the panel.
// Child widgets act on sessions by id, resolved through the model when they act, so a rebuild
// never leaves them holding a session that is gone.
#pragma once

#include <memory>
#include <optional>

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include "kt01/fix_sessions/fix_sessions_model.h"
#include "kt01/fix_sessions/grid_layout.h"
#include "kt01/ui/panels/base_panel.h"

class QDialog;
class QLabel;
class QMenu;
class QMimeData;

namespace kt {

class FixSessionsGrid;
class FixSessionsSourceList;
class PanelFactory;
class TimeTableBox;
class UnplacedSessionsBox;

class FixSessionsPanel : public BasePanel {
    Q_OBJECT
public:
    // The MIME type of a dragged session: "<session id> <panel token>".
    static constexpr const char* kSessionMimeType = "application/x-kestrune-session";
    static constexpr QRgb kLastDropOrange = 0xFFF57C00;

    FixSessionsPanel(DataEnvironment& dataEnvironment, KTObject& schedulable, QWidget* parent = nullptr);
    ~FixSessionsPanel() override;

    // Registers the builder of "FixSessionsPanel" with the panel factory.
    static void registerWithFactory(PanelFactory& factory);

    FixSessionsModel& model() const { return *m_model; }
    KTObject& schedulable() const { return m_model->schedulable(); }

    // ---- View state ----
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    GridDensity density() const { return m_density; }
    void setDensity(GridDensity density);
    bool isNarrow() const { return m_isNarrow; }
    bool compactDetailShown() const { return m_compactDetailShown; }
    void setCompactDetailShown(bool shown);
    GridStacking& stacking() { return m_stacking; }
    const PanelSplit& split() const { return m_split; }

    // ---- Parts (for the tests and the layout) ----
    FixSessionsGrid* grid() const { return m_grid; }
    FixSessionsSourceList* sourceList() const { return m_sourceList; }
    UnplacedSessionsBox* unplacedBox() const { return m_unplacedBox; }
    QWidget* topBand() const { return m_band; }
    QWidget* compactHeader() const { return m_compactHeader; }
    // The last "nothing was changed" notice, shown under the grid.
    QString notice() const;

    // Rebuilds the lists' widgets now instead of on the next turn of the event loop.
    void rebuildNow();

    // ---- Sessions, as the parts show and move them ----
    QString sessionLabel(const Session& session) const;
    // Orange for the last drop, else none (the box takes its lecture's colour).
    std::optional<QColor> sessionColorOverride(const Session& session) const;
    TimeTableBox* createSessionBox(Session& session, bool dragged, bool conflict, bool unplaced);
    QMimeData* mimeDataFor(const Session& session) const;
    // The session a drag of this panel carries, or none (another panel's drag, a gone session).
    Session* sessionFromMime(const QMimeData* mime) const;
    // Runs the drag of the session (blocking while the toolkit drags).
    void startDrag(qint64 sessionId, QWidget* source, const QPixmap& image, QPoint hotSpot);
    void beginDrag(qint64 sessionId);
    void endDrag();
    void pressSession(qint64 sessionId);
    void releaseSession();

    // ---- Edits from gestures ----
    void dropOnCell(qint64 sessionId, int day, int slot);
    void dropOnUnplaced(qint64 sessionId);
    void tapSource(KTObject* source);
    // The session menu, not yet shown; its actions act on the session's id.
    QMenu* buildContextMenu(Session& session);
    void showContextMenu(Session& session, QPoint globalPosition);
    void showSessionDetails(qint64 sessionId);
    // The details dialog of the session, not yet shown: its id, status and place, and for a
    // multi-session one row per synchronised lecture.
    QDialog* buildSessionDetails(Session& session);
    QWidget* buildMultiSessionChildRow(const Session& child, QWidget* parent) const;
    // The bulk actions of the source list; each waits for its dialogs.
    QCoro::Task<> freeOrRemoveSessions();
    QCoro::Task<> copyTimetableFrom();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void scheduleRebuild();
    void rebuild();
    void layoutParts();
    void showNotice(const QString& text);
    void handle(const EditOutcome& outcome);

    std::unique_ptr<FixSessionsModel> m_model;
    double m_zoom = 1.0;
    GridDensity m_density = GridDensity::comfortable;
    bool m_compactDetailShown = false;
    bool m_isNarrow = false;
    bool m_rebuildPending = false;
    bool m_dragging = false;
    PanelSplit m_split;
    GridStacking m_stacking;

    QWidget* m_band = nullptr;
    FixSessionsSourceList* m_sourceList = nullptr;
    UnplacedSessionsBox* m_unplacedBox = nullptr;
    FixSessionsGrid* m_grid = nullptr;
    QWidget* m_compactHeader = nullptr;
    QLabel* m_compactTitle = nullptr;
    QLabel* m_emptyState = nullptr;
    QLabel* m_notice = nullptr;
};

}  // namespace kt
