// Reads the profile wizard's definition (the shipped ProfilesWizard.xml): keeps the wizard meant
// for one profile kind and reports its steps and inputs, in document order, to a listener (the
// wizard panel), which stores them as WizardStep and WizardInput records. The parser owns nothing
// but the path; the listener outlives the parse.
#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <qcoro/qcorotask.h>

namespace kt {

struct XmlElement;

// An input's value type.
enum class WizardInputType { freeText = -1, integer = 0, time = 1, boolean = 2 };

// One field of a step: it edits the profile item named by `target` (a class name such as
// "MaxGapsItem") or, without a target, the profile key `field` ("maxSessions").
struct WizardInput {
    std::optional<QString> target;
    std::optional<QString> field;
    WizardInputType type = WizardInputType::freeText;
    // Shown in the integer hint; -1 for none.
    int min = -1;
    // The current text: the definition's default until the user edits it.
    std::optional<QString> val;
    std::optional<QString> text;
};

// A step; a `top` step is a section whose fields are the inputs of the step its `next` names.
struct WizardStep {
    int id = -1;
    std::optional<QString> text;
    bool top = false;
    int next = -1;
    std::vector<WizardInput> inputs;
};

class ProfileWizardListener {
public:
    virtual ~ProfileWizardListener() = default;
    virtual void addStep(bool top, int id, int next, const std::optional<QString>& text) = 0;
    virtual void addInput(int stepId, const QString& target, WizardInputType type, int min,
        const std::optional<QString>& val, const std::optional<QString>& text) = 0;
    virtual void addInputField(int stepId, const QString& field, WizardInputType type, int min,
        const std::optional<QString>& val, const std::optional<QString>& text) = 0;
};

// The listener side that every holder of steps shares: appends steps, and attaches each input to
// the first step of its id (logging and dropping an input whose step is unknown).
class WizardStepList : public ProfileWizardListener {
public:
    void addStep(bool top, int id, int next, const std::optional<QString>& text) override;
    void addInput(int stepId, const QString& target, WizardInputType type, int min, const std::optional<QString>& val,
        const std::optional<QString>& text) override;
    void addInputField(int stepId, const QString& field, WizardInputType type, int min,
        const std::optional<QString>& val, const std::optional<QString>& text) override;

    std::vector<WizardStep>& steps() { return m_steps; }
    const std::vector<WizardStep>& steps() const { return m_steps; }
    // The first step of that id, or none.
    WizardStep* findStep(int id);

protected:
    // After every step or input added; nothing by default.
    virtual void stepsChanged() { }

private:
    void attach(int stepId, WizardInput input, const QString& what, const QString& name);

    std::vector<WizardStep> m_steps;
};

class ProfileWizardParser {
public:
    static constexpr const char* kResourcePath = ":/assets/xml/ProfilesWizard.xml";

    // `requestedClass` is the profile kind ("ProfessorProfile", "LectureProfile"); `path` is the
    // shipped resource unless a test names another file.
    ProfileWizardParser(
        ProfileWizardListener& listener, QString requestedClass, QString path = QString::fromLatin1(kResourcePath));

    // Reads and checks the whole definition first, then reports it; an unreadable or malformed
    // definition reports nothing.
    QCoro::Task<> go();

    // The text trimmed and read as a decimal integer; 0 when it cannot be read.
    static int stringToInt(const QString& text);

private:
    void processElement(const XmlElement& element);
    void processChildren(const XmlElement& element);
    void processWizard(const XmlElement& element);
    void processStep(const XmlElement& element);
    void processInput(const XmlElement& element);

    ProfileWizardListener& m_listener;
    QString m_requestedClass;
    QString m_path;
    int m_currentStepId = -1;
};

}  // namespace kt
