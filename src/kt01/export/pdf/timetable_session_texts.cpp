/*
 * Builds the texts that stand for a session in a timetable cell, a report cell or a full
 * description. The lines come from LessonTexts for the item whose timetable is shown, and pass
 * through a filter that drops what the item's title already says. If none remain, the session's
 * own name or description steps in. Cell texts are then shortened for long multi sessions, while
 * the full description joins all lines into one. The overloads without a LessonTexts build one per
 * call, so callers needing several texts of a session can build it once and pass it in.
 */
#include "kt01/export/pdf/timetable_session_texts.h"

#include <QStringList>

#include "kt01/export/lesson_texts.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/sessions/multi_session.h"
#include "kt01/objects/stand_by.h"
#include "kt01/objects/student_group.h"

namespace kt {

namespace {

// Compares the class name instead of casting, so a subclass that reports another name does not
// count.
bool isPlainMultiSession(const Session& session)
{
    return session.className() == QStringLiteral("MultiSession");
}

// The lines of a cell: each added once, never empty and never the item's title.
class Lines {
public:
    explicit Lines(QString title)
        : m_title(std::move(title))
    {
    }
    // The first occurrence keeps its place: with the title "Anna", the lines "Maths", "Anna",
    // "Maths", "R1" leave "Maths" and "R1".
    void add(const QString& line)
    {
        if (!line.isEmpty() && line != m_title && !m_lines.contains(line))
            m_lines.append(line);
    }
    bool isEmpty() const { return m_lines.isEmpty(); }
    QString joined() const { return m_lines.join(QLatin1Char('\n')); }

private:
    QString m_title;
    QStringList m_lines;
};

// The lines the shared texts give the session for the item, none equal to the title.
Lines lessonLines(const LessonTexts& texts, const KTObject* item, const QString& title)
{
    Lines lines(title);
    for (const QString& line : texts.linesFor(item))
        lines.add(line);
    return lines;
}

// The line cut to the cell's length, its last character an ellipsis.
QString cutLine(const QString& line)
{
    constexpr int kLength = TimetableSessionTexts::kMaxCellTextLength;
    if (line.size() <= kLength)
        return line;
    // Normally one unit less than the limit is kept, and the ellipsis fills the last place. If the
    // last kept unit were the first half of a surrogate pair, it is dropped too, so no broken
    // character is left and the result is one unit shorter.
    const int keep = line.at(kLength - 2).isHighSurrogate() ? kLength - 2 : kLength - 1;
    return line.left(keep) + QChar(0x2026);
}

QString weekPatternText(int pattern, const PdfStrings& labels)
{
    switch (pattern) {
    case MultiSession::kEvenWeeks:
        return labels.evenWeeks;
    case MultiSession::kOddWeeks:
        return labels.oddWeeks;
    // A pattern that is neither even nor odd counts as every week.
    default:
        return labels.everyWeek;
    }
}

}  // namespace

// The description comes before the name here, and a null item gives an empty title, which then
// filters out no session text.
QString TimetableSessionTexts::itemTitle(const KTObject* item)
{
    if (!item)
        return {};
    const QString description = item->getDescription();
    if (!description.isEmpty())
        return description;
    const QString name = item->getName();
    return name.isEmpty() ? item->toString() : name;
}

// The first matching type wins, and an item of none of these types gets the general subtitle.
QString TimetableSessionTexts::itemSubtitle(const KTObject& item, const PdfStrings& labels)
{
    if (dynamic_cast<const Professor*>(&item))
        return labels.professorSubtitle;
    if (dynamic_cast<const Room*>(&item))
        return labels.roomSubtitle;
    if (dynamic_cast<const StudentGroup*>(&item))
        return labels.studentGroupSubtitle;
    if (dynamic_cast<const Meeting*>(&item))
        return labels.meetingSubtitle;
    if (dynamic_cast<const StandBy*>(&item))
        return labels.standBySubtitle;
    return labels.otherSubtitle;
}

QString TimetableSessionTexts::sessionDescription(const Session& session, const KTObject* item)
{
    return sessionDescription(session, LessonTexts::of(session), item);
}

QString TimetableSessionTexts::sessionDescription(
    const Session& session, const LessonTexts& texts, const KTObject* item)
{
    const QString title = itemTitle(item);
    const Lines lines = lessonLines(texts, item, title);
    if (!lines.isEmpty())
        return lines.joined();
    // The name is used only if it adds something to the title. The fixed word at the end means the
    // description is never empty.
    const QString name = session.getName();
    return !name.isEmpty() && name != title ? name : QStringLiteral("Session");
}

QString TimetableSessionTexts::reportCellText(const Session& session, const KTObject* item, const QString& itemLabel)
{
    return reportCellText(session, LessonTexts::of(session), item, itemLabel);
}

QString TimetableSessionTexts::reportCellText(
    const Session& session, const LessonTexts& texts, const KTObject* item, const QString& itemLabel)
{
    // Filters against the label the caller shows for the row, which need not equal itemTitle.
    const Lines lines = lessonLines(texts, item, itemLabel);
    if (!lines.isEmpty())
        return lines.joined();
    // Unlike sessionDescription, this may end with an empty text, which joinCellTexts later drops.
    for (const QString& fallback : {session.getDescription(), session.getName()}) {
        if (!fallback.isEmpty() && fallback != itemLabel)
            return fallback;
    }
    return {};
}

QString TimetableSessionTexts::joinCellTexts(QStringList texts)
{
    // Blanks and repeats go first, so two equal texts count as one and keep their line breaks.
    // With several left, each is folded to one line: "Maths\nR1" and "Art\nR2" become "Maths, R1"
    // above "Art, R2".
    texts.removeAll(QString());
    texts.removeDuplicates();
    if (texts.size() == 1)
        return texts.front();
    for (QString& text : texts)
        text.replace(QLatin1Char('\n'), QStringLiteral(", "));
    return texts.join(QLatin1Char('\n'));
}

QString TimetableSessionTexts::fullSessionDescription(const Session& session, const KTObject* item)
{
    return fullSessionDescription(session, LessonTexts::of(session), item);
}

QString TimetableSessionTexts::fullSessionDescription(
    const Session& session, const LessonTexts& texts, const KTObject* item, const PdfStrings& labels)
{
    QStringList parts = sessionDescription(session, texts, item).split(QLatin1Char('\n'));
    // The name check selects the class and the cast gives access to the week pattern. "Maths\nR1"
    // in even weeks becomes "Maths · R1 · " followed by the label for even weeks.
    if (const auto* multi = dynamic_cast<const MultiSession*>(&session); multi && isPlainMultiSession(session))
        parts.append(weekPatternText(multi->getWeekPattern(), labels));
    return parts.join(QStringLiteral(" \u00B7 "));
}

bool TimetableSessionTexts::isExtensiveMultiSession(const Session& session)
{
    // The class is checked first so that LessonTexts is not built for other sessions.
    return isPlainMultiSession(session) && isExtensiveMultiSession(session, LessonTexts::of(session));
}

bool TimetableSessionTexts::isExtensiveMultiSession(const Session& session, const LessonTexts& texts)
{
    // Measured without an item, so the answer does not depend on whose timetable is shown. The
    // length is that of all lines together, line breaks included.
    return isPlainMultiSession(session) && sessionDescription(session, texts, nullptr).size() > kMaxCellTextLength;
}

QString TimetableSessionTexts::cellText(const Session& session, const KTObject* item)
{
    return cellText(session, LessonTexts::of(session), item);
}

QString TimetableSessionTexts::cellText(const Session& session, const LessonTexts& texts, const KTObject* item)
{
    const QString description = sessionDescription(session, texts, item);
    if (!isExtensiveMultiSession(session, texts))
        return description;
    QStringList lines = description.split(QLatin1Char('\n'));
    // Each line is cut on its own, so lines within the limit stay whole even though the text as a
    // whole is too long.
    for (QString& line : lines)
        line = cutLine(line);
    // The mark is added after cutting so that it can't be cut off; the first line may thus exceed
    // the limit by two characters. Splitting always yields at least one line, so there is a front
    // to mark.
    lines.front() += QStringLiteral(" *");
    return lines.join(QLatin1Char('\n'));
}

}  // namespace kt
