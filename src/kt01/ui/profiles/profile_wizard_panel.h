// Edits one constraint profile, new or existing, through the sections of the wizard definition:
// a name field and one card per section, each with a switch and, while it is on, the section's
// fields. There is no save button: every switch, picked time, name change and number the field
// takes is applied to the profile at once and reported to the document as a "profile" change. A
// number field holding a text it refuses (not a number, out of the week's range, or contradicting
// its partner field, such as a minimum above the maximum) keeps the value the profile had before
// that edit began, and says why under the field. A new teacher or lecture profile is added to the
// school with the first thing set in the form: opening the wizard alone changes nothing.
//
// Ownership: the school owns the profiles it holds; the panel owns a new profile until something
// is set in it, and a profile of another kind (never added to a school). The document outlives
// the panel.
#pragma once

#include <map>
#include <memory>

#include <QWidget>
#include <qcoro/qcorotask.h>

#include "kt01/ui/profiles/profile_wizard_parser.h"

class QLabel;
class QLineEdit;
class QScrollArea;
class QTime;
class QVBoxLayout;

namespace kt {

class DataEnvironment;
class Profile;

class ProfileWizardPanel : public QWidget {
    Q_OBJECT
public:
    // `kind` is "ProfessorProfile", "LectureProfile" or another text; `profile` is the profile to
    // edit, or nullptr to create one. `definitionPath` names the wizard definition.
    ProfileWizardPanel(DataEnvironment& dataEnvironment, QString kind, Profile* profile, QWidget* parent = nullptr,
        QString definitionPath = QString::fromLatin1(ProfileWizardParser::kResourcePath));
    ~ProfileWizardPanel() override;

    // ---- State ----
    bool isLoading() const { return m_loading; }
    Profile* profile() const { return m_profile; }
    const std::vector<WizardStep>& steps() const;
    bool isSectionOn(int sectionId) const;
    QLineEdit* nameField() const { return m_nameField; }

    // ---- Edits, as the widgets make them ----
    void setSectionOn(int sectionId, bool on);
    // The input of the content step, at its index: its text becomes `text`, then auto-save.
    void setInputText(int stepId, int index, const QString& text);

    // The widget of an input, found by its target or field (tests drive the form through it).
    QWidget* inputWidget(const QString& targetOrField) const;
    // The message under a number field, empty while its text is a number the field takes.
    QString inputProblem(const QString& targetOrField) const;

private:
    class Steps;

    // The title above the form: new or edit, by kind.
    QString _dialogTitle() const;
    // A time picked for the input: "HH:MM", redraw, auto-save.
    void _onTimePicked(int stepId, int index, const QTime& time);
    void _onNameChanged(const QString& text);
    // A section's switch text and a field's label: from the catalogue, else the definition's own.
    static QString _localizedSectionTitle(const WizardStep& section);
    static QString _localizedInputLabel(const WizardInput& input);
    // The base, or the base followed by " 2", " 3", ... as the first that is not among the names
    // (trimmed, case ignored).
    static QString _uniqueName(const QString& base, const QStringList& existing);

    QCoro::Task<> _loadWizardData(QString definitionPath);
    void _createNewProfile();
    // A new teacher or lecture profile joins the school when the first thing is set in it.
    void _addNewProfileToSchool();
    void _applyInitialProfile();
    void _showProfileName();
    // Switches on the section whose fields are those of the content step.
    void _switchOnSectionOf(const WizardStep& content);
    void _autoSave();
    // A text typed into a number field: applied when the field takes it, otherwise the value the
    // edit began with is applied again. Returns why the text is refused.
    std::optional<QString> _onNumberEdited(int stepId, int index, const QString& text);
    // Why a number field refuses a text: not a whole number, outside the week's range, or past the
    // value of its partner field.
    std::optional<QString> _numberProblem(
        const WizardStep& content, const WizardInput& input, const QString& text) const;
    // The fewest weekly hours at school cannot be more than the week's days of the longest daily
    // stay hold, nor can a picked daily stay be too short to hold them.
    std::optional<QString> _stayMinProblem(const WizardStep& content, int hours) const;
    std::optional<QString> _dailyStayProblem(const WizardStep& content, const QString& text) const;
    void applyKey(const QString& key, const QString& text);
    void switchOn(const WizardStep& content);
    void switchOff(const WizardStep& content);
    WizardInput* inputAt(int stepId, int index);
    void rebuild();
    QWidget* _buildForm();
    QWidget* _buildSectionItem(const WizardStep& section);
    QWidget* _buildSectionContent(const WizardStep& section, QWidget* parent);
    QWidget* _buildInputWidget(int stepId, int index, const WizardInput& input, QWidget* parent);
    // The message under a field, hidden until the field refuses something.
    QLabel* _addProblemLabel(const WizardInput& input, QVBoxLayout* column, QWidget* field);
    QCoro::Task<> pickTime(int stepId, int index);

    DataEnvironment& m_dataEnvironment;
    QString m_kind;
    Profile* m_initialProfile;
    std::unique_ptr<Steps> m_steps;
    bool m_loading = true;
    std::map<int, bool> m_sectionSwitches;
    Profile* m_profile = nullptr;
    std::unique_ptr<Profile> m_ownedProfile;
    bool m_settingName = false;
    // The value each number field (step id, index) held when its current edit began.
    std::map<std::pair<int, int>, std::optional<QString>> m_editStarts;

    QVBoxLayout* m_layout = nullptr;
    QWidget* m_body = nullptr;
    QLineEdit* m_nameField = nullptr;
};

}  // namespace kt
