// The extracted values of one web timetable bundle, in the shape of its data files: the
// timetable of each item with its sessions, each time grid (time collection) as its distinct
// slot intervals, and the manifest that lists them for the viewer. Plain values, copied freely;
// toJson gives each file's object with its keys in file order (a missing value is left out or
// written as null, as each class says). The spreadsheet export reads the same values.
#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "kt01/export/web/viewer_labels.h"
#include "kt01/utils/json.h"

namespace kt {

struct ColorData {
    QString backgroundColor;
    QString fontColor;

    Json toJson() const;
    bool operator==(const ColorData&) const = default;
};

// One placed session. Every optional key is left out when it has no value.
struct SessionData {
    std::optional<QString> lectureName;
    std::optional<QString> professorName;
    std::optional<QString> studentGroupName;
    std::optional<QString> courseName;  // never filled
    std::optional<QString> roomName;
    QString backgroundColor;
    QString fontColor;
    int timeSlot = 0;
    int dayOfWeek = 0;
    // The number of rows the session spans in its timetable (see TimetableExtractor).
    int duration = 1;
    std::optional<QString> multiSessionRef;
    std::optional<QString> timeCollectionId;
    std::optional<int> startMinutes;
    std::optional<int> slotDurationMinutes;
    std::optional<int> durationMinutes;

    Json toJson() const;
};

// The full text of a session too long for its cell.
struct MultiSessionDetail {
    QString id;
    QString fullContent;

    Json toJson() const;
};

struct TimetableData {
    QString id;
    QString name;
    QString type;
    QStringList timeCollectionIds;
    std::vector<SessionData> sessions;
    // Written as null when there is none.
    std::optional<std::vector<MultiSessionDetail>> multiSessionDetails;

    Json toJson() const;
};

struct TimeSlotData {
    int index = 0;
    QString startTime;  // "08:00"
    QString endTime;  // "08:50"; past midnight it wraps ("00:30")
    int startMinutes = 0;
    int durationMinutes = 0;

    Json toJson() const;
};

struct TimeCollectionData {
    QString id;
    int numberOfDays = 0;
    std::vector<TimeSlotData> timeSlots;

    // "startTimesPerDay" is always null: the slots are listed once for the whole week.
    Json toJson() const;
};

struct SchoolBranding {
    std::optional<QString> logoFile;

    // "colorPalette" is fixed: the viewer's header colours.
    Json toJson() const;
};

struct ManifestItem {
    QString id;
    QString name;
    QString type;
    QString timetableFile;
    // Student groups only: the group's course name; the key is left out without one.
    std::optional<QString> course;

    Json toJson() const;
};

struct ManifestData {
    QString version;
    QString exportDate;
    QString schoolName;
    SchoolBranding branding;
    std::vector<ManifestItem> items;
    QStringList timeCollectionFiles;
    ViewerLabels labels;

    Json toJson() const;
};

}  // namespace kt
