// Draws the session of a multi lecture (sub-lectures taught at the same time, each with its own
// group, professors and rooms): a session card in the lecture's tones whose tooltip lists the
// synchronised sub-lectures. The fix-sessions panel asks it first whether a session is one.
#pragma once

#include <optional>

#include <QColor>
#include <QString>

class QWidget;

namespace kt {

class KTObject;
class Session;

class MultiLectureSessionRenderer {
public:
    // The session's lecture is a group or course multi lecture, or else the given group lecture
    // is a group multi lecture; never without a lecture; false on any failure.
    static bool isMultiLectureSession(const Session& session, const KTObject* groupLecture = nullptr);
    // The card: the label's lines (else the lecture's name and "MULTI"), the status icon and the
    // sub-lecture tooltip. The caller owns the returned widget.
    static QWidget* renderSession(const Session& session, const KTObject* groupLecture, const QColor& baseColor,
        bool conflict, bool isSelected, bool isUnplaced, const QString& label);
    // The label split at line breaks, else the lecture's name (the catalogue's word for a
    // multi-lecture without one) and the catalogue's "MULTI".
    static QStringList lines(const Session& session, const QString& label);

private:
    // "Synchronized SubLectures (n):" and one block per sub-lecture; empty without sub-lectures.
    static QString _buildTooltip(const Session& session, const KTObject* groupLecture = nullptr);
    // The placed status's icon; none for an unplaced card.
    static std::optional<char16_t> _getStatusIcon(const Session& session, bool isUnplaced);
};

}  // namespace kt
