/*
 * Keeps a group's class names as JSON text in one import parameter, and reads unusable text as no
 * classes.
 */
#include "kt01/objects/group_classes.h"

#include "kt01/objects/student_group.h"
#include "kt01/utils/json.h"

namespace kt {

QStringList classNamesOf(const StudentGroup& group)
{
    const std::optional<QString> text = group.getImportParameters().value(kClassesParameter);
    if (!text)
        return {};
    // With exceptions turned off, malformed text gives a discarded value, which is not an array
    // and so ends in the empty result.
    const Json list = Json::parse(toUtf8(*text), nullptr, false);
    if (!list.is_array())
        return {};
    QStringList names;
    for (const Json& name : list) {
        // One entry that is not text voids the whole list: ["5a", 7] gives no names, not just
        // "5a".
        if (!name.is_string())
            return {};
        names.append(fromUtf8(name.get<std::string>()));
    }
    return names;
}

void setClassNames(StudentGroup& group, const QStringList& classes)
{
    group.setImportParameter(kClassesParameter, classesParameterText(classes));
}

QString classesParameterText(const QStringList& classes)
{
    return fromUtf8(json::textArray(classes).dump());
}

}  // namespace kt
