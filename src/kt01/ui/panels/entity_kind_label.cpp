/*
 * Finds the interface's word for a kind in a fixed table of keys and string getters, and returns
 * the kind unchanged when no key matches.
 */
#include "kt01/ui/panels/entity_kind_label.h"

#include <utility>

#include "generated/messages.h"
#include "kt01/services/localization/app_strings.h"

namespace kt {

QString entityKindLabel(const QString& kind)
{
    using Label = QString (S::*)() const;
    // Holds getters rather than texts, so the table is built once while each call asks the strings
    // that appStrings() returns at that moment.
    static const std::pair<const char*, Label> labels[] = {{"school", &S::school}, {"course", &S::course},
        {"professor", &S::professor}, {"room", &S::room}, {"roominstance", &S::room}, {"meeting", &S::meeting},
        {"studentgroup", &S::studentGroup}, {"group", &S::studentGroup}, {"courselecture", &S::lecture},
        {"grouplecture", &S::problemEntityGroupLecture}, {"groupmultilecture", &S::problemEntityGroupLecture},
        {"session", &S::problemEntitySession}, {"multisession", &S::problemEntityMultiSession},
        {"system", &S::problemEntitySystem}};
    const auto strings = appStrings();
    for (const auto& [key, label] : labels) {
        // Compares whole keys: "StudentGroup" matches "studentgroup" and never "group".
        if (kind.compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
            return ((*strings).*label)();
    }
    return kind;
}

}  // namespace kt
