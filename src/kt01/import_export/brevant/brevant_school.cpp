/*
 * Exchanges the provisional numbers of a mapped school for real ids, using each number as an index
 * into a list of ids drawn beforehand. The lists are as long as the school's two draw counters
 * say, so a number beyond them throws instead of reading past the end. A group lecture and the
 * places that refer to it hold the same number, so they end up with the same id.
 */
#include "kt01/import_export/brevant/brevant_school.h"

#include <vector>

#include "kt01/utils/id_generator.h"

namespace kt {

namespace {

std::vector<qint64> draw(IdKind kind, qint64 count)
{
    std::vector<qint64> ids;
    ids.reserve(std::size_t(count));
    for (qint64 index = 0; index < count; ++index)
        ids.push_back(IDGenerator::instance().next(kind));
    return ids;
}

// The id a provisional id stands for, as the same JSON kind (integer or text).
Json drawnId(const std::vector<qint64>& ids, const Json& provisional)
{
    // With drawn ids 40, 41, 42 the text "2" becomes "42" and the number 2 becomes 42.
    if (provisional.is_string())
        return toUtf8(QString::number(ids.at(std::size_t(fromUtf8(provisional.get<std::string>()).toLongLong()))));
    return ids.at(std::size_t(provisional.get<qint64>()));
}

}  // namespace

void assignGeneratorIds(BrevantSchool& school)
{
    const std::vector<qint64> groupLectureIds = draw(IdKind::groupLecture, school.groupLectureDraws);
    const std::vector<qint64> subLectureIds = draw(IdKind::subLecture, school.subLectureDraws);
    for (Json& course : school.school["courses"]) {
        for (Json& lecture : course["courseLectures"])
            for (Json& id : lecture["groupLectureIDs"])
                id = drawnId(groupLectureIds, id);
        for (Json& group : course["studentGroups"]) {
            for (Json& groupLecture : group["groupLectures"]) {
                groupLecture["id"] = drawnId(groupLectureIds, groupLecture["id"]);
                if (groupLecture.contains("subLectures"))
                    for (Json& sub : groupLecture["subLectures"])
                        sub["id"] = drawnId(subLectureIds, sub["id"]);
            }
        }
    }
    for (Json& session : school.school["sessions"]) {
        if (session.contains("lectureID"))
            session["lectureID"] = drawnId(groupLectureIds, session["lectureID"]);
    }
}

}  // namespace kt
