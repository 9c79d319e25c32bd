/*
 * Shows a school's constraint profiles of one kind, either as a list of cards or as the wizard for
 * a single profile. Two fields, the wizard flag and the edited profile, decide which view redraw()
 * builds; the actions set them first and then redraw, so a view is replaced rather than patched.
 * The list is read from the school at that moment, which is how a copy or a deletion becomes
 * visible. Duplicating and deleting go through the school, which owns the profiles; an exception
 * there is printed to the console and the list is redrawn all the same.
 */
#include "kt01/ui/profiles/profile_management_panel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/environment/data_environment.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/profiles/lecture_profile.h"
#include "kt01/objects/profiles/professor_profile.h"
#include "kt01/objects/school.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/time/kt_time.h"
#include "kt01/ui/panels/panel_factory.h"
#include "kt01/ui/profiles/profile_wizard_panel.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/theme/icons.h"
#include "kt01/utils/console.h"

namespace kt {

namespace {

// The kind is compared with this text exactly, case included; a kind that differs from it is
// handled as the professor kind.
const QString kLectureKind = QStringLiteral("LectureProfile");
constexpr int kMaxListWidth = 800;

// The integer of the profile's item of that class; none when it has none or it holds no integer.
std::optional<int> itemInteger(const Profile& profile, const QString& className)
{
    // The first item of the class decides. If it holds a time or a flag instead of an integer, the
    // search ends with none rather than going on to a later item of that class.
    for (const ProfileItem* item : profile.items()) {
        if (item->className() == className) {
            const ProfileValue value = item->getValue();
            if (const int* number = std::get_if<int>(&value))
                return *number;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Lets the content grow with the holder up to 800 pixels and keeps it in the middle beyond that:
// in a holder 1200 pixels wide, 200 stay free on either side. The holder's layout takes over the
// content as its child.
QWidget* centred(QWidget* content, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    content->setMaximumWidth(kMaxListWidth);
    row->addWidget(content, 1);
    return holder;
}

}  // namespace

ProfileManagementPanel::ProfileManagementPanel(DataEnvironment& dataEnvironment, QString kind, QWidget* parent)
    : BasePanel(dataEnvironment, false, parent)
    , m_kind(std::move(kind))
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // The layout must exist by now, since redraw() puts the view into it. The wizard flag starts
    // out false, so the panel opens with the list.
    redraw();
}

void ProfileManagementPanel::registerWithFactory(PanelFactory& factory)
{
    // The builder passes no parent, so the new panel has no owner until the caller places it. The
    // kind comes from the build context and is not checked here.
    factory.registerBuilder(
        QStringLiteral("ProfileManagementPanel"), [](const PanelBuildContext& context) -> BasePanel* {
            return new ProfileManagementPanel(context.dataEnvironment, context.profileKind);
        });
}

// The pointer is a QPointer: null before the first wizard and again once the last one is
// destroyed. Because redraw() defers that destruction, it can still point to the hidden wizard
// just after the way back to the list; isShowingWizard() tells which view is current.
ProfileWizardPanel* ProfileManagementPanel::wizard() const
{
    return m_wizard;
}

bool ProfileManagementPanel::isLectureKind() const
{
    return m_kind == kLectureKind;
}

// Collects the pointers anew on each call, and the school keeps ownership. Don't store the result
// across a removal, as a pointer to a removed profile would dangle.
std::vector<Profile*> ProfileManagementPanel::profiles() const
{
    const School& school = dataEnvironment().school();
    std::vector<Profile*> result;
    if (isLectureKind()) {
        for (LectureProfile* profile : school.lectureProfiles())
            result.push_back(profile);
    } else {
        for (ProfessorProfile* profile : school.professorProfiles())
            result.push_back(profile);
    }
    return result;
}

// Names of this panel's kind alone, so a copy's name is made unique among lecture profiles or
// among teacher profiles, not across both.
QStringList ProfileManagementPanel::profileNames() const
{
    QStringList names;
    for (const Profile* profile : profiles())
        names << profile->name();
    return names;
}

// ---- Views ----

void ProfileManagementPanel::_newProfile()
{
    m_showingWizard = true;
    // Null tells the wizard to create a profile instead of editing one, so a pointer from an
    // earlier edit must not remain here.
    m_editedProfile = nullptr;
    redraw();
}

void ProfileManagementPanel::_editProfile(Profile* profile)
{
    m_showingWizard = true;
    // The wizard gets this pointer and edits the object in place, so the profile has to stay in
    // the school for as long as the wizard is shown.
    m_editedProfile = profile;
    redraw();
}

// Nothing has to be saved on the way back, because the wizard writes accepted edits to the profile
// as they are made. Dropping the pointer keeps it from outliving a later deletion of that profile.
void ProfileManagementPanel::_backToList()
{
    m_showingWizard = false;
    m_editedProfile = nullptr;
    redraw();
}

void ProfileManagementPanel::redraw()
{
    if (m_view) {
        // The button that asked for the redraw belongs to the old view.
        m_view->hide();
        // Destroyed once control is back in the event loop; a plain delete would remove the button
        // in the middle of its own clicked signal. Until then the old view is still in the layout,
        // but a hidden widget takes no room there.
        m_view->deleteLater();
    }
    m_view = m_showingWizard ? _buildWizard() : _buildList();
    m_layout->addWidget(m_view);
}

// Puts a header with the New button above a scroll area holding one card per profile. Without
// profiles the area stays empty and the button is still there.
QWidget* ProfileManagementPanel::_buildList()
{
    const auto strings = appStrings();
    auto* view = new QWidget(this);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(8, 8, 8, 8);
    header->addStretch(1);
    auto* add = new QPushButton(Icons::icon(QStringLiteral("add"), 18, AppColors::of(this).accent),
        strings->profileMgmtPanelNewProfile(_getProfileTypeName()), view);
    connect(add, &QPushButton::clicked, this, [this] { _newProfile(); });
    header->addWidget(add);
    column->addLayout(header);
    auto* scroll = new QScrollArea(view);
    // The holder must follow the viewport's width, otherwise centred() would have no spare width
    // to share out.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* cards = new QWidget(scroll);
    auto* list = new QVBoxLayout(cards);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    for (Profile* profile : profiles())
        list->addWidget(buildCard(*profile, cards));
    // Takes the spare height, so a few cards stay together at the top instead of spreading over
    // the area.
    list->addStretch(1);
    scroll->setWidget(centred(cards, scroll));
    column->addWidget(scroll, 1);
    return view;
}

// Returns the outer margin widget, not the frame: the frame's border runs along its own edge, so
// the gap between neighbouring cards has to lie outside it.
QWidget* ProfileManagementPanel::buildCard(Profile& profile, QWidget* parent)
{
    const auto strings = appStrings();
    const AppColors colors = AppColors::of(this);
    auto* margin = new QWidget(parent);
    auto* outer = new QVBoxLayout(margin);
    outer->setContentsMargins(8, 4, 8, 4);
    auto* card = new QFrame(margin);
    // The style sheet below selects by this name. A rule for QFrame would hit the labels inside as
    // well, since QLabel derives from QFrame.
    card->setObjectName(QStringLiteral("profileCard"));
    card->setStyleSheet(QStringLiteral("#profileCard { background: %1; border: 1px solid %2; border-radius: 8px; }")
                            .arg(colors.surface.name(), colors.border.name()));
    outer->addWidget(card);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 8, 8, 8);
    row->setSpacing(16);
    auto* icon = new IconLabel(
        isLectureKind() ? QStringLiteral("menu_book") : QStringLiteral("person"), 24, colors.accent, card);
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    auto* name = new QLabel(profile.name(), card);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    auto* summary = new QLabel(_getSummary(profile), card);
    summary->setObjectName(QStringLiteral("summary"));
    summary->setWordWrap(true);
    summary->setStyleSheet(QStringLiteral("color: %1;").arg(colors.textSecondary.name()));
    texts->addWidget(name);
    texts->addWidget(summary);
    // The stretch gives the texts the spare width and so pushes the buttons added below to the
    // right edge.
    row->addLayout(texts, 1);
    const qint64 id = profile.id;
    // Adds one tool button to the row. The lambda captures locals by reference and may therefore
    // be used only until buildCard() returns; the slot passed as act is copied into the connection
    // and lives as long as that does.
    auto action = [&](const char* iconName, const QString& tip, auto act) {
        auto* button = new QToolButton(card);
        button->setIcon(Icons::icon(QString::fromLatin1(iconName), 20, colors.textSecondary));
        button->setToolTip(tip);
        button->setAccessibleName(tip);
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this, act);
        row->addWidget(button);
    };
    // The slots run long after this call, so they hold the profile's address by value. Delete
    // takes the id instead, which is what the school removes by.
    Profile* target = &profile;
    action("edit", strings->edit(), [this, target] { _editProfile(target); });
    action("content_copy", strings->canvasToolbarLabelDuplicate(), [this, target] { _duplicateProfile(*target); });
    action("delete", strings->delete_(), [this, id] { _deleteProfile(id); });
    return margin;
}

QWidget* ProfileManagementPanel::_buildWizard()
{
    const auto strings = appStrings();
    auto* view = new QWidget(this);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(8, 8, 8, 0);
    auto* back = new QToolButton(view);
    back->setIcon(Icons::icon(QStringLiteral("arrow_back"), 20, AppColors::of(this).textPrimary));
    back->setAutoRaise(true);
    back->setAccessibleName(strings->profileMgmtPanelBackToList());
    connect(back, &QToolButton::clicked, this, [this] { _backToList(); });
    header->addWidget(back);
    // For a new profile the header shows the text of the way back; the wizard below carries its
    // own title for that case.
    auto* title = new QLabel(m_editedProfile ? strings->objectGeneratorListEditEntity(_getProfileTypeName())
                                             : strings->profileMgmtPanelBackToList(),
        view);
    header->addWidget(title, 1);
    column->addLayout(header);
    // The wizard sits inside the view and is destroyed with it at the next redraw(). A null edited
    // profile makes it start a new one.
    m_wizard = new ProfileWizardPanel(dataEnvironment(), m_kind, m_editedProfile, view);
    column->addWidget(centred(m_wizard, view), 1);
    return view;
}

// ---- Texts ----

QString ProfileManagementPanel::_getProfileTypeName() const
{
    return isLectureKind() ? appStrings()->profileMgmtPanelLectureProfile()
                           : appStrings()->profileMgmtPanelProfessorProfile();
}

// The object's own class picks the summary, not the panel's kind. A profile of neither class gets
// an empty line.
QString ProfileManagementPanel::_getSummary(const Profile& profile) const
{
    if (const auto* lecture = dynamic_cast<const LectureProfile*>(&profile))
        return _getLectureSummary(*lecture);
    if (const auto* professor = dynamic_cast<const ProfessorProfile*>(&profile))
        return _getProfessorSummary(*professor);
    return {};
}

// Joins the limits in force in a fixed order. With 2 free afternoons, 0 free days and -1 for the
// most gaps, just the afternoons are named; with no part at all the line says that no constraint
// is active.
QString ProfileManagementPanel::_getProfessorSummary(const ProfessorProfile& profile)
{
    const auto s = appStrings();
    QStringList parts;
    // The text arrives already formatted, so the messages are also built for 0 and -1 and then
    // dropped.
    auto add = [&](int value, const QString& text) {
        if (value > 0)
            parts << text;
    };
    add(profile.freeAfternoons(), s->profileMgmtPanelFreeAfternoons(profile.freeAfternoons()));
    add(profile.freeDays(), s->profileMgmtPanelFreeDays(profile.freeDays()));
    add(profile.freeMornings(), s->profileMgmtPanelFreeMornings(profile.freeMornings()));
    add(profile.maxGaps(), s->profileMgmtPanelMaxGaps(profile.maxGaps()));
    add(profile.minGaps(), s->profileMgmtPanelMinGaps(profile.minGaps()));
    add(profile.maxDailySessions(), s->profileMgmtPanelMaxDailySessions(profile.maxDailySessions()));
    add(profile.maxSessions, s->profileMgmtPanelMaxWeeklySessions(profile.maxSessions));
    add(profile.minDailySessions(), s->profileMgmtPanelMinDailySessions(profile.minDailySessions()));
    add(profile.maxContinuousSessions(), s->profileMgmtPanelMaxContinuous(profile.maxContinuousSessions()));
    add(profile.maxPermanenceHours(), s->profileMgmtPanelMaxStay(profile.maxPermanenceHours()));
    add(profile.minPermanenceHours(), s->profileMgmtPanelMinStay(profile.minPermanenceHours()));
    // Minutes, whatever the name says: 450 stands for 7 hours 30, and 23 * 60 + 59 = 1439 for
    // 23:59. Zero and negative values add no part either.
    const int dailyStay = profile.maxDailyPermanenceHours();
    // 23:59 is the item's "no limit".
    if (dailyStay > 0 && dailyStay < 1439)
        parts << s->profileMgmtPanelMaxDailyStay(KTTime::fromMinutes(dailyStay).toString());
    return parts.isEmpty() ? s->profileMgmtPanelNoActiveConstraints() : parts.join(QStringLiteral(" • "));
}

QString ProfileManagementPanel::_getLectureSummary(const LectureProfile& profile)
{
    const auto s = appStrings();
    QStringList parts;
    // Looks the limit up by its item's class name. Here the text is a function, called just for a
    // value above 0, so a missing item, an item without an integer, 0 and -1 add nothing.
    auto add = [&](const char* className, auto text) {
        const std::optional<int> value = itemInteger(profile, QString::fromLatin1(className));
        if (value && *value > 0)
            parts << text(*value);
    };
    add("MaxConsecutiveDaysItem", [&](int v) { return s->profileMgmtPanelMaxConsec(v); });
    add("MaxAfternoonsItem", [&](int v) { return s->profileMgmtPanelMaxAfternoons(v); });
    add("MaxMorningsItem", [&](int v) { return s->profileMgmtPanelMaxMornings(v); });
    add("MinDaysBetweenSessionsItem", [&](int v) { return s->profileMgmtPanelMinDaysBetween(v); });
    add("SessionDistanceItem", [&](int v) { return s->profileMgmtPanelMinDistance(v); });
    // The condition asks whether a time is there, not whether it is above zero, so 00:00 would be
    // shown too.
    if (const std::optional<KTTime>& afternoon = profile.getAfternoonStart())
        parts << s->profileMgmtPanelAfternoon(afternoon->toString());
    if (const std::optional<KTTime>& morningEnd = profile.getMorningEnd())
        parts << s->profileMgmtPanelMorningEnd(morningEnd->toString());
    return parts.isEmpty() ? s->profileMgmtPanelNoSpecificConstraints() : parts.join(QStringLiteral(" • "));
}

// ---- Duplicating and deleting ----

QString ProfileManagementPanel::_copyName(const QString& name, const QStringList& existing)
{
    // Both sides of the comparison are trimmed and in lower case. With "Base" and "BASE copy "
    // taken, a copy of "Base" finds "base copy" in the set and becomes "Base copy 2". The loop
    // ends because the list of names is finite.
    QSet<QString> taken;
    for (const QString& other : existing)
        taken.insert(other.trimmed().toLower());
    QString candidate = name + QStringLiteral(" copy");
    for (int counter = 2; taken.contains(candidate.trimmed().toLower()); ++counter)
        candidate = name + QStringLiteral(" copy ") + QString::number(counter);
    return candidate;
}

namespace {

// Reads the source without changing it and hands the new object over with the returned pointer.
// The name is expected to be free already; it is not compared with other names here.
std::unique_ptr<ProfessorProfile> professorCopy(const ProfessorProfile& source, const QString& name)
{
    auto copy = std::make_unique<ProfessorProfile>(name);
    copy->setFreeAfternoons(source.freeAfternoons());
    copy->setFreeDays(source.freeDays());
    copy->setFreeMornings(source.freeMornings());
    copy->setMaxGaps(source.maxGaps());
    copy->setMinGaps(source.minGaps());
    copy->setMaxPermanenceHours(source.maxPermanenceHours());
    copy->setMinPermanenceHours(source.minPermanenceHours());
    // A source without a daily stay leaves the copy's "no limit", never a limit of 00:00.
    if (source.maxDailyStayItem().timeValue())
        copy->setMaxDailyPermanenceHours(source.maxDailyPermanenceHours());
    copy->compactSessions = source.compactSessions;
    copy->balancedDays = source.balancedDays;
    // The free text travels with the limits: profiles inherit it and write it.
    copy->setAdditional(source.additional());
    return copy;
}

// The counterpart for lecture profiles. The options are plain members and assigned directly, while
// the free text goes through its setter.
std::unique_ptr<LectureProfile> lectureCopy(const LectureProfile& source, const QString& name)
{
    auto copy = std::make_unique<LectureProfile>(name);
    copy->distributeDays = source.distributeDays;
    copy->concentrateDays = source.concentrateDays;
    copy->preferredTimeOfDay = source.preferredTimeOfDay;
    copy->allowDoubleSessions = source.allowDoubleSessions;
    copy->allowTripleSessions = source.allowTripleSessions;
    copy->maxSessionDuration = source.maxSessionDuration;
    copy->minSessionDuration = source.minSessionDuration;
    copy->preferredSessionDuration = source.preferredSessionDuration;
    copy->allowRoomSplit = source.allowRoomSplit;
    copy->allowProfessorSplit = source.allowProfessorSplit;
    copy->priority = source.priority;
    copy->difficulty = source.difficulty;
    copy->setAdditional(source.additional());
    return copy;
}

}  // namespace

// Copies the profile under a free name and gives the copy to the school, with the object's class
// choosing the copy function and the school's add method. The panel stays on the list and does not
// open the copy.
void ProfileManagementPanel::_duplicateProfile(Profile& profile)
{
    try {
        School& school = dataEnvironment().school();
        const QString name = _copyName(profile.name(), profileNames());
        const Profile* added = nullptr;
        if (const auto* lecture = dynamic_cast<const LectureProfile*>(&profile))
            added = school.addLectureProfile(lectureCopy(*lecture, name));
        else if (const auto* professor = dynamic_cast<const ProfessorProfile*>(&profile))
            added = school.addProfessorProfile(professorCopy(*professor, name));
        // Null either because the school returned no profile or because the source is of neither
        // class. Throwing sends both cases through the same handler as an exception from the
        // school.
        if (!added)
            throw StateError(QStringLiteral("the school did not take the copy \"%1\"").arg(name));
    } catch (...) {
        // Caught whatever its type, because an exception must not leave a slot and run into Qt's
        // event loop.
        Console::print(QStringLiteral("Error duplicating profile: ") + errorText(std::current_exception()));
    }
    redraw();
}

// Removes by id. The kind decides which of the school's two removal methods gets it, so the id
// must come from a card of this panel.
void ProfileManagementPanel::_deleteProfile(qint64 id)
{
    try {
        School& school = dataEnvironment().school();
        if (isLectureKind())
            school.removeLectureProfile(id);
        else
            school.removeProfessorProfile(id);
    } catch (...) {
        Console::print(QStringLiteral("Error removing profile: ") + errorText(std::current_exception()));
    }
    // Runs after a failure as well, so the cards match what the school holds then. The pressed
    // Delete button belongs to the old view, which redraw() keeps alive until its signal is done.
    redraw();
}

}  // namespace kt
