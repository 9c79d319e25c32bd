// Checks the extracted data of a web timetable bundle before any data file is written: a named
// school with items, time grids that the timetables name, and sessions on a real day and slot
// with both colours. It only reports; the orchestrator turns problems into a failed export.
#pragma once

#include <vector>

#include <qcoro/qcorotask.h>

#include "kt01/export/export_json_models.h"
#include "kt01/export/export_models.h"

namespace kt {

class ExportValidator {
public:
    // Every problem found (each an ExportError of type dataValidation), in the order of the
    // checks below: the manifest's, the time-grid references', the sessions'. Never raises.
    QCoro::Task<std::vector<ExportError>> validateAll(ManifestData manifest,
        std::vector<TimeCollectionData> timeCollections, std::vector<TimetableData> timetables) const;

    // An empty school name, then no items.
    std::vector<ExportError> validateJsonWellFormed(const ManifestData& manifest) const;
    // One problem per time-grid id of a timetable that is not among the exported grids.
    std::vector<ExportError> validateTimeCollectionReferences(
        const std::vector<TimetableData>& timetables, const std::vector<TimeCollectionData>& timeCollections) const;
    // Per session: a slot below 0, a day outside 0..6, an empty background, an empty font colour.
    std::vector<ExportError> validateSessionData(const std::vector<TimetableData>& timetables) const;
};

}  // namespace kt
