// The "profiles" tab of the teachers or the lectures: the school's constraint profiles of one
// kind as cards with a summary of what each limits, and New, Edit, Duplicate and Delete. New and
// Edit show the profile wizard in place of the list; its back arrow returns to the list, read
// again from the school.
//
// Ownership: the school owns the profiles; the panel holds none of them between redraws.
#pragma once

#include <QPointer>
#include <QString>

#include "kt01/ui/panels/base_panel.h"

class QVBoxLayout;

namespace kt {

class LectureProfile;
class PanelFactory;
class Profile;
class ProfessorProfile;
class ProfileWizardPanel;

class ProfileManagementPanel : public BasePanel {
    Q_OBJECT
public:
    // `kind` is "LectureProfile" for lecture profiles; any other text stands for teacher profiles.
    ProfileManagementPanel(DataEnvironment& dataEnvironment, QString kind, QWidget* parent = nullptr);

    // Registers the builder of "ProfileManagementPanel" with the panel factory.
    static void registerWithFactory(PanelFactory& factory);

    bool isLectureKind() const;
    bool isShowingWizard() const { return m_showingWizard; }
    ProfileWizardPanel* wizard() const;
    // The profiles of the kind, in the school's order.
    std::vector<Profile*> profiles() const;

private:
    // The actions of the New button, a card's Edit, Duplicate and Delete, and the wizard's Back.
    void _newProfile();
    void _editProfile(Profile* profile);
    void _backToList();
    void _duplicateProfile(Profile& profile);
    void _deleteProfile(qint64 id);

    QString _getProfileTypeName() const;
    // The card's summary line.
    QString _getSummary(const Profile& profile) const;
    static QString _getProfessorSummary(const ProfessorProfile& profile);
    static QString _getLectureSummary(const LectureProfile& profile);
    // The name of a copy: the name + " copy", or + " copy 2", " copy 3", ... as the first that no
    // profile of `existing` has (trimmed, case ignored, as the school compares names).
    static QString _copyName(const QString& name, const QStringList& existing);

    void redraw();
    QWidget* _buildList();
    QWidget* _buildWizard();
    QWidget* buildCard(Profile& profile, QWidget* parent);
    QStringList profileNames() const;

    QString m_kind;
    bool m_showingWizard = false;
    Profile* m_editedProfile = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_view = nullptr;
    QPointer<ProfileWizardPanel> m_wizard;
};

}  // namespace kt
