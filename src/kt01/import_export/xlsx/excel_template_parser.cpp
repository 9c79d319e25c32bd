#include "kt01/import_export/xlsx/excel_template_parser.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

#include <QSet>

#include "kt01/import_export/xlsx/cell_text_keys.h"
#include "kt01/import_export/xml_import.h"
#include "kt01/services/localization/app_strings.h"

namespace kt {

namespace {

QStringList words(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* text : texts)
        list.append(QString::fromUtf8(text));
    return list;
}

const QStringList kTeacherTabs = words({"teacher", "profesor", "docent", "staff"});
const QStringList kRoomTabs = words({"room", "aula", "sala", "classroom"});
const QStringList kCourseTabs = words({"course", "cohort", "curso", "class", "year", "grade"});
const QStringList kLectureTabs = words({"lecture", "lesson", "subject", "asignatura", "matèria", "materia"});

// A header cell names a field when it contains one of the keys and none of the avoid words.
struct ColumnAliases {
    QStringList keys;
    QStringList avoid;
};

const ColumnAliases kTeacherName{words({"name"}), words({"code", "email"})};
const ColumnAliases kTeacherCode{words({"code", "short", "mnemonic", "initial", "alias"}), words({})};
const ColumnAliases kTeacherEmail{words({"email", "mail"}), words({})};
const ColumnAliases kRoomName{words({"name", "room"}), words({"capac"})};
const ColumnAliases kRoomCapacity{words({"capac", "size", "seats"}), words({})};
const ColumnAliases kCourseName{words({"name", "course", "class", "cohort", "year", "grade"}), words({})};
const ColumnAliases kLectureCourse{words({"course", "cohort", "year", "grade"}), words({"group"})};
const ColumnAliases kLectureGroup{words({"group", "section", "set", "form", "class"}), words({})};
const ColumnAliases kLectureSubject{
    words({"subject", "lecture", "lesson", "asignatura", "matèria", "materia"}), words({})};
const ColumnAliases kLectureTeacher{words({"teacher", "profesor", "docent", "staff"}), words({})};
const ColumnAliases kLectureRoom{words({"room", "aula", "sala"}), words({})};
const ColumnAliases kLectureHours{words({"hour", "period", "session", "week", "lesson", "qty", "count"}), words({})};

// Hours far beyond any week are kept large, so that the importer refuses them by their size
// (beyond a quadrillion they read as one).
constexpr double kLargestHours = 1e15;

bool containsAny(const QString& text, const QStringList& candidates)
{
    for (const QString& word : candidates) {
        if (text.contains(word))
            return true;
    }
    return false;
}

bool isBlank(const QStringList& row)
{
    for (const QString& cell : row) {
        if (!cell.trimmed().isEmpty())
            return false;
    }
    return true;
}

// Only the start of the first cell is looked at: it may be a long text that many rows share.
bool isExampleRow(const QStringList& row)
{
    const QStringView first = row.isEmpty() ? QStringView() : QStringView(row.first()).trimmed();
    return first.startsWith(u"e.g.", Qt::CaseInsensitive) || first.startsWith(u"(example", Qt::CaseInsensitive);
}

// The header (trimmed, lower-cased) and the data rows of a tab.
struct Table {
    QStringList header;
    QList<QStringList> rows;
    QList<int> rowNumbers;  // of each row, in the sheet, from 1

    // The leftmost column whose header names the field, skipping `excluded`; -1 when none.
    int column(const ColumnAliases& aliases, int excluded = -1) const
    {
        for (int i = 0; i < header.size(); ++i) {
            if (i != excluded && !header[i].isEmpty() && !containsAny(header[i], aliases.avoid)
                && containsAny(header[i], aliases.keys))
                return i;
        }
        return -1;
    }
};

// The trimmed text of a cell; empty outside the row.
QString cell(const QStringList& row, int column)
{
    return column >= 0 && column < row.size() ? row[column].trimmed() : QString();
}

const XlsxGrid* findTab(const XlsxGrids& workbook, const QStringList& aliases)
{
    for (const XlsxSheetGrid& sheet : workbook.sheets) {
        if (containsAny(sheet.name.toLower(), aliases))
            return &sheet.grid;
    }
    return nullptr;
}

std::optional<Table> readTable(const XlsxGrids& workbook, const QStringList& aliases)
{
    const XlsxGrid* grid = findTab(workbook, aliases);
    if (!grid)
        return std::nullopt;
    Table table;
    qsizetype row = 0;
    while (row < grid->size() && isBlank((*grid)[row]))
        ++row;
    if (row < grid->size()) {
        for (const QString& text : (*grid)[row])
            table.header.append(text.trimmed().toLower());
    }
    for (++row; row < grid->size(); ++row) {
        if (!isBlank((*grid)[row]) && !isExampleRow((*grid)[row])) {
            table.rows.append((*grid)[row]);
            table.rowNumbers.append(int(row) + 1);
        }
    }
    return table;
}

// A decimal number (a comma counts as the decimal point) rounded half away from zero.
std::optional<double> roundedNumber(QString text)
{
    bool ok = false;
    const double value = text.replace(u',', u'.').toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return std::round(value);
}

std::optional<int> readCapacity(const QString& text)
{
    const std::optional<double> value = roundedNumber(text);
    if (!value || std::abs(*value) > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*value);
}

// The hours of a lesson row; none for an empty cell, a text that is no finite number, and a
// number that rounds below 1.
std::optional<qint64> readHours(const QString& text)
{
    const std::optional<double> value = roundedNumber(text);
    if (!value || *value < 1)
        return std::nullopt;
    return qint64(std::min(*value, kLargestHours));
}

void parseTeachers(const Table& table, ExcelTemplateData& data)
{
    const int name = table.column(kTeacherName);
    const int code = table.column(kTeacherCode);
    const int email = table.column(kTeacherEmail);
    for (const QStringList& row : table.rows) {
        TplTeacher teacher{cell(row, name), cell(row, code), cell(row, email)};
        if (teacher.name.isEmpty())
            teacher.name = teacher.code;
        if (!teacher.name.isEmpty())
            data.teachers.append(std::move(teacher));
    }
}

void parseRooms(const Table& table, ExcelTemplateData& data)
{
    const int name = table.column(kRoomName);
    const int capacity = table.column(kRoomCapacity);
    for (const QStringList& row : table.rows) {
        const QString roomName = cell(row, name);
        if (!roomName.isEmpty())
            data.rooms.append(TplRoom{roomName, readCapacity(cell(row, capacity))});
    }
}

void parseCourses(const Table& table, ExcelTemplateData& data)
{
    const int name = table.column(kCourseName);
    for (const QStringList& row : table.rows) {
        const QString courseName = cell(row, name);
        if (!courseName.isEmpty())
            data.courses.append(courseName);
    }
}

void parseLectures(const Table& table, ExcelTemplateData& data)
{
    const int subject = table.column(kLectureSubject);
    // "Lesson" names the subject; a later "Hours per week" column still gives the hours.
    const int hours = table.column(kLectureHours, subject);
    const int course = table.column(kLectureCourse);
    const int group = table.column(kLectureGroup);
    const int teacher = table.column(kLectureTeacher);
    const int room = table.column(kLectureRoom);
    NamedRows hoursTakenAsOne;
    for (qsizetype i = 0; i < table.rows.size(); ++i) {
        const QStringList& row = table.rows[i];
        TplLecture lecture{
            cell(row, course), cell(row, group), cell(row, subject), cell(row, teacher), cell(row, room)};
        if (lecture.course.isEmpty() && lecture.subject.isEmpty())
            continue;
        // Without an hours column every row has the one hour the template's example shows.
        const std::optional<qint64> rowHours = readHours(cell(row, hours));
        if (rowHours)
            lecture.hoursPerWeek = *rowHours;
        else if (hours >= 0)
            hoursTakenAsOne.add(table.rowNumbers[i]);
        data.lectures.append(std::move(lecture));
    }
    if (!hoursTakenAsOne.isEmpty()) {
        data.notes.append(
            appStrings()->importTemplateHoursTakenAsOne(hoursTakenAsOne.count(), hoursTakenAsOne.listed()));
    }
}

// The undefined names of one kind: by their case-blind key, the latest spelling.
using UndefinedNames = QHash<int, QString>;

void checkName(const QString& name, const QSet<int>& known, UndefinedNames& undefined, CellTextKeys& keys)
{
    if (name.isEmpty())
        return;
    const int key = keys.keyOf(name);
    if (!known.contains(key))
        undefined[key] = name;
}

// The spellings sorted by their lower-cased names (plain character-code order).
QStringList spellings(const UndefinedNames& undefined, const CellTextKeys& keys)
{
    QList<int> order = undefined.keys();
    std::sort(order.begin(), order.end(), [&](int a, int b) { return keys.matched(a) < keys.matched(b); });
    QStringList names;
    for (const int key : order)
        names.append(undefined.value(key));
    return names;
}

}  // namespace

bool ExcelTemplateParser::looksLikeTemplate(const XlsxGrids& workbook)
{
    for (const QStringList* aliases : {&kTeacherTabs, &kLectureTabs, &kCourseTabs, &kRoomTabs}) {
        if (findTab(workbook, *aliases))
            return true;
    }
    return false;
}

ExcelTemplateData ExcelTemplateParser::parse(const XlsxGrids& workbook)
{
    ExcelTemplateData data;
    if (const std::optional<Table> table = readTable(workbook, kTeacherTabs))
        parseTeachers(*table, data);
    if (const std::optional<Table> table = readTable(workbook, kRoomTabs))
        parseRooms(*table, data);
    if (const std::optional<Table> table = readTable(workbook, kCourseTabs))
        parseCourses(*table, data);
    if (const std::optional<Table> table = readTable(workbook, kLectureTabs))
        parseLectures(*table, data);
    if (data.teachers.isEmpty() && data.rooms.isEmpty() && data.lectures.isEmpty())
        data.notes.append(kNothingFoundNote);
    return data;
}

ExcelTemplateValidation ExcelTemplateValidator::validate(const ExcelTemplateData& data)
{
    // Names compare by keys: a name that many rows repeat is lower-cased once.
    CellTextKeys keys(CellTextKeys::Match::ignoringCase);
    QSet<int> teachers;
    for (const TplTeacher& teacher : data.teachers) {
        for (const QString& name : {teacher.name, teacher.code}) {
            if (!name.isEmpty())
                teachers.insert(keys.keyOf(name));
        }
    }
    QSet<int> rooms;
    for (const TplRoom& room : data.rooms)
        rooms.insert(keys.keyOf(room.name));
    QSet<int> courses;
    for (const QString& course : data.courses)
        courses.insert(keys.keyOf(course));

    UndefinedNames undefinedTeachers, undefinedRooms, undefinedCourses;
    for (const TplLecture& lecture : data.lectures) {
        checkName(lecture.teacher, teachers, undefinedTeachers, keys);
        checkName(lecture.room, rooms, undefinedRooms, keys);
        checkName(lecture.course, courses, undefinedCourses, keys);
    }
    return ExcelTemplateValidation{
        spellings(undefinedTeachers, keys), spellings(undefinedRooms, keys), spellings(undefinedCourses, keys)};
}

}  // namespace kt
