// The lectures of a list as a numbered sequence of cards in the order they take place in the
// week (by the start of each lecture's first session), so they can be read one after another.
// A card opens a small details dialog; the list can be sorted by name until the next load.
// Loads when built, when its tab is shown, on Refresh and on "By Time"; document changes in
// between wait for one of those.
//
// Ownership: built by the panel factory with a list of objects the school owns.
#pragma once

#include <optional>

#include "kt01/ui/panels/base_panel.h"
#include "kt01/ui/panels/tree_selection_message.h"

class QLabel;
class QVBoxLayout;

namespace kt {

class PanelFactory;

class ItineraryPanel : public BasePanel {
    Q_OBJECT
public:
    ItineraryPanel(DataEnvironment& dataEnvironment, EntityList objects, QWidget* parent = nullptr);
    static void registerWithFactory(PanelFactory& factory);

    // The cards afresh from the list, in chronological order.
    void loadItineraryData();
    // The cards by name, code unit by code unit (capitals first), until the next load.
    void sortByName();
    // The details dialog of the card at the position.
    void showLectureDetails(int position);
    // The dialog offering "By Time" and "By Name".
    void showSortOptions();

    const EntityList& lectures() const { return m_lectures; }
    QString headerCountText() const;

    // Minutes from the start of the week (day index x 1440 plus the slot's start) at which the
    // object's first session, in list order, starts; none when it has no sessions, its first
    // session is not placed, or the place cannot be read.
    static std::optional<int> scheduledMinuteOfWeek(const KTObject* object);
    // "Mon 08:00" ... "Sun 08:00" for the first seven days, "Day 8 08:00" after them.
    static QString formatTime(int minuteOfWeek);
    // The object's name; "Unknown Lecture" for no object, "Unnamed Lecture" for no name.
    static QString lectureName(const KTObject* object);

private:
    void redraw();
    QWidget* buildCard(const KTObject* lecture, int position, QWidget* parent);

    EntityList m_objects;
    EntityList m_lectures;
    QVBoxLayout* m_layout = nullptr;
    QLabel* m_count = nullptr;
    QWidget* m_content = nullptr;
};

}  // namespace kt
