/*
 * Reads a wizard definition from XML and turns it into a flat list of steps, each with its inputs.
 * The file is first read whole into an element tree; go() then walks that tree and reports steps
 * and inputs to the listener in document order. Inputs carry no step id of their own: the walk
 * remembers the last step id it read and passes it along, so a step has to be reported before its
 * inputs. Failures are logged instead of thrown, so a caller of go() sees them only as missing
 * steps or inputs.
 */
#include "kt01/ui/profiles/profile_wizard_parser.h"

#include <QFile>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/safe_xml_reader.h"
#include "kt01/utils/console.h"
#include "kt01/utils/logging_system.h"

namespace kt {

namespace {

// The definition is a few kilobytes; anything far larger is not ours.
constexpr qint64 kMaxDefinitionBytes = 1 << 20;

// Keeps a missing attribute apart from an empty one: text="" yields an empty string, no text at
// all yields nullopt.
std::optional<QString> optionalAttribute(const XmlElement& element, QStringView name)
{
    if (!element.hasAttribute(name))
        return std::nullopt;
    return element.attribute(name);
}

WizardInputType inputType(const XmlElement& element)
{
    // The comparisons are case-sensitive and a missing type equals none of them, so "time" in
    // lower case, an unknown word and no type all end as freeText.
    const std::optional<QString> type = optionalAttribute(element, u"type");
    if (type == QStringLiteral("integer"))
        return WizardInputType::integer;
    if (type == QStringLiteral("Time"))
        return WizardInputType::time;
    if (type == QStringLiteral("boolean"))
        return WizardInputType::boolean;
    return WizardInputType::freeText;
}

// The two log lines of a failure: the console's and the error log's.
void logFailure(const QString& consolePrefix, const QString& errorPrefix, const QString& error)
{
    Console::print(consolePrefix + error);
    LoggingSystem::logError(errorPrefix + error);
}

// Runs the step of one element; a failure stops that element alone, with its pair of lines.
template <typename Step>
void guardedElement(const QString& consolePrefix, const QString& errorPrefix, Step step)
{
    try {
        step();
    } catch (...) {
        logFailure(consolePrefix, errorPrefix, errorText(std::current_exception()));
    }
}

QString readDefinition(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StateError(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
    // Checked before readAll, so an oversized file is refused without being loaded. Exactly
    // 1048576 bytes still passes.
    if (file.size() > kMaxDefinitionBytes)
        throw StateError(QStringLiteral("the definition is larger than 1 MB"));
    return QString::fromUtf8(file.readAll());
}

}  // namespace

// ---- WizardStepList ----

void WizardStepList::addStep(bool top, int id, int next, const std::optional<QString>& text)
{
    m_steps.push_back(WizardStep{id, text, top, next, {}});
    // Signalled after every single addition, so whoever reacts sees a list that is still growing,
    // with steps whose inputs have not arrived yet.
    stepsChanged();
}

void WizardStepList::addInput(int stepId, const QString& target, WizardInputType type, int min,
    const std::optional<QString>& val, const std::optional<QString>& text)
{
    attach(stepId, WizardInput{target, std::nullopt, type, min, val, text}, QStringLiteral("input"), target);
}

void WizardStepList::addInputField(int stepId, const QString& field, WizardInputType type, int min,
    const std::optional<QString>& val, const std::optional<QString>& text)
{
    attach(stepId, WizardInput{std::nullopt, field, type, min, val, text}, QStringLiteral("inputField"), field);
}

// Returns the first match, so with duplicate ids the earlier step receives the inputs. The pointer
// leads into m_steps and must not be kept across another addStep.
WizardStep* WizardStepList::findStep(int id)
{
    for (WizardStep& step : m_steps) {
        if (step.id == id)
            return &step;
    }
    return nullptr;
}

void WizardStepList::attach(int stepId, WizardInput input, const QString& what, const QString& name)
{
    WizardStep* step = findStep(stepId);
    // An input for an unknown step is dropped with a console line; nothing is thrown and no change
    // is signalled.
    if (!step) {
        Console::print(QStringLiteral("Step %1 not found for %2 %3").arg(stepId).arg(what, name));
        return;
    }
    step->inputs.push_back(std::move(input));
    stepsChanged();
}

// ---- ProfileWizardParser ----

ProfileWizardParser::ProfileWizardParser(ProfileWizardListener& listener, QString requestedClass, QString path)
    : m_listener(listener)
    , m_requestedClass(std::move(requestedClass))
    , m_path(std::move(path))
{
}

// Surrounding spaces are ignored: " 12 " gives 12. Empty text, "0x10" or a number too large for
// int gives 0, which callers cannot tell from a written "0".
int ProfileWizardParser::stringToInt(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

// Nothing is awaited here, so the parse runs straight through without suspending.
QCoro::Task<> ProfileWizardParser::go()
{
    Console::print(QStringLiteral("ProfileWizardParser start document: "));
    XmlElement root;
    try {
        // No document type declaration is accepted, so no entity is ever expanded or fetched.
        SafeXmlReader reader(readDefinition(m_path));
        reader.enterRoot();
        root = reader.readElement();
        // Reading on past the root lets an error in the tail reject the document before the
        // listener has heard of any step.
        reader.readToEnd();
    } catch (...) {
        logFailure(QStringLiteral("Error parsing XML: "), QStringLiteral("ProfileWizardParser error: "),
            errorText(std::current_exception()));
        co_return;
    }
    guardedElement(QStringLiteral("Error processing wizard document: "),
        QStringLiteral("ProfileWizardParser document processing error: "), [&] { processElement(root); });
    co_return;
}

void ProfileWizardParser::processElement(const XmlElement& element)
{
    if (element.name == u"wizard") {
        guardedElement(QStringLiteral("Error processing wizard element: "),
            QStringLiteral("ProfileWizardParser wizard element error: "), [&] { processWizard(element); });
    } else if (element.name == u"step") {
        guardedElement(QStringLiteral("Error processing step element: "),
            QStringLiteral("ProfileWizardParser step element error: "), [&] { processStep(element); });
    } else if (element.name == u"input") {
        guardedElement(QStringLiteral("Error processing input element: "),
            QStringLiteral("ProfileWizardParser input element error: "), [&] { processInput(element); });
    } else {
        // Other element names are transparent: they report nothing themselves, but their children
        // are still visited.
        guardedElement(QStringLiteral("Error processing element: "),
            QStringLiteral("ProfileWizardParser element processing error: "), [&] { processChildren(element); });
    }
}

void ProfileWizardParser::processChildren(const XmlElement& element)
{
    // Each child is guarded in processElement, so one that fails is logged and its siblings are
    // still processed.
    for (const XmlElement& child : element.children)
        processElement(child);
}

void ProfileWizardParser::processWizard(const XmlElement& element)
{
    if (const std::optional<QString> wizardClass = optionalAttribute(element, u"class")) {
        // Another class skips the whole subtree; a wizard without a class attribute is walked for
        // every requested class.
        if (*wizardClass != m_requestedClass)
            return;
        Console::print(QStringLiteral("ProfileWizardParser wizard class: ") + *wizardClass);
    }
    processChildren(element);
}

void ProfileWizardParser::processStep(const XmlElement& element)
{
    const bool top = element.attribute(u"top") == QStringLiteral("true");
    int id = -1;
    if (const std::optional<QString> idText = optionalAttribute(element, u"id")) {
        id = stringToInt(*idText);
        m_currentStepId = id;
    }
    const std::optional<QString> next = optionalAttribute(element, u"next");
    // No next, or "end", becomes -1; "3" becomes 3, and unreadable text becomes 0.
    const int nextId = !next || *next == QStringLiteral("end") ? -1 : stringToInt(*next);
    // Reported before the children, because their inputs are attached by looking this step up. If
    // the listener throws here, the children are skipped too.
    m_listener.addStep(top, id, nextId, optionalAttribute(element, u"text"));
    processChildren(element);
}

void ProfileWizardParser::processInput(const XmlElement& element)
{
    const std::optional<QString> target = optionalAttribute(element, u"target");
    const std::optional<QString> field = optionalAttribute(element, u"field");
    const std::optional<QString> min = optionalAttribute(element, u"min");
    const WizardInputType type = inputType(element);
    // -1 stands for no minimum given, while an unreadable one becomes 0.
    const int minimum = min ? stringToInt(*min) : -1;
    const std::optional<QString> val = optionalAttribute(element, u"val");
    const std::optional<QString> text = optionalAttribute(element, u"text");
    // A "max" attribute may be present; nothing limits the typed value, the minimum is a hint.
    if (target)
        m_listener.addInput(m_currentStepId, *target, type, minimum, val, text);
    else if (field)
        m_listener.addInputField(m_currentStepId, *field, type, minimum, val, text);
}

}  // namespace kt
