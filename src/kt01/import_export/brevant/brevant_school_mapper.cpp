/*
 * Builds the document's JSON from the parsed XML tree by walking the root's children once per kind
 * of element. The passes share members: the id counters per kind, the shapes of the wish grids and
 * the growing school. Time collections come first because the shapes are taken from them, and the
 * grids of rooms, professors, meetings and courses are cut to those shapes. Within a course,
 * lectures are mapped before groups, since a group's lectures are derived from the course's. Group
 * lectures and their sub-lectures receive running numbers, which are exchanged for real ids later.
 */
#include "kt01/import_export/brevant/brevant_school_mapper.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/xml_import.h"
#include "kt01/objects/document_validator.h"
#include "kt01/objects/model_json.h"

namespace kt {

namespace {

using model_json::idText;
using xml_import::textList;

const QString kIdAttribute = QStringLiteral("id");
const QString kFallbackColour = QStringLiteral("#CCCCCC");
constexpr qint64 kDefaultWishRows = 7;
constexpr qint64 kDefaultWishSlots = 10;

qint64 integerOr(const std::optional<QString>& text, qint64 fallback)
{
    const std::optional<qint64> value = text ? BrevantSchoolMapper::toInteger(*text) : std::nullopt;
    return value.value_or(fallback);
}

// All text below the first child of that name, untrimmed; none without such a child.
std::optional<QString> childText(const XmlElement& element, QStringView name)
{
    const XmlElement* child = element.child(name);
    return child ? std::optional<QString>(child->rawText) : std::nullopt;
}

std::optional<QString> attributeText(const XmlElement& element, QStringView name)
{
    return element.hasAttribute(name) ? std::optional<QString>(element.attribute(name)) : std::nullopt;
}

qint64 idAttribute(const XmlElement& element)
{
    return integerOr(attributeText(element, kIdAttribute), 0);
}

// The untrimmed texts of every child of that name, in document order.
QStringList childTexts(const XmlElement& element, QStringView name)
{
    QStringList texts;
    element.forEachChild(name, [&](const XmlElement& child) { texts.append(child.rawText); });
    return texts;
}

// Visits depth first, in document order. The search goes on below a match, so nested elements of
// the same name are visited too.
template <typename Visit>
void forEachDescendant(const XmlElement& element, QStringView name, Visit visit)
{
    for (const XmlElement& child : element.children) {
        if (child.name == name)
            visit(child);
        forEachDescendant(child, name, visit);
    }
}

QString nameOf(const XmlElement& element)
{
    return BrevantSchoolMapper::denormalize(childText(element, u"name").value_or(QString()));
}

void checkCount(qint64 value, qint64 cap, const QString& what)
{
    if (value < 0 || value > cap)
        throw FormatException(QStringLiteral("A time collection's %1 is %2; it must lie between 0 and %3.")
                                  .arg(what)
                                  .arg(value)
                                  .arg(cap));
}

// The slots of each day of a wish grid on the time collection (7 days of 10 slots without one).
std::vector<qint64> wishShape(const Json* collection)
{
    qint64 rows = kDefaultWishRows;
    std::vector<qint64> slotCounts(kDefaultWishRows, kDefaultWishSlots);
    if (collection) {
        // The counts were checked against their caps when the time collection was read.
        rows = collection->value("days", qint64(0));
        if (collection->contains("slotsPerDay")) {
            slotCounts = collection->at("slotsPerDay").get<std::vector<qint64>>();
        } else if (collection->contains("intervals")) {
            slotCounts.clear();
            for (const Json& day : collection->at("intervals"))
                slotCounts.push_back(qint64(day.size()));
        }
    }
    // The number of days decides the length: 5 days with counts 6, 6, 4 give 6, 6, 4, 10, 10,
    // while counts beyond the last day are ignored.
    std::vector<qint64> shape;
    for (qint64 day = 0; day < rows; ++day)
        shape.push_back(day < qint64(slotCounts.size()) ? slotCounts[day] : kDefaultWishSlots);
    return shape;
}

std::vector<std::pair<QString, QString>> buildConversions()
{
    std::vector<std::pair<QString, QString>> table{{QStringLiteral("apostroph"), QStringLiteral("'")}};
    const auto add = [&](const char* key, char16_t character) {
        table.emplace_back(QString::fromLatin1(key), QString(QChar(character)));
    };
    // The accented vowels, lower case first: acute, grave, diaeresis, circumflex of each vowel.
    const std::array<std::array<char16_t, 4>, 5> lower{{{u'á', u'à', u'ä', u'â'}, {u'é', u'è', u'ë', u'ê'},
        {u'í', u'ì', u'ï', u'î'}, {u'ó', u'ò', u'ö', u'ô'}, {u'ú', u'ù', u'ü', u'û'}}};
    const std::array<std::array<char16_t, 4>, 5> upper{{{u'Á', u'À', u'Ä', u'Â'}, {u'É', u'È', u'Ë', u'Ê'},
        {u'Í', u'Ì', u'Ï', u'Î'}, {u'Ó', u'Ò', u'Ö', u'Ô'}, {u'Ú', u'Ù', u'Ü', u'Û'}}};
    const std::array<const char*, 4> accents{"acute", "grave", "uml", "circ"};
    const QString vowels = QStringLiteral("aeiou");
    // Names and characters are matched by position, so the rows of both arrays must follow the
    // order of the vowels and their columns that of the accents: capital, v = 1 and a = 0 give
    // "Eacute" and the character É.
    for (bool capital : {false, true}) {
        for (int v = 0; v < 5; ++v) {
            for (int a = 0; a < 4; ++a) {
                const QString key = (capital ? vowels.at(v).toUpper() : vowels.at(v)) + QLatin1String(accents[a]);
                table.emplace_back(key, QString(QChar((capital ? upper : lower)[v][a])));
            }
        }
    }
    for (const auto& [key, character] : std::initializer_list<std::pair<const char*, char16_t>>{{"ordm", u'º'},
             {"ordf", u'ª'}, {"quot", u'"'}, {"middot", u'·'}, {"amp", u'&'}, {"iquest", u'¿'}, {"iexcl", u'¡'},
             {"lt", u'<'}, {"gt", u'>'}, {"Ccedil", u'Ç'}, {"ccedil", u'ç'}, {"copy", u'©'}, {"reg", u'®'},
             {"cent", u'¢'}, {"pound", u'£'}, {"yen", u'¥'}, {"brvbar", u'¦'}, {"sect", u'§'}, {"uml", u'¨'},
             {"laquo", u'«'}, {"raquo", u'»'}, {"deg", u'°'}, {"plusmn", u'±'}, {"times", u'×'}, {"divide", u'÷'},
             {"sup1", u'¹'}, {"sup2", u'²'}, {"sup3", u'³'}, {"micro", u'µ'}, {"para", u'¶'}, {"curren", u'¤'},
             {"frac14", u'¼'}, {"frac12", u'½'}, {"frac34", u'¾'}, {"not", u'¬'}, {"macr", u'¯'}, {"cedil", u'¸'},
             {"acute", u'´'}, {"aelig", u'æ'}, {"ntilde", u'ñ'}, {"Ntilde", u'Ñ'}, {"szlig", u'ß'}, {"AElig", u'Æ'}})
        add(key, character);
    return table;
}

}  // namespace

// The whole text must be a number once outer spaces are trimmed: " 12 " gives 12, while "12a" and
// an empty text give none. Values beyond kMaxId in either direction count as unreadable too.
std::optional<qint64> BrevantSchoolMapper::toInteger(QStringView text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok || value < -json::kMaxId || value > json::kMaxId)
        return std::nullopt;
    return value;
}

const std::vector<std::pair<QString, QString>>& brevantNameEscapes()
{
    static const std::vector<std::pair<QString, QString>> table = buildConversions();
    return table;
}

QString BrevantSchoolMapper::denormalize(const QString& text)
{
    // Both spellings of every escape and its character, written out once: every name of the
    // file passes here.
    static const std::vector<std::array<QString, 3>> spellings = [] {
        std::vector<std::array<QString, 3>> table;
        for (const auto& [key, character] : brevantNameEscapes())
            table.push_back({u'_' + key + u';', u'&' + key + u';', character});
        return table;
    }();
    QString result = text;
    // Matching is case-sensitive, which keeps "Ccedil" and "ccedil" apart, and includes the
    // leading sign and the semicolon, so "uml" does not match inside "&auml;". Both "Jos_eacute;"
    // and "Jos&eacute;" become "José".
    for (const auto& [underscore, ampersand, character] : spellings) {
        result.replace(underscore, character);
        result.replace(ampersand, character);
    }
    return result;
}

// Turns "255,128,0" into "#FF8000", each part giving two hex digits. Spaces around a part do no
// harm, but a part that is no number, or more or fewer than three parts, gives the fallback
// colour.
QString BrevantSchoolMapper::_rgbToHex(const QString& text)
{
    const QStringList pieces = text.split(u',');
    if (pieces.size() != 3)
        return kFallbackColour;
    QString hex = QStringLiteral("#");
    for (const QString& piece : pieces) {
        const std::optional<qint64> component = toInteger(piece);
        // A component beyond a byte would give a colour the document does not accept.
        if (!component || *component < 0 || *component > 255)
            return kFallbackColour;
        hex += QStringLiteral("%1").arg(*component, 2, 16, QChar(u'0')).toUpper();
    }
    return hex;
}

// Needs the finished list of time collections. The shape of the first one, or the standard grid
// when there is none, also serves ids that no collection has.
void BrevantSchoolMapper::indexWishShapes()
{
    const Json& collections = m_school["timeCollections"];
    m_defaultWishShape = wishShape(collections.empty() ? nullptr : &collections.front());
    for (const Json& collection : collections) {
        const qint64 id = collection.value("id", qint64(0));
        // The first collection of an id is the one its objects are shaped after.
        if (!m_wishShapes.contains(id))
            m_wishShapes.insert(id, wishShape(&collection));
    }
}

const std::vector<qint64>& BrevantSchoolMapper::wishShapeOf(qint64 timeCollectionId) const
{
    const auto found = m_wishShapes.constFind(timeCollectionId);
    return found != m_wishShapes.cend() ? *found : m_defaultWishShape;
}

qint64 BrevantSchoolMapper::wishCellsOf(qint64 timeCollectionId) const
{
    const std::vector<qint64>& shape = wishShapeOf(timeCollectionId);
    return std::accumulate(shape.begin(), shape.end(), qint64(0));
}

// Counts the cells before the first grid is built, so that a small file cannot ask for a huge
// amount of memory. It has to mirror the calls of _parseWisher: one grid for each room, professor,
// meeting, course lecture and student group. A mapper that gains or loses a grid needs the same
// change here.
void BrevantSchoolMapper::checkWishCells() const
{
    // Each count is below the file's size and each grid below a month of quarter hours, so the
    // sum cannot overflow.
    qint64 cells = 0;
    for (const char16_t* name : {u"room", u"professor", u"meeting"})
        m_root.forEachChild(QStringView(name), [&](const XmlElement&) { cells += wishCellsOf(0); });
    m_root.forEachChild(u"course", [&](const XmlElement& course) {
        const XmlElement* collection = course.child(u"timeCollection");
        const qint64 perGrid = wishCellsOf(collection ? idAttribute(*collection) : 0);
        // A course with 3 lectures and 2 groups on a collection of 5 days with 8 slots adds 5 * 40
        // = 200 cells.
        course.forEachChild(u"lecture", [&](const XmlElement&) { cells += perGrid; });
        course.forEachChild(u"group", [&](const XmlElement&) { cells += perGrid; });
    });
    xml_import::refuseAbove(
        QStringLiteral("The file"), cells, xml_import::kMaxImportedWishCells, QStringLiteral("cells of wish grids"));
}

// Starts from a grid of zeros and enters the wishes found at any depth below the element. When two
// wishes name the same cell, the later one in the file stays.
Json BrevantSchoolMapper::_parseWisher(const XmlElement& element, qint64 timeCollectionId) const
{
    std::vector<std::vector<qint64>> grid;
    for (const qint64 slots : wishShapeOf(timeCollectionId))
        grid.emplace_back(std::size_t(slots), 0);
    const qint64 rows = qint64(grid.size());
    forEachDescendant(element, u"wish", [&](const XmlElement& wish) {
        if (!wish.hasAttribute(u"day") || !wish.hasAttribute(u"hour"))
            return;
        // An unreadable day or hour becomes -1 and so fails the range check below, which drops the
        // wish. Both count from 0: in a grid of 7 days with 10 slots, day 6 and hour 9 are the
        // last that fit.
        const qint64 day = integerOr(wish.attribute(u"day"), -1);
        const qint64 hour = integerOr(wish.attribute(u"hour"), -1);
        if (day >= 0 && day < rows && hour >= 0 && hour < qint64(grid[day].size()))
            grid[day][hour] = integerOr(wish.rawText, 0);
    });
    return xml_import::wisherJson(Json(grid));
}

BrevantSchoolMapper::BrevantSchoolMapper(const XmlElement& root)
    : m_root(root)
    , m_school(m_result.school)
{
}

// The order of the steps is fixed. The ids must be scanned before uniqueId is first called, the
// header creates the lists that the mappers append to, and the shapes must be known before cells
// are counted and grids built. Dropping sessions and synchronising come last, once the courses and
// their groups are in place.
BrevantSchool BrevantSchoolMapper::map(const XmlElement& root)
{
    BrevantSchoolMapper mapper(root);
    mapper.prepareFileIds();
    mapper.mapHeader();
    mapper.mapTimeCollections();
    mapper.indexWishShapes();
    mapper.checkWishCells();
    mapper.mapRooms();
    mapper.mapProfessors();
    mapper.mapMeetings();
    mapper.mapCourses();
    mapper.dropUnreferencedLectureSessions();
    mapper.synchronise();
    return std::move(mapper.m_result);
}

// Scans the whole file for the largest id of each kind, so that each counter knows about ids
// further on before the first element is mapped. The search starts at 0, so negative ids never
// raise the result.
void BrevantSchoolMapper::prepareFileIds()
{
    std::array<qint64, kKinds> largest{};
    const auto note = [&](Kind kind, const XmlElement& element) {
        largest[kind] = std::max(largest[kind], idAttribute(element));
    };
    const std::array<std::pair<QStringView, Kind>, 5> top{{{u"timeCollection", timeCollection}, {u"room", room},
        {u"professor", professor}, {u"meeting", meeting}, {u"course", course}}};
    for (const auto& [name, kind] : top)
        m_root.forEachChild(name, [&, kind = kind](const XmlElement& element) { note(kind, element); });
    // Groups, lectures and sub-lectures are numbered over the whole file, not per course, so two
    // courses draw on the same counters.
    m_root.forEachChild(u"course", [&](const XmlElement& course) {
        course.forEachChild(u"group", [&](const XmlElement& groupElement) { note(group, groupElement); });
        course.forEachChild(u"lecture", [&](const XmlElement& lecture) {
            note(courseLecture, lecture);
            lecture.forEachChild(u"subLecture", [&](const XmlElement& sub) { note(courseSubLecture, sub); });
        });
    });
    for (int kind = 0; kind < kKinds; ++kind)
        m_ids[kind] = ImportIds(largest[kind]);
    qint64 largestSession = 0;
    forEachDescendant(m_root, u"session",
        [&](const XmlElement& session) { largestSession = std::max(largestSession, idAttribute(session)); });
    m_sessionIds = ImportIds(largestSession);
}

qint64 BrevantSchoolMapper::uniqueId(Kind kind, const XmlElement& element)
{
    return m_ids[kind].keep(idAttribute(element));
}

void BrevantSchoolMapper::mapHeader()
{
    m_school["id"] = idAttribute(m_root);
    // Only a missing name gives the default; a name that is present but empty stays empty.
    const QString name = denormalize(childText(m_root, u"name").value_or(QStringLiteral("Converted School")));
    m_school["name"] = name == kSampleSchoolName ? kSampleSchoolRenamed : name;
    m_school["generateLunchSessions"] = true;
    m_school["generateBreakSessions"] = true;
    for (const char* list :
        {"timeCollections", "courses", "rooms", "professors", "roomCategories", "meetings", "sessions"})
        m_school[list] = Json::array();
}

void BrevantSchoolMapper::mapTimeCollections()
{
    m_root.forEachChild(u"timeCollection", [&](const XmlElement& element) {
        const qint64 days = integerOr(childText(element, u"days"), 5);
        checkCount(days, kMaxDays, QStringLiteral("\"days\""));
        Json collection = Json::object();
        collection["id"] = uniqueId(timeCollection, element);
        collection["name"] = nameOf(element);
        collection["days"] = days;
        if (const XmlElement* matrix = element.child(u"matrix")) {
            std::vector<qint64> slotsPerDay;
            // An unreadable piece counts as 0 slots: "6,x,4" gives 6, 0, 4. A matrix without the
            // list gives a single 0, since splitting an empty text yields one empty piece.
            for (const QString& piece : childText(*matrix, u"slotsPerDay").value_or(QString()).split(u',')) {
                slotsPerDay.push_back(integerOr(piece, 0));
                checkCount(slotsPerDay.back(), kMaxSlotsPerDay, QStringLiteral("\"slotsPerDay\" entry"));
            }
            checkCount(qint64(slotsPerDay.size()), kMaxDays, QStringLiteral("number of \"slotsPerDay\" entries"));
            collection["slotsPerDay"] = slotsPerDay;
        }
        std::vector<const XmlElement*> dayElements;
        forEachDescendant(element, u"day", [&](const XmlElement& day) { dayElements.push_back(&day); });
        Json intervals = Json::array();
        Json slotTypes = Json::array();
        for (qint64 day = 0; day < days; ++day) {
            // Days count from 0 and are matched by the text of "num". A day without an element of
            // its own borrows the first one in the file, so 5 days with only day 0 described get
            // the same slots five times. With no day elements at all, the lists of each day stay
            // empty.
            const auto numbered = std::find_if(dayElements.begin(), dayElements.end(),
                [&](const XmlElement* e) { return e->attribute(u"num") == idText(day); });
            const XmlElement* dayElement = numbered != dayElements.end() ? *numbered
                : dayElements.empty()                                    ? nullptr
                                                                         : dayElements.front();
            Json dayIntervals = Json::array();
            Json dayTypes = Json::array();
            if (dayElement) {
                // "08:30" gives 8 * 60 + 30 = 510 minutes after midnight; a start without a colon
                // is read as a full hour.
                const QStringList start =
                    childText(*dayElement, u"start").value_or(QStringLiteral("08:00")).split(u':');
                qint64 position = integerOr(start.at(0), 8) * 60 + (start.size() > 1 ? integerOr(start.at(1), 0) : 0);
                // Slots follow each other without gaps: from 510, durations of 60 and 30 give
                // starts at 510 and 570. Both lists grow together, so an index means the same slot
                // in each.
                dayElement->forEachChild(u"slot", [&](const XmlElement& slot) {
                    const qint64 duration = integerOr(attributeText(slot, u"duration"), 60);
                    dayIntervals.push_back({{"day", day}, {"startMinutes", position}, {"durationMinutes", duration}});
                    dayTypes.push_back(integerOr(attributeText(slot, u"type"), 0));
                    position += duration;
                });
                checkCount(qint64(dayIntervals.size()), kMaxSlotsPerDay, QStringLiteral("number of slots of a day"));
            }
            intervals.push_back(std::move(dayIntervals));
            slotTypes.push_back(std::move(dayTypes));
        }
        if (!intervals.empty()) {
            collection["intervals"] = std::move(intervals);
            collection["slotTypes"] = std::move(slotTypes);
        }
        m_school["timeCollections"].push_back(std::move(collection));
    });
}

void BrevantSchoolMapper::mapRooms()
{
    m_root.forEachChild(u"room", [&](const XmlElement& element) {
        Json roomJson = Json::object();
        roomJson["id"] = uniqueId(room, element);
        roomJson["name"] = nameOf(element);
        // The document keeps a room's capacity as its number of students.
        roomJson["numStudents"] = integerOr(childText(element, u"capacity"), 0);
        roomJson["wisher"] = _parseWisher(element);
        m_school["rooms"].push_back(std::move(roomJson));
    });
}

void BrevantSchoolMapper::mapProfessors()
{
    m_root.forEachChild(u"professor", [&](const XmlElement& element) {
        Json professorJson = Json::object();
        professorJson["id"] = uniqueId(professor, element);
        professorJson["name"] = nameOf(element);
        professorJson["wisher"] = _parseWisher(element);
        m_school["professors"].push_back(std::move(professorJson));
    });
}

void BrevantSchoolMapper::mapMeetings()
{
    m_root.forEachChild(u"meeting", [&](const XmlElement& element) {
        QStringList rooms;
        // Rooms count at any depth below the meeting, professors only as direct children.
        forEachDescendant(element, u"room", [&](const XmlElement& r) { rooms.append(r.rawText); });
        const QStringList sessionIDs = _extractSessions(element, std::nullopt, attributeText(element, kIdAttribute));
        Json meetingJson = Json::object();
        meetingJson["id"] = uniqueId(meeting, element);
        meetingJson["name"] = nameOf(element);
        meetingJson["professorIDs"] = textList(childTexts(element, u"prof"));
        meetingJson["roomRequirements"] = textList(rooms);
        meetingJson["roomIDs"] = textList(rooms);
        meetingJson["sessionIDs"] = textList(sessionIDs);
        meetingJson["wisher"] = _parseWisher(element);
        m_school["meetings"].push_back(std::move(meetingJson));
    });
}

void BrevantSchoolMapper::mapCourses()
{
    m_root.forEachChild(
        u"course", [&](const XmlElement& element) { m_school["courses"].push_back(mapCourse(element)); });
}

// One pass takes the lectures and a second the groups, so a group may stand before the lectures in
// the file. mapStudentGroup both reads the finished lectures and writes group-lecture ids back
// into them.
Json BrevantSchoolMapper::mapCourse(const XmlElement& element)
{
    const XmlElement* timeCollectionElement = element.child(u"timeCollection");
    const std::optional<QString> timeCollectionText =
        timeCollectionElement ? attributeText(*timeCollectionElement, kIdAttribute) : std::nullopt;
    const qint64 timeCollectionId = integerOr(timeCollectionText, 0);
    Json courseJson = Json::object();
    courseJson["id"] = uniqueId(course, element);
    courseJson["name"] = nameOf(element);
    courseJson["courseLectures"] = Json::array();
    courseJson["studentGroups"] = Json::array();
    // The key is written only when the file gives the attribute, and keeps its text unchanged.
    if (timeCollectionText)
        courseJson["timeCollectionID"] = *timeCollectionText;
    Json& lectures = courseJson["courseLectures"];
    element.forEachChild(u"lecture",
        [&](const XmlElement& lecture) { lectures.push_back(mapCourseLecture(lecture, timeCollectionId)); });
    element.forEachChild(u"group", [&](const XmlElement& group) {
        courseJson["studentGroups"].push_back(mapStudentGroup(group, lectures, timeCollectionId));
    });
    // The professors live in the group lectures; the course's own lists only seeded them.
    for (Json& lecture : lectures) {
        // These lists must last until the last group is mapped, because groupLecture copies them
        // for groups that name no professors. The room lists stay.
        lecture.erase("professorIDs");
        if (lecture.contains("subLectures"))
            for (Json& sub : lecture["subLectures"])
                sub.erase("professorIDs");
    }
    return courseJson;
}

Json BrevantSchoolMapper::mapCourseLecture(const XmlElement& element, qint64 timeCollectionId)
{
    const bool multiple = element.child(u"multiple") != nullptr;
    // "2 2 1" gives 2, 2, 1, and repeated spaces add nothing. Without the child the list is a
    // single 1; a child with only blanks leaves it empty.
    std::vector<qint64> distribution;
    for (const QString& piece :
        childText(element, u"distribution").value_or(QStringLiteral("1")).trimmed().split(u' ', Qt::SkipEmptyParts))
        distribution.push_back(integerOr(piece, 1));
    Json lecture = Json::object();
    lecture["id"] = uniqueId(courseLecture, element);
    lecture["name"] = nameOf(element);
    lecture["type"] = multiple ? "multi" : "simple";
    // A missing colour gives "#C8C8C8" from the default text, while a malformed one gives the
    // fallback "#CCCCCC".
    lecture["color"] = _rgbToHex(childText(element, u"color").value_or(QStringLiteral("200,200,200")));
    lecture["distribution"] = distribution;
    lecture["sessionsPerWeek"] = integerOr(childText(element, u"numSessions"), 1);
    lecture["groupLectureIDs"] = Json::array();
    lecture["professorIDs"] = textList(childTexts(element, u"prof"));
    lecture["roomIDs"] = textList(childTexts(element, u"room"));
    lecture["wisher"] = _parseWisher(element, timeCollectionId);
    if (multiple) {
        Json subs = Json::array();
        element.forEachChild(u"subLecture", [&](const XmlElement& sub) {
            subs.push_back({{"id", uniqueId(courseSubLecture, sub)}, {"name", nameOf(sub)}, {"type", "sub"},
                {"professorIDs", textList(childTexts(sub, u"prof"))}, {"roomIDs", textList(childTexts(sub, u"room"))}});
        });
        lecture["subLectures"] = std::move(subs);
    }
    lecture["sessionIDs"] = Json::array();
    return lecture;
}

BrevantSchoolMapper::GroupLectureEntry BrevantSchoolMapper::readGroupLectureEntry(const XmlElement& lecture)
{
    GroupLectureEntry entry;
    // The number is drawn first because the sessions are extracted under it below.
    entry.glId = drawGroupLectureId();
    entry.prof = childTexts(lecture, u"prof");
    entry.room = childTexts(lecture, u"room");
    // The key is the id of the course sub-lecture whose choices the group changes. If an id
    // appears twice, the later choices replace the earlier, whose number stays unused.
    lecture.forEachChild(u"subLecture", [&](const XmlElement& sub) {
        entry.subOverrides.insert(
            idAttribute(sub), GroupSubChoice{drawSubLectureId(), childTexts(sub, u"prof"), childTexts(sub, u"room")});
    });
    entry.sessionIDs = _extractSessions(lecture, idText(entry.glId), std::nullopt);
    return entry;
}

// Gives the group one group lecture for each course lecture with an id of 0 or more, whether or
// not the group mentions it. In a course of 3 lectures, a group that lists one of them still gets
// 3: one with its own choices and two with the course's.
Json BrevantSchoolMapper::mapStudentGroup(const XmlElement& element, Json& courseLectures, qint64 timeCollectionId)
{
    // Reading the entries ahead of the loop lets listed lectures take their numbers first. An
    // entry whose id matches no course lecture leads to no group lecture.
    QHash<qint64, GroupLectureEntry> entries;
    element.forEachChild(u"lecture", [&](const XmlElement& lecture) {
        const qint64 key = idAttribute(lecture);
        entries.insert(key, readGroupLectureEntry(lecture));
    });
    Json groupJson = Json::object();
    const qint64 groupId = uniqueId(group, element);
    groupJson["id"] = groupId;
    groupJson["name"] = nameOf(element);
    groupJson["groupLectures"] = Json::array();
    groupJson["wisher"] = _parseWisher(element, timeCollectionId);
    for (Json& lecture : courseLectures) {
        const qint64 lectureId = lecture["id"].get<qint64>();
        if (lectureId < 0)
            continue;
        const auto found = entries.constFind(lectureId);
        Json groupLectureJson = groupLecture(lecture, found != entries.cend() ? &*found : nullptr, groupId);
        // References are stored as text and the group lecture's own "id" as a number;
        // assignGeneratorIds keeps this difference when it exchanges them.
        lecture["groupLectureIDs"].push_back(idText(groupLectureJson["id"].get<qint64>()));
        groupJson["groupLectures"].push_back(std::move(groupLectureJson));
    }
    return groupJson;
}

Json BrevantSchoolMapper::groupLecture(const Json& courseLecture, const GroupLectureEntry* entry, qint64 groupId)
{
    // A non-empty list of the group replaces the course's list as a whole; the two are not merged.
    // The course lecture must hold the key, because operator[] on a const Json does not create a
    // missing one.
    const auto chosen = [&](const QStringList* own, const char* key) {
        return own && !own->isEmpty() ? textList(*own) : courseLecture[key];
    };
    Json json = Json::object();
    // An entry has already drawn its number, which its sessions refer to, so a new one is drawn
    // only without an entry.
    json["id"] = entry ? entry->glId : drawGroupLectureId();
    json["name"] = courseLecture["name"];
    json["type"] = courseLecture["type"] == "multi" ? "multi" : "simple";
    json["courseLectureID"] = idText(courseLecture["id"].get<qint64>());
    json["studentGroupID"] = idText(groupId);
    json["professorIDs"] = chosen(entry ? &entry->prof : nullptr, "professorIDs");
    json["roomIDs"] = chosen(entry ? &entry->room : nullptr, "roomIDs");
    json["sessionIDs"] = entry ? textList(entry->sessionIDs) : courseLecture["sessionIDs"];
    if (courseLecture["type"] == "multi")
        json["subLectures"] = groupSubLectures(courseLecture, entry);
    return json;
}

Json BrevantSchoolMapper::groupSubLectures(const Json& courseLecture, const GroupLectureEntry* entry)
{
    Json subs = Json::array();
    for (const Json& sub : courseLecture["subLectures"]) {
        // A number is drawn even when the group's own choice already has one, which leaves gaps.
        // With two sub-lectures of which the group changes the first, that choice holds 0, the
        // loop draws 1 and 2, and the ids used are 0 and 2.
        const qint64 drawn = drawSubLectureId();
        const qint64 subId = sub["id"].get<qint64>();
        const GroupSubChoice* override =
            entry && entry->subOverrides.contains(subId) ? &*entry->subOverrides.constFind(subId) : nullptr;
        const auto chosen = [&](const QStringList* own, const char* key) {
            return own && !own->isEmpty() ? textList(*own) : sub[key];
        };
        subs.push_back({{"id", override ? override->subGlId : drawn}, {"name", sub["name"]}, {"type", "sub"},
            {"courseSubLectureID", idText(subId)},
            {"professorIDs", chosen(override ? &override->prof : nullptr, "professorIDs")},
            {"roomIDs", chosen(override ? &override->room : nullptr, "roomIDs")}});
    }
    return subs;
}

// Hands out 0, 1, 2 and so on, and the counter ends as the number of ids that assignGeneratorIds
// has to draw. The limit is needed because groups multiply lectures: 1000 groups in a course of
// 1000 lectures make a million group lectures from 2000 elements.
qint64 BrevantSchoolMapper::drawGroupLectureId()
{
    if (m_result.groupLectureDraws >= DocumentValidator::kMaxListEntries)
        throw FormatException(
            QStringLiteral("The file asks for more than %1 group lectures.").arg(DocumentValidator::kMaxListEntries));
    return m_result.groupLectureDraws++;
}

// Numbers that groupSubLectures draws but leaves unused count towards this limit too.
qint64 BrevantSchoolMapper::drawSubLectureId()
{
    if (m_result.subLectureDraws >= DocumentValidator::kMaxListEntries)
        throw FormatException(QStringLiteral("The file asks for more than %1 group sub-lectures.")
                                  .arg(DocumentValidator::kMaxListEntries));
    return m_result.subLectureDraws++;
}

}  // namespace kt
