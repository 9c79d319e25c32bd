/*
 * Asks for a sub-lecture's name and applies it on saving, either to the given sub-lecture or to a
 * new one that starts with values from the parent multi-lecture. An info box below the field tells
 * the user about the inherited values. A new sub-lecture waits in m_newSubLecture until
 * takeNewSubLecture moves it out.
 */
#include "kt01/ui/dialogs/sub_lecture_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "generated/messages.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/theme/icons.h"

namespace kt {

namespace {

QWidget* makeInheritedInfo(QWidget* parent)
{
    const AppColors colors = AppColors::of(parent);
    auto* box = new QFrame(parent);
    // The name ties the style rule to this frame. A rule without the selector would also reach the
    // labels inside and draw borders around them.
    box->setObjectName(QStringLiteral("inheritedInfo"));
    // HexArgb keeps the 30 percent opacity in the colour text; the default format of name() drops
    // the alpha part.
    box->setStyleSheet(QStringLiteral("#inheritedInfo { border: 1px solid %1; border-radius: 8px; }")
                           .arg(withOpacity(colors.accent, 0.3).name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    row->addWidget(new IconLabel(QStringLiteral("info_outline"), 20, colors.accent, box));
    auto* text = new QLabel(appStrings()->sublectureDialogInheritedInfo(), box);
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    // The stretch of 1 gives the text all the width the icon leaves, so that it wraps inside the
    // box.
    row->addWidget(text, 1);
    return box;
}

}  // namespace

SubLectureDialog::SubLectureDialog(CourseMultiLecture& parentLecture, CourseSubLecture* subLecture, QWidget* parent)
    : ObjectDialog(subLecture ? appStrings()->sublectureDialogEditTitle() : appStrings()->sublectureDialogAddTitle(),
        subLecture ? appStrings()->save() : appStrings()->add(), 400, parent)
    , m_parent(parentLecture)
    , m_subLecture(subLecture)
{
    const auto strings = appStrings();
    m_name = addTextField(strings->sublectureDialogNameLabel(), strings->sublectureDialogNameHint(),
        requiredText(strings->sublectureDialogNameRequired()), true);
    m_name->addAction(
        Icons::icon(QStringLiteral("label"), 20, AppColors::of(this).textSecondary), QLineEdit::LeadingPosition);
    if (subLecture)
        m_name->setText(subLecture->name());
    addRow(makeInheritedInfo(this));
    m_name->setFocus();
}

std::unique_ptr<CourseSubLecture> SubLectureDialog::takeNewSubLecture()
{
    return std::move(m_newSubLecture);
}

QCoro::Task<bool> SubLectureDialog::save()
{
    const QString name = trimmedText(m_name);
    if (m_subLecture) {
        m_subLecture->setName(name);
        // A count of 0 is taken as not set: with a parent at 3 sessions, 0 becomes 3, while a
        // count of 2 stays 2.
        if (m_subLecture->sessionsPerWeek() == 0)
            m_subLecture->setSessionsPerWeek(m_parent.sessionsPerWeek());
        co_return true;
    }
    // Sessions, colour and course are set from the parent now, so the object is complete when the
    // caller takes it.
    auto subLecture = std::make_unique<CourseSubLecture>(name);
    subLecture->setSessionsPerWeek(m_parent.sessionsPerWeek());
    subLecture->setColor(m_parent.color());
    subLecture->setCourse(m_parent.getCourse());
    m_newSubLecture = std::move(subLecture);
    co_return true;
}

// The unique_ptr member needs the full CourseSubLecture type, which the header only declares.
SubLectureDialog::~SubLectureDialog() = default;

}  // namespace kt
