// How one kind of school object is listed, added, edited and deleted in the generic object list
// (ObjectGeneratorList): its names and icon, where its objects live (the generator: the school,
// or the course selected in the tree), its dialogs, its columns with their cells and orders, its
// search, and what blocks or accompanies a deletion. The seven kinds are built by the accessors
// of entity_configurations.h; the list knows nothing else of the model.
//
// Configurations are plain values over KTObject: each accessor's operations cast to their kind.
// They hold no document: the generator comes from the data environment and the tree selection
// the list passes.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QColor>
#include <QString>

class QLineEdit;
class QWidget;

namespace kt {

class DataEnvironment;
class KTObject;
class MessageValue;
class ObjectDialog;
class S;
class TreeSelectionMessage;

// What a table cell shows: text in a colour and weight, and for some columns a leading mark (an
// initial or an icon on a round avatar, a colour swatch) or the look of a status chip.
struct Cell {
    enum class Kind { text, avatar, chip };

    Kind kind = Kind::text;
    QString text;
    std::optional<QColor> color;
    int weight = 400;
    QString fontFamily;
    // Avatar: the upper-cased initial, or the icon name when set; its two colours.
    QString avatarText;
    QString avatarIcon;
    QColor avatarBackground;
    QColor avatarForeground;
    // A colour box in front of the avatar (a lecture's colour).
    std::optional<QColor> swatch;
    // Chip: on or off.
    bool chipOn = false;
};

struct ColumnConfig {
    QString title;
    QString id;
    bool numeric = false;
    std::function<Cell(const KTObject&)> cellBuilder;
    // Ascending order: negative, zero or positive.
    std::function<int(const KTObject&, const KTObject&)> compare;
};

// An add dialog, its name field, and how to take the object it built once it was confirmed.
struct AddDialog {
    ObjectDialog* dialog = nullptr;
    std::function<std::unique_ptr<KTObject>()> takeObject;
    QLineEdit* nameField = nullptr;
};

// What the list says about its kind, each a whole sentence of the catalogue: a translated noun is
// never spliced into another language's sentence or changed in case. The seven kinds take theirs
// from the objectGeneratorList<Kind>... messages.
struct ListTexts {
    using Text = QString (S::*)() const;
    using TextWith = QString (S::*)(const MessageValue&) const;

    Text addButton = nullptr;
    Text addNew = nullptr;  // the add button's accessible name
    Text deleteConfirm = nullptr;
    TextWith deleteNotRemoved = nullptr;  // with the object's name
    Text deleteTitle = nullptr;
    TextWith duplicateName = nullptr;  // with the name
    Text editTitle = nullptr;
    Text entityDeleted = nullptr;
    TextWith entityRemoved = nullptr;  // with the object's name
    TextWith errorAdding = nullptr;  // with the error's text
    TextWith errorDeleting = nullptr;
    TextWith errorEditing = nullptr;
    Text managementView = nullptr;
    TextWith noMatch = nullptr;  // with the search text
    Text searchHint = nullptr;
    Text searchName = nullptr;
    Text selectFromTree = nullptr;
};

struct EntityConfiguration {
    QString entityName;
    QString entityNamePlural;
    ListTexts texts;
    QString icon;  // a name of the icon font
    // The owner of the collection; raises when the selection names none it can take (none when
    // the configuration needs a selection and there is none).
    std::function<KTObject*(DataEnvironment&, const TreeSelectionMessage*)> resolveGenerator;
    std::function<std::vector<KTObject*>(KTObject& generator)> getObjects;
    // Stores the new object: the object the collection holds afterwards (another of the same name
    // when the new one was a duplicate), or nullptr when the collection refused it.
    std::function<KTObject*(DataEnvironment&, KTObject& generator, std::unique_ptr<KTObject> object)> addObject;
    // Empty when the kind offers no edit action.
    std::function<void(KTObject& generator, KTObject& object)> updateObject;
    // False when the object was not in the collection; may raise.
    std::function<bool(KTObject& generator, KTObject& object)> deleteObject;
    std::vector<ColumnConfig> columns;
    QString emptyStateMessage;
    std::function<AddDialog(QWidget* parent, DataEnvironment&, KTObject& generator)> addDialogBuilder;
    std::function<ObjectDialog*(QWidget* parent, DataEnvironment&, KTObject& generator, KTObject& object)>
        editDialogBuilder;
    std::function<bool(const KTObject&, const QString& lowerQuery)> matchesSearch;
    // The collection keeps one object per name (trimmed, case ignored): the add dialog refuses a
    // taken name under its name field instead of closing on an object that is not stored.
    bool uniqueNames = false;
    std::function<std::optional<QString>(const KTObject&)> deletionBlocker;
    std::function<bool(const KTObject&)> hasDependencies;
    std::function<QString(const KTObject&)> dependencyWarning;
};

// ---- Shared cell forms and orders ----

struct Palette {
    QColor light;  // shade 100
    QColor dark;  // shade 900
};

namespace list_colors {
inline const QColor blue700 = QColor(0xFF1976D2);
inline const QColor green700 = QColor(0xFF388E3C);
inline const QColor orange700 = QColor(0xFFF57C00);
inline const QColor purple700 = QColor(0xFF7B1FA2);
inline const QColor red700 = QColor(0xFFD32F2F);
inline const QColor grey500 = QColor(0xFF9E9E9E);
inline const QColor grey700 = QColor(0xFF616161);
inline const QColor blueGrey700 = QColor(0xFF455A64);
}  // namespace list_colors

// The name on an avatar with its upper-cased initial ("?" for an empty name).
Cell initialNameCell(const QString& name, const Palette& palette);
// The name on an avatar with the icon.
Cell iconNameCell(const QString& name, const QString& icon, const Palette& palette);
// The number in the column's colour at weight 500, or in grey at 400 when not above 0.
Cell countCell(qint64 count, const QColor& color);
// The text, or a grey "-" when missing or empty.
Cell optionalTextCell(const std::optional<QString>& text);
Cell statusChip(bool on, const QString& onLabel, const QString& offLabel);

int compareText(const QString& a, const QString& b);
int compareCount(qint64 a, qint64 b);
// On before off.
int compareStatus(bool a, bool b);

// "-" for no time, else "2h", "2h 05m", "2h 30m".
QString inSchoolText(qint64 minutes);
// The colour of a lecture type, case-blind: theory blue, lab(oratory) green, seminar purple,
// practice or practical orange, anything else grey.
QColor lectureTypeColor(const QString& type);
// The first part present joined by " and " to the second, put into the sentence; empty when
// both counts are 0.
QString dependencyWarningText(qint64 a, const QString& aPart, qint64 b, const QString& bPart,
    const std::function<QString(const QString&)>& sentence);

}  // namespace kt
