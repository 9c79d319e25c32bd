/*
 * Implements the small naming dialogs on top of ObjectDialog: each constructor adds its fields
 * with the shared name check, and save() runs only after that check has passed. The add dialogs
 * build a new object in save() and hold it until the caller takes it out. The rename dialog
 * creates nothing and writes the new name to the existing meeting.
 */
#include "kt01/ui/dialogs/meeting_dialogs.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "generated/messages.h"
#include "kt01/environment/data_environment.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/school.h"
#include "kt01/objects/stand_by.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/panels/panel_style.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/theme/material_icons.h"

namespace kt {

namespace {

// Compared with the trimmed length. The stand-by message receives this number as an argument but
// the meeting message does not, so a new value means looking at that text as well.
constexpr int kMinimumNameLength = 2;

// The info card under the stand-by's fields.
QWidget* makeInfoCard(const QString& text, QWidget* parent)
{
    const AppColors colors = AppColors::of(parent);
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("standByInfo"));
    // The selector names the card's object name, so the background and the rounded corners apply
    // to the card and not to the labels inside it.
    card->setStyleSheet(
        QStringLiteral("#standByInfo { background: %1; border-radius: 8px; }").arg(colors.accentSoft.name()));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    row->addWidget(makeIconLabel(icons::infoOutline, 20, colors.accent, card), 0, Qt::AlignTop);
    auto* label = new QLabel(text, card);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont small = label->font();
    small.setPixelSize(12);
    label->setFont(small);
    row->addWidget(label, 1);
    return card;
}

}  // namespace

// The texts are captured by copy because the validator outlives the constructor that passes them.
// Emptiness is tested before length, so "   " gives `required`, " A " trims to one character and
// gives `tooShort`, and "Al" passes.
ObjectDialog::Validator shortNameValidator(const QString& required, const QString& tooShort)
{
    return [required, tooShort](const QString& value) -> std::optional<QString> {
        const QString name = value.trimmed();
        if (name.isEmpty())
            return required;
        if (name.size() < kMinimumNameLength)
            return tooShort;
        return std::nullopt;
    };
}

AddMeetingDialog::AddMeetingDialog(QWidget* parent)
    : ObjectDialog(appStrings()->meetingDialogAddMeeting(), appStrings()->add(), 500, parent)
{
    const auto strings = appStrings();
    m_name = addTextField(strings->standByDialogNameLabel(), strings->meetingDialogNameHint(),
        shortNameValidator(strings->meetingDialogNameIsRequired(), strings->meetingDialogNameMinLength()), true);
    addSecondaryLine(strings->meetingDialogRequiredField());
    QLabel* hint = addSecondaryLine(strings->meetingDialogParticipantsHint());
    QFont italic = hint->font();
    italic.setItalic(true);
    hint->setFont(italic);
    m_name->setFocus();
}

// Defined here, where Meeting is a complete type: the header only declares it, and the unique_ptr
// member needs the full type to delete it.
AddMeetingDialog::~AddMeetingDialog() = default;

// Moves ownership out, so a second call gives null, as does a call before save() has run.
std::unique_ptr<Meeting> AddMeetingDialog::takeMeeting()
{
    return std::move(m_meeting);
}

QCoro::Task<bool> AddMeetingDialog::save()
{
    auto meeting = std::make_unique<Meeting>(trimmedText(m_name));
    // A new meeting starts without additional text or room requirements, whatever its constructor
    // sets.
    meeting->setAdditional(QString());
    meeting->roomRequirements.clear();
    m_meeting = std::move(meeting);
    co_return true;
}

QString AddMeetingDialog::failureTitle() const
{
    return appStrings()->meetingDialogErrorCreating();
}

EditMeetingDialog::EditMeetingDialog(DataEnvironment& dataEnvironment, Meeting& meeting, QWidget* parent)
    : ObjectDialog(appStrings()->meetingDialogRenameMeeting(), appStrings()->meetingDialogRename(), 500, parent)
    , m_dataEnvironment(dataEnvironment)
    , m_meeting(meeting)
{
    const auto strings = appStrings();
    m_name = addTextField(strings->standByDialogNameLabel(), strings->meetingDialogNameHint(),
        shortNameValidator(strings->meetingDialogNameIsRequired(), strings->meetingDialogNameMinLength()), true);
    m_name->setText(meeting.name());
    m_name->setFocus();
}

QCoro::Task<bool> EditMeetingDialog::save()
{
    const QString name = trimmedText(m_name);
    // The school looks the meeting up by id and applies the change. When it reports false, the
    // name is set directly on the meeting the dialog was opened with. The callback holds `name` by
    // reference, so it must not be kept beyond this coroutine.
    if (!m_dataEnvironment.school().updateMeeting(m_meeting.id, [&name](Meeting& meeting) { meeting.setName(name); }))
        m_meeting.setName(name);
    co_return true;
}

AddStandByDialog::AddStandByDialog(QWidget* parent)
    : ObjectDialog(appStrings()->standByDialogAddTitle(), appStrings()->add(), 400, parent)
{
    const auto strings = appStrings();
    m_name = addTextField(strings->standByDialogNameLabel(), strings->standByDialogNameHint(),
        shortNameValidator(
            strings->standByDialogNameRequired(), strings->standByDialogNameMinLength(kMinimumNameLength)),
        true);
    m_type = addTextField(strings->standByDialogTypeLabel(), strings->standByDialogTypeHint());
    addSecondaryLine(strings->standByDialogTypeHelper());
    addRow(makeInfoCard(strings->standByDialogInfo(), this));
    m_name->setFocus();
}

AddStandByDialog::~AddStandByDialog() = default;

// Empties the member: the result is null before a confirmed save and on every call after the
// first, until another save.
std::unique_ptr<StandBy> AddStandByDialog::takeStandBy()
{
    return std::move(m_standBy);
}

QCoro::Task<bool> AddStandByDialog::save()
{
    auto standBy = std::make_unique<StandBy>(trimmedText(m_name));
    // The type is optional and has no validator; a blank one leaves the additional text as the
    // constructor made it.
    if (const QString type = trimmedText(m_type); !type.isEmpty())
        standBy->setAdditional(type);
    m_standBy = std::move(standBy);
    co_return true;
}

}  // namespace kt
