// The synchronisation page: one row per selected group lecture and per lecture already
// synchronised with one of them, each row with its sessions as boxes to pick (at most one a row).
// Synchronize links the picked sessions into a new multi-session placed nowhere; Desynchronize
// takes the picked rows out of the multi-sessions they share. Built by the panel factory for a
// selection of lectures and by the group-lecture view for its lecture.
//
// Ownership: the panel owns its widgets; the lectures and sessions belong to the school and are
// held by non-owning pointers that every load refreshes.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "kt01/ui/panels/base_panel.h"
#include "kt01/ui/panels/tree_selection_message.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kt {

class GroupLecture;
class KTObject;
class PanelFactory;
class Session;
class SyncSessionBox;

class SynchronisationPanel : public BasePanel {
    Q_OBJECT
public:
    SynchronisationPanel(DataEnvironment& dataEnvironment, EntityList objects, QWidget* parent = nullptr);
    static void registerWithFactory(PanelFactory& factory);

    // The sessions a row shows: a sub-lecture's are its multi-lecture's.
    static std::vector<Session*> rowSessions(const GroupLecture& lecture);

    // ---- State ----
    const std::vector<GroupLecture*>& lectures() const { return m_lectures; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    bool isSessionSelected(const GroupLecture& lecture, const Session& session) const;
    int selectionSize() const { return static_cast<int>(m_selection.size()); }

    // Rebuilds the rows from the objects, checks their time collections, clears the selection.
    void loadLectures();
    // Picks the session of the row, or unpicks it; a multi-session in every row it links.
    void onSessionTap(GroupLecture& lecture, Session& session);
    bool canSync() const;
    bool canDesync() const;
    void doSynchronize();
    void doDesynchronize();
    void dismissError();

    // ---- View ----
    QLabel* titleLabel() const { return m_title; }
    QPushButton* synchronizeButton() const { return m_synchronize; }
    QPushButton* desynchronizeButton() const { return m_desynchronize; }
    // The error banner while a message is set, else nullptr.
    QWidget* banner() const { return m_banner; }
    bool showsEmptyState() const { return m_lectures.empty(); }
    // The session boxes of a row, in order.
    std::vector<SyncSessionBox*> sessionBoxes(const GroupLecture& lecture) const;

private:
    // Insertion-ordered choices: group lecture id to session id.
    using Selection = std::vector<std::pair<qint64, qint64>>;
    struct Pair {
        GroupLecture* lecture;
        Session* session;
    };

    GroupLecture* findLecture(qint64 lectureId) const;
    Session* selectedSessionOf(const GroupLecture& lecture) const;
    void select(const GroupLecture& lecture, std::optional<qint64> sessionId);
    // The rows whose sessions contain the session (by id).
    std::vector<GroupLecture*> rowsHolding(const Session& session) const;
    // The chosen (lecture, session) of the rows, plain multi-sessions or not as asked.
    std::vector<Pair> selectedPairs(bool multiSessions) const;
    std::optional<QString> timeCollectionMismatch() const;
    const KTObject* sharedResource(bool professors) const;
    std::optional<QString> synchronisationRefusal(const std::vector<Pair>& pairs) const;
    void synchronise(const std::vector<Pair>& pairs);
    void afterOperation(const QString& description);

    void redraw();
    QWidget* makeToolbar();
    QWidget* makeBanner();
    QWidget* makeRow(GroupLecture& lecture, QWidget* parent);

    EntityList m_objects;
    std::vector<GroupLecture*> m_lectures;
    Selection m_selection;
    std::optional<QString> m_errorMessage;

    QVBoxLayout* m_layout = nullptr;
    QLabel* m_title = nullptr;
    QPushButton* m_synchronize = nullptr;
    QPushButton* m_desynchronize = nullptr;
    QWidget* m_banner = nullptr;
    QWidget* m_content = nullptr;
    std::map<qint64, std::vector<SyncSessionBox*>> m_boxes;
};

}  // namespace kt
