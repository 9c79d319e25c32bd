/*
 * Edits one constraint profile through a form of sections, where a switch turns each section on
 * and shows its fields. A parser first fills the step list from a definition; then an existing
 * profile's values are read into the inputs, or a new profile is created, and the form is built.
 * Edits go into the inputs' val, and _autoSave() carries them on: it writes the sections that are
 * on, resets those that are off and broadcasts the change. A new profile belongs to the panel
 * until the first save offers it to the school. The widgets hold no state of their own worth
 * keeping, as rebuild() recreates them from the steps and the section switches.
 */
#include "kt01/ui/profiles/profile_wizard_panel.h"

#include <algorithm>

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QSet>
#include <QTime>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/environment/data_environment.h"
#include "kt01/objects/profiles/lecture_profile.h"
#include "kt01/objects/profiles/professor_profile.h"
#include "kt01/objects/school.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/time/time_collection.h"
#include "kt01/ui/pickers/choice_dialogs.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/theme/icons.h"

namespace kt {

namespace {

const QString kProfessorKind = QStringLiteral("ProfessorProfile");
const QString kLectureKind = QStringLiteral("LectureProfile");

// A profile item's value as the wizard writes it: an integer as is, a time as H:MM.
std::optional<QString> valueText(const ProfileValue& value)
{
    if (const int* number = std::get_if<int>(&value))
        return QString::number(*number);
    // The hour is not padded and the minute is filled to two digits: 7 hours 5 minutes give
    // "7:05".
    if (const KTTime* time = std::get_if<KTTime>(&value))
        return QStringLiteral("%1:%2").arg(time->getHour()).arg(time->getMinute(), 2, 10, QLatin1Char('0'));
    if (const bool* flag = std::get_if<bool>(&value))
        return *flag ? QStringLiteral("true") : QStringLiteral("false");
    // For a value of another type the caller leaves the input's val as the definition set it.
    return std::nullopt;
}

// An item value that counts as set: an integer of 0 or more, a time before 23:59.
bool isSetValue(const ProfileValue& value)
{
    // switchOff() writes -1 for an unset integer, which is why 0 already counts as a value.
    if (const int* number = std::get_if<int>(&value))
        return *number >= 0;
    // 1439 minutes are 23 * 60 + 59, the time that stands for "no limit".
    if (const KTTime* time = std::get_if<KTTime>(&value))
        return time->minutes() < 1439;
    // A flag does not put a section in force by itself, not even a true one.
    return false;
}

// Matches the class name exactly and keeps the profile's order. The pointers go to the profile's
// own items, so writing through them changes the profile.
std::vector<ProfileItem*> itemsOfClass(const Profile& profile, const QString& className)
{
    std::vector<ProfileItem*> found;
    for (ProfileItem* item : profile.items()) {
        if (item->className() == className)
            found.push_back(item);
    }
    return found;
}

QStringList namesOf(const auto& profiles)
{
    QStringList names;
    for (const auto* profile : profiles)
        names << profile->name();
    return names;
}

// The target wins when both names are there, and with neither the key is empty. The same key names
// the widget, selects the range and the limit pairs, and addresses the profile's value in
// applyKey(), so these uses must agree.
QString inputKey(const WizardInput& input)
{
    return input.target.value_or(input.field.value_or(QString()));
}

// The largest number a field can mean in the school's week: the slots of its longest day for a
// count within a day, its days for a count of days, its slots for the week's sessions, its hours
// for hours at school. None for a field the week does not bound, or without a week.
std::optional<int> largestValue(const QString& key, const TimeCollection* week)
{
    // Without a usable week there is no upper bound, and the number is checked against its minimum
    // alone.
    if (!week || week->getDays() <= 0)
        return std::nullopt;
    static const QSet<QString> perDay = {QStringLiteral("MaxSessionsDayItem"), QStringLiteral("MinSessionsDayItem"),
        QStringLiteral("MaxContinuousSessionsItem"), QStringLiteral("MaxGapsItem"), QStringLiteral("MinGapsItem"),
        QStringLiteral("SessionDistanceItem")};
    static const QSet<QString> days = {QStringLiteral("FreeDaysItem"), QStringLiteral("FreeMorningsItem"),
        QStringLiteral("FreeAfternoonsItem"), QStringLiteral("MaxConsecutiveDaysItem"),
        QStringLiteral("MaxAfternoonsItem"), QStringLiteral("MaxMorningsItem"),
        QStringLiteral("MinDaysBetweenSessionsItem")};
    static const QSet<QString> hours = {QStringLiteral("StayMaxItem"), QStringLiteral("StayMinItem")};
    // Three days of 6, 6 and 4 slots give a longest day of 6 and a week of 16. For that week a
    // count within a day may reach 6, a count of days 3, the weekly sessions 16 and the hours at
    // school 3 * 24 = 72.
    int longestDay = 0;
    int weekSlots = 0;
    for (int day = 0; day < week->getDays(); ++day) {
        longestDay = std::max(longestDay, week->getNumSlots(day));
        weekSlots += week->getNumSlots(day);
    }
    if (perDay.contains(key))
        return longestDay;
    if (days.contains(key))
        return week->getDays();
    if (hours.contains(key))
        return week->getDays() * 24;
    if (key == QLatin1String("maxSessions"))
        return weekSlots;
    return std::nullopt;
}

// What is wrong with a number typed into an integer field, as the message under it says; none
// when it is a whole number within the field's range.
std::optional<QString> numberProblem(const QString& text, int min, std::optional<int> max)
{
    const auto strings = appStrings();
    bool isNumber = false;
    // The conversion fails for an empty field, letters, decimals and a number too large for an
    // int, so these share one message.
    const int value = text.trimmed().toInt(&isNumber);
    if (!isNumber)
        return strings->profileWizardWholeNumber();
    // A negative minimum in the definition is raised to 0: -1 means "unset" inside the profile and
    // is not to be typed.
    const int lowest = std::max(min, 0);
    // A short week can bound a field below its own minimum, which would leave no valid number.
    // With a minimum of 1 and a bound of 0 the range becomes 1 to 1.
    if (max && *max < lowest)
        max = lowest;
    if (value < lowest || (max && value > *max))
        return max ? strings->profileWizardNumberRange(lowest, *max) : strings->profileWizardNumberAtLeast(lowest);
    return std::nullopt;
}

// Two number fields of which the first must not exceed the second: a day's fewest sessions can
// be neither above its most nor above the week's most, the fewest availability periods not above
// the most, the fewest hours at school not above the most.
struct LimitPair {
    const char* lower;
    const char* upper;
};

// A key may stand in several rows, as the day's fewest sessions do, so _numberProblem() goes
// through the whole table and reports the first row that is broken.
constexpr LimitPair kLimitPairs[] = {
    {"MinSessionsDayItem", "MaxSessionsDayItem"},
    {"MinSessionsDayItem", "maxSessions"},
    {"MinGapsItem", "MaxGapsItem"},
    {"StayMinItem", "StayMaxItem"},
};

// These two are limits in different units, hours a week and a time per day. They can't be a row of
// the table above and have checks of their own, one for each direction.
const QString kStayMin = QStringLiteral("StayMinItem");
const QString kDailyStay = QStringLiteral("MaxDailyStayItem");

// The type has to match as well as the key; without an argument an integer field is sought. The
// pointer leads into the step's own inputs and is good until that list changes.
const WizardInput* findInput(
    const WizardStep& content, const QString& key, WizardInputType type = WizardInputType::integer)
{
    const auto found = std::ranges::find_if(content.inputs,
        [&key, type](const WizardInput& input) { return input.type == type && inputKey(input) == key; });
    return found != content.inputs.end() ? &*found : nullptr;
}

// A time of day written H:MM or HH:MM, in minutes.
std::optional<int> minutesOf(const std::optional<QString>& text)
{
    // "7:30" splits into 7 and 30 and gives 450. A missing text, a text without exactly one colon
    // and parts that are not numbers give none.
    const QStringList parts = text.value_or(QString()).trimmed().split(QLatin1Char(':'));
    bool hoursRead = false;
    bool minutesRead = false;
    const int hours = parts.size() == 2 ? parts[0].toInt(&hoursRead) : 0;
    const int minutes = parts.size() == 2 ? parts[1].toInt(&minutesRead) : 0;
    if (!hoursRead || !minutesRead)
        return std::nullopt;
    return hours * 60 + minutes;
}

// Zero stands for "no week"; the callers then skip their check.
int daysOf(const TimeCollection* week)
{
    return week ? week->getDays() : 0;
}

// The number a field holds for the profile: none when it holds no whole number.
std::optional<int> numberIn(const WizardInput& input)
{
    bool isNumber = false;
    const int value = input.val.value_or(QString()).trimmed().toInt(&isNumber);
    return isNumber ? std::optional<int>(value) : std::nullopt;
}

// An existing profile's item shown in its target input; true when the item holds a value (0
// included) that puts its section in force.
bool readTargetInput(const Profile& profile, WizardInput& input)
{
    // If the profile has several items of the class, the first one is shown. Without one, the
    // input keeps the definition's val and does not switch its section on.
    const std::vector<ProfileItem*> items = itemsOfClass(profile, *input.target);
    if (items.empty())
        return false;
    const ProfileValue value = items.front()->getValue();
    if (const std::optional<QString> text = valueText(value))
        input.val = *text;
    return isSetValue(value);
}

// A profile key shown in its field input; true when the key holds a number above 0 (0 is no
// value for a field), or a text other than "" and "-1".
bool readFieldInput(const Json& profileJson, WizardInput& input)
{
    // A key that is missing or null leaves the input as the definition set it.
    const std::string key = input.field->toStdString();
    if (!profileJson.contains(key) || profileJson.at(key).is_null())
        return false;
    const Json& value = profileJson.at(key);
    // A string is taken as it is, because dump() would put quotation marks around it.
    const QString text =
        value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
    // Other kinds of value, such as a decimal or a flag, are not shown in the field, yet their
    // text still counts for the result below.
    if (value.is_number_integer() || value.is_string())
        input.val = text;
    bool isNumber = false;
    const int number = text.trimmed().toInt(&isNumber);
    return isNumber ? number > 0 : !text.isEmpty() && text != QStringLiteral("-1");
}

}  // namespace

// The listener of the definition: the steps, and a redraw after each once loading is over.
class ProfileWizardPanel::Steps : public WizardStepList {
public:
    explicit Steps(ProfileWizardPanel& panel)
        : m_panel(panel)
    {
    }

protected:
    void stepsChanged() override
    {
        // While the steps are being loaded, redraws are held back; _loadWizardData() does a single
        // one when the inputs are filled.
        if (!m_panel.m_loading)
            m_panel.rebuild();
    }

private:
    // The panel owns this object through m_steps, so the reference holds for the listener's
    // working life.
    ProfileWizardPanel& m_panel;
};

ProfileWizardPanel::ProfileWizardPanel(
    DataEnvironment& dataEnvironment, QString kind, Profile* profile, QWidget* parent, QString definitionPath)
    : QWidget(parent)
    , m_dataEnvironment(dataEnvironment)
    , m_kind(std::move(kind))
    , m_initialProfile(profile)
    , m_steps(std::make_unique<Steps>(*this))
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    auto* title = new QLabel(_dialogTitle(), this);
    title->setObjectName(QStringLiteral("wizardTitle"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(20);
    title->setFont(titleFont);
    title->setContentsMargins(16, 12, 16, 4);
    m_layout->addWidget(title);
    m_nameField = new QLineEdit(this);
    m_nameField->setPlaceholderText(appStrings()->profileWizardProfileName());
    m_nameField->setAccessibleName(appStrings()->profileWizardProfileName());
    // Hidden and a child of the panel until _buildForm() moves it into a form.
    m_nameField->hide();
    // textChanged also fires for setText(). The flag keeps a name written by the panel itself from
    // being taken for an edit by the user.
    connect(m_nameField, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_settingName)
            _onNameChanged(text);
    });
    // Gives the panel a body before loading starts, so something is shown while the definition is
    // read.
    rebuild();
    // A QCoro task starts running at the call and goes on after its returned object is dropped, so
    // nothing has to be kept here.
    _loadWizardData(std::move(definitionPath));
}

// Defined here because Steps is complete just in this file; the unique_ptr that holds it can't be
// destroyed where the type is merely declared.
ProfileWizardPanel::~ProfileWizardPanel() = default;

const std::vector<WizardStep>& ProfileWizardPanel::steps() const
{
    return m_steps->steps();
}

// A section without an entry counts as off. The lookup uses find() so that asking does not create
// an entry.
bool ProfileWizardPanel::isSectionOn(int sectionId) const
{
    const auto found = m_sectionSwitches.find(sectionId);
    return found != m_sectionSwitches.end() && found->second;
}

// ---- Loading ----

QCoro::Task<> ProfileWizardPanel::_loadWizardData(QString definitionPath)
{
    QPointer<ProfileWizardPanel> self(this);
    ProfileWizardParser parser(*m_steps, m_kind, std::move(definitionPath));
    QCoro::Task<> parsing = parser.go();
    co_await std::move(parsing);
    // The user can leave the wizard while the parser is suspended, which destroys the panel. The
    // QPointer is then null and no member may be touched any more.
    if (!self)
        co_return;
    if (m_initialProfile) {
        m_profile = m_initialProfile;
        _applyInitialProfile();
    } else {
        _createNewProfile();
    }
    // Cleared once the values are in place, so the rebuild right after it draws the form with them
    // rather than with the definition's defaults.
    m_loading = false;
    rebuild();
}

// Makes the profile without adding it to the school. The name is made unique among profiles of the
// same kind; a kind that is neither of the two known ones gets a teacher profile with the generic
// title, unchecked.
void ProfileWizardPanel::_createNewProfile()
{
    const auto strings = appStrings();
    School& school = m_dataEnvironment.school();
    if (m_kind == kProfessorKind) {
        m_ownedProfile = std::make_unique<ProfessorProfile>(
            _uniqueName(strings->profileWizardTitleNewProfessor(), namesOf(school.professorProfiles())));
    } else if (m_kind == kLectureKind) {
        m_ownedProfile = std::make_unique<LectureProfile>(
            _uniqueName(strings->profileWizardTitleNewLecture(), namesOf(school.lectureProfiles())));
    } else {
        m_ownedProfile = std::make_unique<ProfessorProfile>(strings->profileWizardTitleNewGeneric());
    }
    // m_profile is the pointer used for editing, whoever owns the object; m_ownedProfile records
    // that the owner is still the panel.
    m_profile = m_ownedProfile.get();
    m_profile->setSchool(&school);
    // Showing the name does not save. Opening the wizard for a new profile and going back without
    // an edit therefore leaves the school as it was.
    _showProfileName();
}

// Called at the start of each save. The first one gives the profile to the school, and later ones
// return at once because the owning pointer is empty. A profile of an unknown kind stays with the
// panel, which goes on editing it there.
void ProfileWizardPanel::_addNewProfileToSchool()
{
    if (!m_ownedProfile)
        return;
    School& school = m_dataEnvironment.school();
    // The panel made the profile of its kind, so the cast names its own type.
    if (m_kind == kProfessorKind) {
        // release() hands the object over for good, so from here on the pointer returned by the
        // school is the one to use. It may be null, which _autoSave() checks before writing.
        m_profile = school.addProfessorProfile(
            std::unique_ptr<ProfessorProfile>(static_cast<ProfessorProfile*>(m_ownedProfile.release())));
    } else if (m_kind == kLectureKind) {
        m_profile = school.addLectureProfile(
            std::unique_ptr<LectureProfile>(static_cast<LectureProfile*>(m_ownedProfile.release())));
    }
}

// Gives the base itself if it is free, otherwise the first free number from 2 on. With "New
// profile" and "new profile 2 " taken, the result is "New profile 3", as names are compared
// trimmed and without case.
QString ProfileWizardPanel::_uniqueName(const QString& base, const QStringList& existing)
{
    QSet<QString> taken;
    for (const QString& name : existing)
        taken.insert(name.trimmed().toLower());
    if (!taken.contains(base.trimmed().toLower()))
        return base;
    for (int n = 2;; ++n) {
        const QString candidate = base + QLatin1Char(' ') + QString::number(n);
        if (!taken.contains(candidate.trimmed().toLower()))
            return candidate;
    }
}

// Reads the profile into the inputs of the parsed steps and turns on the sections in which
// something is set. It needs the complete step list, so it runs after the parser.
void ProfileWizardPanel::_applyInitialProfile()
{
    _showProfileName();
    const Json json = m_profile->toJson();
    for (WizardStep& step : m_steps->steps()) {
        bool active = false;
        for (WizardInput& input : step.inputs) {
            // The read stands before "|| active" for a reason: the other way round, the first set
            // value would cut off the evaluation and the remaining inputs of the step would not be
            // filled.
            if (input.target)
                active = readTargetInput(*m_profile, input) || active;
            else if (input.field)
                active = readFieldInput(json, input) || active;
        }
        if (active)
            _switchOnSectionOf(step);
    }
}

void ProfileWizardPanel::_showProfileName()
{
    m_settingName = true;
    m_nameField->setText(m_profile->name());
    m_settingName = false;
}

// Sections point to their content, not the reverse, so the section is found by searching for the
// top step whose next is this content's id. If a top step 20 has 30 as its next, a value in step
// 30 turns on switch 20. Content that no section points to changes nothing.
void ProfileWizardPanel::_switchOnSectionOf(const WizardStep& content)
{
    const std::vector<WizardStep>& all = steps();
    const auto section =
        std::ranges::find_if(all, [&content](const WizardStep& step) { return step.top && step.next == content.id; });
    if (section != all.end())
        m_sectionSwitches[section->id] = true;
}

// ---- Edits ----

void ProfileWizardPanel::_onNameChanged(const QString& text)
{
    // Until loading is done there is no profile to rename. An unchanged name would cause a
    // needless save.
    if (!m_profile || m_profile->name() == text)
        return;
    m_profile->setName(text.isEmpty() ? appStrings()->profileWizardUnnamedProfile() : text);
    _autoSave();
}

// Turning a section off resets the profile's values but leaves the inputs' val alone. Turned on
// again in the same wizard, the section shows its former numbers and the save writes them back.
void ProfileWizardPanel::setSectionOn(int sectionId, bool on)
{
    m_sectionSwitches[sectionId] = on;
    rebuild();
    _autoSave();
}

// Widgets and slots remember an input by step id and index and look it up here when needed, since
// a pointer would dangle if the step list changed. An unknown step or an index out of range gives
// null.
WizardInput* ProfileWizardPanel::inputAt(int stepId, int index)
{
    WizardStep* step = m_steps->findStep(stepId);
    if (!step || index < 0 || index >= static_cast<int>(step->inputs.size()))
        return nullptr;
    return &step->inputs[index];
}

// Saves without a rebuild, which would replace the line edit under the user's cursor.
void ProfileWizardPanel::setInputText(int stepId, int index, const QString& text)
{
    if (WizardInput* input = inputAt(stepId, index)) {
        input->val = text;
        _autoSave();
    }
}

// Takes the time from the dialog. A daily stay too short for the week's fewest hours is refused:
// the message appears under the field and both the input and the profile keep the former time.
void ProfileWizardPanel::_onTimePicked(int stepId, int index, const QTime& time)
{
    // The dialog may have been open for a while, so the input is looked up again and may be gone.
    WizardInput* input = inputAt(stepId, index);
    if (!input)
        return;
    const QString text = time.toString(QStringLiteral("HH:mm"));
    if (inputKey(*input) == kDailyStay) {
        if (const std::optional<QString> problem = _dailyStayProblem(*m_steps->findStep(stepId), text)) {
            if (auto* label = m_body->findChild<QLabel*>(inputKey(*input) + QStringLiteral("Problem"))) {
                label->setText(*problem);
                label->show();
            }
            return;
        }
    }
    input->val = text;
    // The read-only field shows the val it was built with, so the form has to be drawn again. That
    // also removes a message left by a refused time.
    rebuild();
    _autoSave();
}

void ProfileWizardPanel::applyKey(const QString& key, const QString& text)
{
    // A teacher profile reads "maxSessions" itself (its weekly maximum, -1 when unreadable).
    m_profile->setValue(key, text);
}

void ProfileWizardPanel::switchOn(const WizardStep& content)
{
    // An input without a val is passed over, and the profile keeps what it has for it.
    for (const WizardInput& input : content.inputs) {
        if (!input.val)
            continue;
        applyKey(inputKey(input), *input.val);
        // A section that was off has disabled items, and setting the value is followed by enabling
        // them.
        if (input.target) {
            for (ProfileItem* item : itemsOfClass(*m_profile, *input.target))
                item->setEnabled(true);
        }
    }
}

// Resets the section in the profile while its inputs stay untouched. Integers become -1, the mark
// for "unset".
void ProfileWizardPanel::switchOff(const WizardStep& content)
{
    for (const WizardInput& input : content.inputs) {
        if (input.target) {
            for (ProfileItem* item : itemsOfClass(*m_profile, *input.target)) {
                // An item of another type, such as the daily stay's time, keeps its value and is
                // just disabled.
                if (item->getType() == ProfileValueType::integer)
                    item->setValue(-1);
                item->setEnabled(false);
            }
        } else if (input.field && input.type == WizardInputType::integer) {
            applyKey(*input.field, QStringLiteral("-1"));
        }
    }
}

// Runs at each keystroke and returns the message to show under the field, or none when the number
// was accepted. Accepted numbers are saved at once.
std::optional<QString> ProfileWizardPanel::_onNumberEdited(int stepId, int index, const QString& text)
{
    WizardInput* input = inputAt(stepId, index);
    if (!input)
        return std::nullopt;
    // try_emplace() stores the val at the first keystroke of an edit and returns that stored one
    // at later keystrokes. The entry goes when the edit is finished or the form is rebuilt.
    const std::optional<QString> start = m_editStarts.try_emplace({stepId, index}, input->val).first->second;
    std::optional<QString> problem = _numberProblem(*m_steps->findStep(stepId), *input, text);
    // A refused text falls back to the value from before the edit, not to the last accepted digit.
    // With 3 in the field and 10 as the largest, typing "1" saves 1, and going on to "12" is
    // refused and puts 3 back into the profile.
    const std::optional<QString> applied = problem ? start : std::optional<QString>(text);
    // Further keystrokes that are refused as well find the value already restored and cause no
    // save or broadcast.
    if (input->val != applied) {
        input->val = applied;
        _autoSave();
    }
    return problem;
}

// Checks in three stages and returns the first problem: the field's own range, the limits it is
// paired with, and for the fewest hours at school the longest day.
std::optional<QString> ProfileWizardPanel::_numberProblem(
    const WizardStep& content, const WizardInput& input, const QString& text) const
{
    const QString key = inputKey(input);
    const std::optional<int> largest = largestValue(key, m_dataEnvironment.school().getTimeCollection());
    if (std::optional<QString> problem = numberProblem(text, input.min, largest))
        return problem;
    // The range check has already accepted the text as a whole number, so this conversion
    // succeeds.
    const int value = text.trimmed().toInt();
    for (const LimitPair& pair : kLimitPairs) {
        const bool isLower = key == QLatin1String(pair.lower);
        if (!isLower && key != QLatin1String(pair.upper))
            continue;
        // The partner is looked for in the same step, so a pair whose fields lie in different
        // sections is not compared.
        const WizardInput* partner = findInput(content, QLatin1String(isLower ? pair.upper : pair.lower));
        const std::optional<int> limit = partner ? numberIn(*partner) : std::nullopt;
        // An unset maximum (-1) and a minimum of 0 bound nothing.
        if (limit && isLower && *limit >= 0 && value > *limit)
            return appStrings()->profileWizardNotAbove(*limit, _localizedInputLabel(*partner));
        // With a fewest of 3, a most of 2 is refused. Typing 12 shows the message after the "1"
        // and clears it with the "2".
        if (limit && !isLower && *limit > 0 && value < *limit)
            return appStrings()->profileWizardNotBelow(*limit, _localizedInputLabel(*partner));
    }
    return key == kStayMin ? _stayMinProblem(content, value) : std::nullopt;
}

// Compares the week's fewest hours with what the longest day allows. A daily stay of 7:30 in a
// week of 5 days gives 450 * 5 / 60 = 37, rounded down from 37.5, so 37 hours pass and 38 are
// refused. Without a readable time or a week there is nothing to compare.
std::optional<QString> ProfileWizardPanel::_stayMinProblem(const WizardStep& content, int hours) const
{
    const WizardInput* daily = findInput(content, kDailyStay, WizardInputType::time);
    const int dayMinutes = daily ? minutesOf(daily->val).value_or(-1) : -1;
    const int days = daysOf(m_dataEnvironment.school().getTimeCollection());
    if (dayMinutes < 0 || days <= 0)
        return std::nullopt;
    const int weekHours = dayMinutes * days / 60;
    if (hours > weekHours)
        return appStrings()->profileWizardStayAboveDays(weekHours, *daily->val);
    return std::nullopt;
}

// The same rule seen from the daily stay's side, worked in minutes. With 38 hours as the fewest
// and 5 days, 7:30 gives 2250 minutes against 2280 and is refused.
std::optional<QString> ProfileWizardPanel::_dailyStayProblem(const WizardStep& content, const QString& text) const
{
    const WizardInput* stayMin = findInput(content, kStayMin);
    const int fewest = stayMin ? numberIn(*stayMin).value_or(0) : 0;
    const int dayMinutes = minutesOf(text).value_or(-1);
    const int days = daysOf(m_dataEnvironment.school().getTimeCollection());
    if (fewest <= 0 || dayMinutes < 0 || days <= 0 || dayMinutes * days >= fewest * 60)
        return std::nullopt;
    // The shortest day at school that the week's days can hold the fewest hours in.
    const int shortest = (fewest * 60 + days - 1) / days;
    // The minutes per day are rounded up so that the suggested time really suffices. 38 hours over
    // 5 days give (2280 + 4) / 5 = 456, shown as "7:36"; over 7 days they give 326, shown as
    // "5:26", where 325 * 7 = 2275 would fall short.
    const QString least = QStringLiteral("%1:%2").arg(shortest / 60).arg(shortest % 60, 2, 10, QLatin1Char('0'));
    return appStrings()->profileWizardDailyStayBelowWeek(least, _localizedInputLabel(*stayMin));
}

// Writes the whole form to the profile, not just the field that changed. Callers must have put the
// new value into the inputs or the switches beforehand.
void ProfileWizardPanel::_autoSave()
{
    if (steps().empty() || !m_profile)
        return;
    // Comes before the writing, so that the values go into the object m_profile names once the
    // school has taken the profile.
    _addNewProfileToSchool();
    if (!m_profile)
        return;
    for (const WizardStep& section : steps()) {
        if (!section.top)
            continue;
        // A section without content, or with a next that leads nowhere, has nothing to write.
        const WizardStep* content = m_steps->findStep(section.next);
        if (!content)
            continue;
        if (isSectionOn(section.id))
            switchOn(*content);
        else
            switchOff(*content);
    }
    // Sent once per save and after the last section, so a listener that reads the profile finds it
    // complete.
    m_dataEnvironment.broadcastChange(DataChange(ChangeType::updated, change_entity::profile));
}

// ---- Texts ----

QString ProfileWizardPanel::_dialogTitle() const
{
    const auto strings = appStrings();
    // Decided by the profile the wizard was opened with. A new profile keeps the title for new
    // ones even after its first save has put it into the school.
    const bool editing = m_initialProfile != nullptr;
    if (m_kind == kProfessorKind)
        return editing ? strings->profileWizardTitleEditProfessor() : strings->profileWizardTitleNewProfessor();
    if (m_kind == kLectureKind)
        return editing ? strings->profileWizardTitleEditLecture() : strings->profileWizardTitleNewLecture();
    return editing ? strings->profileWizardTitleEditGeneric() : strings->profileWizardTitleNewGeneric();
}

QString ProfileWizardPanel::_localizedSectionTitle(const WizardStep& section)
{
    const auto s = appStrings();
    // The ids come from the definition, so renumbering a section there means changing its case
    // here. A section with another id shows its own text, or a title made from the id if it has
    // none.
    switch (section.id) {
    case 0:
        return s->profileWizardLectureConsecutiveDays();
    case 1:
        return s->profileWizardLectureAfternoonClass();
    case 2:
        return s->profileWizardLectureMorningClass();
    case 3:
        return s->profileWizardLectureDaysBetween();
    case 4:
        return s->profileWizardLectureSessionDistance();
    case 20:
        return s->profileWizardProfessorFreeTime();
    case 21:
        return s->profileWizardProfessorAvailability();
    case 22:
        return s->profileWizardProfessorSessions();
    case 23:
        return s->profileWizardProfessorStayTime();
    default:
        return section.text.value_or(s->profileWizardSectionFallback(section.id));
    }
}

QString ProfileWizardPanel::_localizedInputLabel(const WizardInput& input)
{
    const auto s = appStrings();
    // Built on each call, so the labels come from the strings in force at that moment.
    const std::pair<const char*, QString> labels[] = {
        {"MaxConsecutiveDaysItem", s->profileWizardInputMaxConsecutiveDays()},
        {"MaxAfternoonsItem", s->profileWizardInputMaxAfternoons()},
        {"MaxMorningsItem", s->profileWizardInputMaxMornings()},
        {"MinDaysBetweenSessionsItem", s->profileWizardInputMinDaysBetween()},
        {"SessionDistanceItem", s->profileWizardInputSessionDistance()},
        {"FreeAfternoonsItem", s->profileWizardInputFreeAfternoons()},
        {"FreeDaysItem", s->profileWizardInputFreeDays()},
        {"FreeMorningsItem", s->profileWizardInputFreeMornings()},
        {"MaxGapsItem", s->profileWizardInputMaxGaps()},
        {"MinGapsItem", s->profileWizardInputMinGaps()},
        {"MaxSessionsDayItem", s->profileWizardInputMaxSessionsDay()},
        {"MinSessionsDayItem", s->profileWizardInputMinSessionsDay()},
        {"MaxContinuousSessionsItem", s->profileWizardInputMaxContinuousSessions()},
        {"StayMaxItem", s->profileWizardInputStayMax()},
        {"StayMinItem", s->profileWizardInputStayMin()},
        {"MaxDailyStayItem", s->profileWizardInputMaxDailyStay()},
    };
    // The first match wins in this order: a label for the target, the label for the weekly
    // sessions, the definition's own text, then the bare name of the target or field.
    for (const auto& [target, label] : labels) {
        if (input.target == QLatin1String(target))
            return label;
    }
    // maxSessions is a field of the profile and has no item, so it can't stand in the table of
    // targets.
    if (!input.target && input.field == QStringLiteral("maxSessions"))
        return s->profileWizardInputMaxSessionsWeek();
    if (input.text)
        return *input.text;
    // An empty name (target="" in the definition) would leave the field without a label.
    for (const std::optional<QString>& name : {input.target, input.field}) {
        if (name && !name->isEmpty())
            return *name;
    }
    return s->profileWizardUnknownField();
}

// ---- Layout ----

void ProfileWizardPanel::rebuild()
{
    // The new form shows each field's value as the profile holds it.
    m_editStarts.clear();
    if (m_body) {
        // The name field lives on across forms, so its text and focus survive a redraw.
        m_nameField->setParent(this);
        m_nameField->hide();
        // A switch of the old form may still be delivering its signal.
        m_body->hide();
        m_body->deleteLater();
    }
    // The form needs the parsed steps and a profile, so a progress bar takes its place until both
    // are there.
    if (m_loading) {
        auto* progress = new QProgressBar(this);
        // An empty range from 0 to 0 makes Qt show a busy indicator without a percentage.
        progress->setRange(0, 0);
        m_body = progress;
    } else {
        m_body = _buildForm();
    }
    m_layout->addWidget(m_body, 1);
}

// Builds the form from the current steps and switches, with the name field above the scrolling
// section cards. Without a section there is a centred message instead, and the name field stays
// hidden.
QWidget* ProfileWizardPanel::_buildForm()
{
    const std::vector<WizardStep>& all = steps();
    const bool hasSection = std::any_of(all.begin(), all.end(), [](const WizardStep& step) { return step.top; });
    if (!hasSection) {
        m_nameField->hide();
        auto* empty = new QLabel(appStrings()->profileWizardNoSections(), this);
        empty->setAlignment(Qt::AlignCenter);
        return empty;
    }
    auto* form = new QWidget(this);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    auto* nameRow = new QVBoxLayout;
    nameRow->setContentsMargins(16, 16, 16, 16);
    auto* nameLabel = new QLabel(appStrings()->profileWizardProfileName(), form);
    nameRow->addWidget(nameLabel);
    m_nameField->setParent(form);
    // Changing a widget's parent hides it, so the field has to be shown again.
    m_nameField->show();
    nameRow->addWidget(m_nameField);
    column->addLayout(nameRow);
    auto* scroll = new QScrollArea(form);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* cards = new QWidget(scroll);
    auto* list = new QVBoxLayout(cards);
    list->setContentsMargins(16, 0, 16, 8);
    list->setSpacing(16);
    // The step list mixes sections and their contents. Top steps get a card here; the others are
    // drawn within the card that points to them.
    for (const WizardStep& step : all) {
        if (step.top)
            list->addWidget(_buildSectionItem(step));
    }
    list->addStretch(1);
    scroll->setWidget(cards);
    column->addWidget(scroll, 1);
    return form;
}

QWidget* ProfileWizardPanel::_buildSectionItem(const WizardStep& section)
{
    const AppColors colors = AppColors::of(this);
    // Created without a parent; adding it to the list's layout makes the cards widget its owner.
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("sectionCard"));
    card->setStyleSheet(QStringLiteral("#sectionCard { background: %1; border: 1px solid %2; border-radius: 8px; }")
                            .arg(colors.surface.name(), colors.border.name()));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    auto* toggle = new QCheckBox(_localizedSectionTitle(section), card);
    toggle->setObjectName(QStringLiteral("section_%1").arg(section.id));
    QFont bold = toggle->font();
    bold.setBold(true);
    toggle->setFont(bold);
    // Set before the signal is connected. Otherwise the initial state would call setSectionOn(),
    // which rebuilds the form while it is still being built.
    toggle->setChecked(isSectionOn(section.id));
    toggle->setContentsMargins(16, 12, 16, 12);
    toggle->setStyleSheet(QStringLiteral("QCheckBox { padding: 12px 16px; }"));
    // Copied because the slot outlives this call, and the section is a reference into the step
    // list.
    const int id = section.id;
    connect(toggle, &QCheckBox::toggled, this, [this, id](bool on) { setSectionOn(id, on); });
    column->addWidget(toggle);
    // The fields of a section that is off are not created at all, so inputWidget() does not find
    // them.
    if (isSectionOn(section.id)) {
        if (QWidget* content = _buildSectionContent(section, card))
            column->addWidget(content);
    }
    return card;
}

// Gives null when there is nothing to show below the switch: the section names no content, or its
// content has no inputs. A next that matches no step is reported in the card.
QWidget* ProfileWizardPanel::_buildSectionContent(const WizardStep& section, QWidget* parent)
{
    if (section.next == -1)
        return nullptr;
    const WizardStep* content = m_steps->findStep(section.next);
    if (!content) {
        auto* error = new QLabel(appStrings()->profileWizardContentNotFound(), parent);
        error->setContentsMargins(8, 8, 8, 8);
        return error;
    }
    if (content->inputs.empty())
        return nullptr;
    auto* fields = new QWidget(parent);
    auto* column = new QVBoxLayout(fields);
    column->setContentsMargins(16, 0, 16, 16);
    // Step id and index together are the address by which the field's slots find their input again
    // through inputAt().
    for (int index = 0; index < static_cast<int>(content->inputs.size()); ++index)
        column->addWidget(_buildInputWidget(content->id, index, content->inputs[index], fields));
    return fields;
}

// Builds a check box, a read-only time field with a clock button, a free text field or a checked
// number field, depending on the input's type.
QWidget* ProfileWizardPanel::_buildInputWidget(int stepId, int index, const WizardInput& input, QWidget* parent)
{
    const QString label = _localizedInputLabel(input);
    auto* field = new QWidget(parent);
    auto* column = new QVBoxLayout(field);
    column->setContentsMargins(0, 8, 0, 8);
    if (input.type == WizardInputType::boolean) {
        auto* toggle = new QCheckBox(label, field);
        toggle->setObjectName(inputKey(input));
        // Compared without regard to case; a missing val leaves the box unchecked.
        toggle->setChecked(input.val.value_or(QString()).toLower() == QStringLiteral("true"));
        connect(toggle, &QCheckBox::toggled, this, [this, stepId, index](bool on) {
            if (WizardInput* changed = inputAt(stepId, index)) {
                changed->val = on ? QStringLiteral("true") : QStringLiteral("false");
                _autoSave();
            }
        });
        column->addWidget(toggle);
        return field;
    }
    column->addWidget(new QLabel(label, field));
    auto* edit = new QLineEdit(input.val.value_or(QString()), field);
    // inputWidget() and the lookups of the problem label go by this name.
    edit->setObjectName(inputKey(input));
    edit->setAccessibleName(label);
    column->addWidget(edit);
    if (input.type == WizardInputType::time) {
        // A time can't be typed, it comes from the dialog behind the clock button, so the text
        // keeps a format that minutesOf() can read.
        edit->setReadOnly(true);
        auto* clock = new QToolButton(edit);
        clock->setIcon(Icons::icon(QStringLiteral("schedule"), 18, AppColors::of(this).textSecondary));
        clock->setAutoRaise(true);
        clock->setCursor(Qt::PointingHandCursor);
        // A layout inside the line edit places the button at its right end, over the field itself.
        auto* row = new QHBoxLayout(edit);
        row->setContentsMargins(0, 0, 4, 0);
        row->addStretch(1);
        row->addWidget(clock);
        connect(clock, &QToolButton::clicked, this, [this, stepId, index] { pickTime(stepId, index); });
        _addProblemLabel(input, column, field);
        return field;
    }
    if (input.type != WizardInputType::integer) {
        // textEdited fires for the user's typing but not for a text set by code, so filling a
        // field does not save it.
        connect(edit, &QLineEdit::textEdited, this,
            [this, stepId, index](const QString& text) { setInputText(stepId, index, text); });
        return field;
    }
    // A hint for on-screen keyboards that keeps no character out; _onNumberEdited() does the
    // checking.
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    edit->setPlaceholderText(appStrings()->profileWizardEnterNumberHint(input.min));
    QLabel* problem = _addProblemLabel(input, column, field);
    // The label can be captured as a plain pointer because it is a child of the same field widget
    // as the line edit, and both go together.
    connect(edit, &QLineEdit::textEdited, this, [this, stepId, index, problem](const QString& text) {
        const std::optional<QString> message = _onNumberEdited(stepId, index, text);
        problem->setText(message.value_or(QString()));
        problem->setVisible(message.has_value());
    });
    // Return or leaving the field ends the edit: the next one starts from what the profile holds.
    connect(edit, &QLineEdit::editingFinished, this, [this, stepId, index] { m_editStarts.erase({stepId, index}); });
    return field;
}

// Adds the hidden line for a message under a field. Its name, the input's key plus "Problem", is
// what _onTimePicked() and inputProblem() search for.
QLabel* ProfileWizardPanel::_addProblemLabel(const WizardInput& input, QVBoxLayout* column, QWidget* field)
{
    auto* problem = new QLabel(field);
    problem->setObjectName(inputKey(input) + QStringLiteral("Problem"));
    // A message may contain a label taken from the definition; as plain text, characters such as
    // "<" appear as written.
    problem->setTextFormat(Qt::PlainText);
    problem->setWordWrap(true);
    QPalette palette = problem->palette();
    palette.setColor(QPalette::WindowText, AppColors::of(this).danger);
    problem->setPalette(palette);
    problem->hide();
    column->addWidget(problem);
    return problem;
}

// Asks for a time in a dialog and passes it on after the answer. Cancelling yields no number and
// leaves the input alone.
QCoro::Task<> ProfileWizardPanel::pickTime(int stepId, int index)
{
    QPointer<ProfileWizardPanel> self(this);
    const auto strings = appStrings();
    auto* dialog = new AlertDialog(_localizedInputLabel(*inputAt(stepId, index)), this);
    QPointer<QTimeEdit> editor = new QTimeEdit(QTime::currentTime(), dialog);
    editor->setDisplayFormat(QStringLiteral("HH:mm"));
    dialog->addContent(editor);
    dialog->addAction(strings->cancel(), std::nullopt);
    dialog->addAction(strings->ok(), 1, true);
    QCoro::Task<std::optional<int>> asking = showAlert(dialog);
    const std::optional<int> answer = co_await std::move(asking);
    // While the dialog was open the panel, the dialog or both may have been destroyed, so the
    // panel and the editor are checked along with the answer.
    if (self && answer && editor)
        _onTimePicked(stepId, index, editor->time());
}

// Finds a field by its target or field name in the current form. Null also when its section is off
// or the form is not there yet; don't keep the pointer, as rebuild() replaces the widgets.
QWidget* ProfileWizardPanel::inputWidget(const QString& targetOrField) const
{
    return m_body ? m_body->findChild<QWidget*>(targetOrField) : nullptr;
}

QString ProfileWizardPanel::inputProblem(const QString& targetOrField) const
{
    const auto* problem = m_body ? m_body->findChild<QLabel*>(targetOrField + QStringLiteral("Problem")) : nullptr;
    // isHidden() asks about the label itself. isVisible() would also be false while the panel or a
    // parent is not on the screen, and an existing message would be lost.
    return problem && !problem->isHidden() ? problem->text() : QString();
}

}  // namespace kt
