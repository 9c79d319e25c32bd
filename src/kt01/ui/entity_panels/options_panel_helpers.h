// The form every options panel shows: a header with the title over a scrolling column, at most
// 800 pixels wide, of raised cards; each card is a titled section of option rows. The panels
// derive from it for its builders; it keeps nothing.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

class QComboBox;
class QFrame;
class QVBoxLayout;
class QWidget;

namespace kt {

class OptionsPanelHelpers {
public:
    // "(None)" first, standing for no value, then the options in their order.
    using ChangeHandler = std::function<void(const std::optional<QString>& value)>;

    // The header, then the sections stacked in order in the scrolling body.
    static QWidget* buildOptionsForm(const QString& title, const std::vector<QWidget*>& sections, QWidget* parent);
    // The bold title with a line under it.
    static QWidget* buildOptionsHeader(const QString& title, QWidget* parent);
    // A raised card with the bold title; the caller adds its rows to the card's column.
    static QFrame* buildOptionSection(const QString& title, QWidget* parent);
    static QVBoxLayout* sectionColumn(QFrame* section);
    // A row titled with the label (and the muted subtitle when given) whose trailing part is the
    // control.
    static QWidget* buildListRow(const QString& label, const QString& subtitle, QWidget* trailing, QWidget* parent);
    // A row with a 200-pixel drop-down of "(None)" and the options, the value preselected; the
    // handler hears each choice the user makes.
    static QWidget* buildDropdownOption(const QString& label, const QStringList& options,
        const std::optional<QString>& value, ChangeHandler onChanged, QWidget* parent, QComboBox** box = nullptr);
};

}  // namespace kt
