// The content of a session card: its text lines centred in the card, as many as the height allows,
// with the status icon in the bottom-right corner and an optional mark in the top-left one.
// The three session visuals differ only in the style they give it.
#pragma once

#include <optional>

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QWidget>

namespace kt {

struct SessionLinesStyle {
    // How lines share the height: fixed rows with the overflowing ones dropped, fixed rows of
    // which only whole ones are shown, or equal flexible shares where every line stays.
    enum class Fit { dropOverflow, wholeRows, equalShare };
    Fit fit = Fit::dropOverflow;
    double firstRow = 14;
    double laterRow = 11;
    int firstFontSize = 10;
    int laterFontSize = 8;
    int firstWeight = QFont::Bold;
    int laterWeight = QFont::Normal;
    QColor firstColor = Qt::black;
    QColor laterColor = Qt::black;
    // In equal shares, a line is drawn in the first line's style when its text equals the first.
    bool firstStyleByText = false;
    double verticalPadding = 2;
    double horizontalPadding = 2;
    // Shown instead of the lines when there are none and the height allows it.
    QString fallbackWord;
    double fallbackMinHeight = 16;
    // Code points of the Material Icons font, drawn at size 12.
    std::optional<char16_t> statusIcon;
    std::optional<char16_t> cornerMark;
    QColor iconColor = Qt::black;
};

class SessionLinesView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIconSize = 12;
    static constexpr int kIconMargin = 2;

    SessionLinesView(QStringList lines, SessionLinesStyle style, QWidget* parent = nullptr);

    const QStringList& lines() const { return m_lines; }
    const SessionLinesStyle& style() const { return m_style; }
    // The lines drawn at the current height (the fallback word when it stands in for them).
    QStringList visibleLines() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double availableHeight() const;
    int visibleCount() const;
    bool isFirstStyle(int line) const;
    void paintIcon(QPainter& painter, char16_t codePoint, const QPointF& topLeft) const;

    QStringList m_lines;
    SessionLinesStyle m_style;
};

}  // namespace kt
