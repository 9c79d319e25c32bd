// Turns a session into what its timetable box shows: the text lines (which depend on whose
// timetable shows it), the base colour of a lecture, the status icon, and the member names and
// tooltip of a synchronised multi-session. No widgets here, so all of it is tested directly.
#pragma once

#include <optional>
#include <vector>

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include "kt01/ui/theme/material_icons.h"

namespace kt {

class KTObject;
class MultiSession;
class Session;
enum class SessionStatus;

class SessionPresentationManager {
public:
    // The lines of the session's owner (its lecture, or its meeting) as seen from `viewEntity`,
    // else "Session <id>".
    static QStringList get(const Session& session, const KTObject* viewEntity);
    // Owner's name; its group unless the view is a student group; its professors unless the view
    // is a professor (a meeting session shows neither); the session's rooms. "Error: ..." when
    // anything fails.
    static QStringList getLectureSession(const Session& session, const KTObject& owner, const KTObject* viewEntity);
};

namespace session_visuals {

inline constexpr QRgb kLightBlue = 0xFF03A9F4;
inline constexpr QRgb kMultiBlue = 0xFF1E88E5;
inline constexpr QRgb kNeutralStripe = 0xFF9AA2AD;
inline constexpr char16_t kFixedIcon = icons::pushPin;
inline constexpr char16_t kLockedIcon = icons::lock;
inline constexpr char16_t kAutolocatedIcon = icons::autoAwesome;
inline constexpr char16_t kMultiSessionMark = icons::layers;
inline constexpr char16_t kImpossibleCross = icons::close;
inline constexpr int kMaxMultiStripes = 3;
inline constexpr int kMaxMultiNames = 2;

// The objects' non-empty names joined with ", ".
template <typename T>
QString joinedNames(const std::vector<T*>& objects)
{
    QStringList names;
    for (const T* object : objects) {
        if (object && !object->getName().isEmpty())
            names.append(object->getName());
    }
    return names.join(QStringLiteral(", "));
}

// The session's owner: its lecture, else the object it belongs to (a meeting), else none.
KTObject* ownerOf(const Session& session);
// The lecture's colour text read as "#RRGGBB" and made opaque; light blue without lecture, for a
// text without "#", or (logged as "Error getting color: ...") when the digits cannot be read.
QColor lectureBaseColor(const Session& session);
// The status icon's code point; none for an unplaced box or a status without icon.
std::optional<char16_t> statusIcon(SessionStatus status, bool isUnplaced);
// How many of `lineCount` lines fit in `available` px: the first row is `firstRow` high, every
// later one `laterRow`; lines are kept while the running total stays within the height.
int linesThatFit(int lineCount, double available, double firstRow, double laterRow);

// One stripe per member for the first three members (a group lecture's colour, else blue, as its
// accent tone); the neutral stripe when there are no members.
QList<QColor> multiSessionStripes(const MultiSession& multiSession);
// Up to two distinct, trimmed, non-blank names of the members' lectures (alias, else name).
QStringList multiSessionDisplayNames(const MultiSession& multiSession);
// "Synchronized Sessions (n):", then one block per member: label, group, professors, rooms.
QString multiSessionTooltip(const MultiSession& multiSession);

}  // namespace session_visuals
}  // namespace kt
