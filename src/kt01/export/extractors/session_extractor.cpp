#include "kt01/export/extractors/session_extractor.h"

#include <algorithm>
#include <cctype>

#include <QStringList>

#include "kt01/export/lesson_texts.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/sessions/session_display_utils.h"
#include "kt01/time/time_collection.h"
#include "kt01/utils/kt_color.h"

namespace kt {

namespace {

std::optional<QString> present(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The full text of the item's cell: its lines (LessonTexts) in their order.
QString cellText(const LessonTexts& texts, const KTObject* item)
{
    return texts.linesFor(item).join(QLatin1Char('\n'));
}

// The colour text of the session's lecture (a meeting for a meeting session); empty without one.
QString lectureColor(const Session& session)
{
    const KTObject* lecture = SessionDisplayUtils::lectureOf(session);
    if (const auto* groupLecture = dynamic_cast<const GroupLecture*>(lecture))
        return groupLecture->getColor();
    if (const auto* courseLecture = dynamic_cast<const CourseLecture*>(lecture))
        return courseLecture->getColor();
    if (const auto* meeting = dynamic_cast<const Meeting*>(lecture))
        return meeting->getColor();
    return {};
}

// White text on a dark "#RRGGBB" or "#RRGGBBAA" background, black on everything else.
QString fontColorFor(const QString& background)
{
    const bool fullHex = background.startsWith(QLatin1Char('#')) && (background.size() == 7 || background.size() == 9);
    if (!fullHex)
        return QStringLiteral("#000000");
    const auto channel = [&](int position) { return background.mid(position, 2).toInt(nullptr, 16); };
    const RgbaColor color{channel(1), channel(3), channel(5)};
    return KTColor::useDarkText(color) ? QStringLiteral("#000000") : QStringLiteral("#FFFFFF");
}

// Fills the collection id, the slot's minutes and the session's minutes when the session's
// place exists in its collection; each value read before a failure is kept.
void fillTiming(const Session& session, SessionData& data)
{
    const TimeCollection* collection = session.getTimeCollection();
    const int day = session.getDay();
    const int slot = session.getHour();
    if (!collection || day < 0 || slot < 0 || day >= collection->getDays() || slot >= collection->getNumSlots(day))
        return;
    data.timeCollectionId = QString::number(collection->id);
    const KTInterval& interval = collection->getInterval(day, slot);
    data.startMinutes = interval.getStartMinutes();
    data.slotDurationMinutes = interval.getDurationMinutes();
    data.durationMinutes = session.getDuration(day, slot);
}

}  // namespace

SessionData SessionExtractor::extractSession(const Session& session, const KTObject* item) const
{
    return extractSession(session, LessonTexts::of(session), extractColors(session), item);
}

SessionData SessionExtractor::extractSession(
    const Session& session, const LessonTexts& texts, const ColorData& colors, const KTObject* item) const
{
    SessionData data;
    // The viewer prints the present fields in this order, so a line that repeats an earlier one
    // is left out here, as the other exports leave it out.
    const LessonTexts::Lines lines = texts.cellLinesFor(item);
    data.lectureName = present(lines.subject);
    data.studentGroupName = present(lines.groups);
    data.professorName = present(lines.teachers);
    data.roomName = present(lines.rooms);
    data.backgroundColor = colors.backgroundColor;
    data.fontColor = colors.fontColor;
    // The texts are read once: the cell's text is joined from the values just read.
    if (cellText(texts, item).size() > kMaxCellTextLength)
        data.multiSessionRef = QStringLiteral("ms_") + QString::number(session.id);
    data.timeSlot = session.getHour();
    data.dayOfWeek = session.getDay();
    fillTiming(session, data);
    return data;
}

QString SessionExtractor::extractSessionText(const Session& session, const KTObject* item) const
{
    return cellText(LessonTexts::of(session), item);
}

QString SessionExtractor::extractSessionText(const LessonTexts& texts, const KTObject* item)
{
    return cellText(texts, item);
}

bool SessionExtractor::needsMultiSessionDetail(const Session& session, const KTObject* item) const
{
    return extractSessionText(session, item).size() > kMaxCellTextLength;
}

ColorData SessionExtractor::extractColors(const Session& session) const
{
    QString color = lectureColor(session);
    if (color.isEmpty())
        color = QString::fromLatin1(kDefaultBackground);
    const QString background = ensureValidCSSColor(color);
    return {background, fontColorFor(background)};
}

QString SessionExtractor::ensureValidCSSColor(const QString& color)
{
    const QString trimmed = color.trimmed();
    const QStringView digits = QStringView(trimmed).mid(1);
    const bool hex = std::all_of(
        digits.begin(), digits.end(), [](QChar c) { return c.unicode() < 128 && std::isxdigit(c.unicode()); });
    if (trimmed.startsWith(QLatin1Char('#')) && hex && (digits.size() == 3 || digits.size() == 6 || digits.size() == 8))
        return trimmed.toUpper();
    if (trimmed.startsWith(QLatin1String("rgb(")) || trimmed.startsWith(QLatin1String("rgba(")))
        return trimmed;
    return QString::fromLatin1(kDefaultBackground);
}

}  // namespace kt
