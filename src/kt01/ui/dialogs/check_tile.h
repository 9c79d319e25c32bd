// A check box (or a switch) with a title and an optional muted subtitle under it, the box
// leading: the tile of the forms' yes-or-no fields.
#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;

namespace kt {

class CheckTile : public QWidget {
    Q_OBJECT
public:
    CheckTile(const QString& title, const QString& subtitle = {}, QWidget* parent = nullptr);

    QCheckBox* checkBox() const { return m_box; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    void setSubtitle(const QString& subtitle);

private:
    QCheckBox* m_box = nullptr;
    QLabel* m_subtitle = nullptr;
};

}  // namespace kt
