// A school read from a Brevant file, before its group-lecture and group sub-lecture ids are
// drawn. The worker that parses the file numbers them provisionally (0, 1, 2, ... in drawing
// order); the caller's thread replaces them with `IDGenerator` ids, as the counters have no lock.
#pragma once

#include <QtGlobal>

#include "kt01/utils/json.h"

namespace kt {

struct BrevantSchool {
    Json school = Json::object();
    // How many ids of each kind were drawn provisionally.
    qint64 groupLectureDraws = 0;
    qint64 subLectureDraws = 0;
};

// Replaces the provisional ids by ids drawn from `IDGenerator`, in drawing order: the group
// lectures' "id", the course lectures' "groupLectureIDs", the sessions' "lectureID" and the
// group sub-lectures' "id". Runs on the thread that owns the model.
void assignGeneratorIds(BrevantSchool& school);

}  // namespace kt
