/*
 * Turns each broken rule in the extracted data into one ExportError and gathers them all, instead
 * of stopping at the first. validateAll joins the lists of three checks; each check builds its own
 * list and reads nothing but its arguments, so it can also be called alone. An empty list means
 * that no rule was broken.
 */
#include "kt01/export/web/export_validator.h"

#include <QSet>

namespace kt {

namespace {

ExportError problem(const QString& message)
{
    return ExportError(ExportErrorType::dataValidation, message);
}

QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The four tests are independent, so one session can add up to four problems. With timeSlot -1,
// dayOfWeek 7 and both colours set it adds two, each naming the timetable and the bad value.
void checkSession(const QString& timetable, const SessionData& session, std::vector<ExportError>& problems)
{
    const QString prefix = QStringLiteral("Session in timetable ") + quoted(timetable);
    // Slot 0 is valid, and no upper bound is tested here.
    if (session.timeSlot < 0)
        problems.push_back(
            problem(prefix + QStringLiteral(" has invalid timeSlot: ") + QString::number(session.timeSlot)));
    if (session.dayOfWeek < 0 || session.dayOfWeek > 6)
        problems.push_back(
            problem(prefix + QStringLiteral(" has invalid dayOfWeek: ") + QString::number(session.dayOfWeek)));
    if (session.backgroundColor.isEmpty())
        problems.push_back(problem(prefix + QStringLiteral(" has empty backgroundColor")));
    if (session.fontColor.isEmpty())
        problems.push_back(problem(prefix + QStringLiteral(" has empty fontColor")));
}

}  // namespace

// The body never suspends, so the checks run in one go, and the parameters are copies that the
// caller cannot change meanwhile.
QCoro::Task<std::vector<ExportError>> ExportValidator::validateAll(
    ManifestData manifest, std::vector<TimeCollectionData> timeCollections, std::vector<TimetableData> timetables) const
{
    std::vector<ExportError> problems = validateJsonWellFormed(manifest);
    const auto append = [&problems](const std::vector<ExportError>& found) {
        problems.insert(problems.end(), found.begin(), found.end());
    };
    append(validateTimeCollectionReferences(timetables, timeCollections));
    append(validateSessionData(timetables));
    co_return problems;
}

std::vector<ExportError> ExportValidator::validateJsonWellFormed(const ManifestData& manifest) const
{
    std::vector<ExportError> problems;
    if (manifest.schoolName.isEmpty())
        problems.push_back(problem(QStringLiteral("Manifest schoolName is empty")));
    if (manifest.items.empty())
        problems.push_back(problem(QStringLiteral("Manifest has no items to export")));
    return problems;
}

std::vector<ExportError> ExportValidator::validateTimeCollectionReferences(
    const std::vector<TimetableData>& timetables, const std::vector<TimeCollectionData>& timeCollections) const
{
    // A set makes each lookup below independent of the number of grids; grids that share an id
    // count once.
    QSet<QString> exported;
    for (const TimeCollectionData& collection : timeCollections)
        exported.insert(collection.id);
    std::vector<ExportError> problems;
    for (const TimetableData& timetable : timetables) {
        // A missing id is reported at each mention: with only grid a exported, a timetable listing
        // a, b, b gives two problems. A timetable that lists no ids gives none.
        for (const QString& id : timetable.timeCollectionIds) {
            if (!exported.contains(id))
                problems.push_back(problem(QStringLiteral("Timetable ") + quoted(timetable.name)
                    + QStringLiteral(" references non-existent TimeCollection: ") + id));
        }
    }
    return problems;
}

std::vector<ExportError> ExportValidator::validateSessionData(const std::vector<TimetableData>& timetables) const
{
    std::vector<ExportError> problems;
    for (const TimetableData& timetable : timetables) {
        for (const SessionData& session : timetable.sessions)
            checkSession(timetable.name, session, problems);
    }
    return problems;
}

}  // namespace kt
