// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small controls of the designed windows that Qt has no exact twin for.
#include <QFrame>
#include <QLabel>
#include <QStringList>

#include <optional>
#include <vector>

class QRadioButton;
class QButtonGroup;

namespace widgets {

// Refuses a key with the system beep. Counted, so tests can see it.
void Beep();
int BeepCount();

// Fonts of the design ("MS Sans Serif" at 96 dpi) in pixel sizes, so the
// designed widths hold whatever the screen's logical dpi.
QFont DesignFont(int points, bool bold);

// The button-face colour of the windows.
QColor ButtonFace();

// Gives a top-level window the designed look: button-face background, the
// classic bevel colours and the font. Each window sets its own size.
void ApplyFormLook(QWidget* form, const QFont& font);

// Static text with a sunken border and a settable background colour.
class StaticText : public QLabel {
    Q_OBJECT
public:
    explicit StaticText(QWidget* parent = nullptr, Qt::Alignment alignment = Qt::AlignLeft);
    void setColor(const QColor& color);
    QColor color() const { return color_; }
    // Sets the text in the designed font when it fits the control's width,
    // otherwise in the largest smaller size that does: a long number stays
    // whole in a small counter.
    void setFittedText(const QString& text);
    // The same for a line of text, down to smallestPoints (in the designed
    // points, see DesignFont); a text too wide even then is cut to end in
    // "…". text() then returns what is shown.
    void setFittedLine(const QString& text, int smallestPoints);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The designed font, or the largest smaller one down to smallestPixels in
    // which text fits the room; room() is the width the text may take.
    QFont FittingFont(const QString& text, int smallestPixels);
    int Room() const;

    QColor color_;
    std::optional<QFont> designFont_; // the font before any fitting
};

// Panel with a raised (or lowered) bevel.
class Panel : public QFrame {
    Q_OBJECT
public:
    enum class Bevel { Raised, Lowered, RaisedInLoweredOut };
    explicit Panel(QWidget* parent = nullptr, Bevel bevel = Bevel::Raised);
    void setCaption(const QString& caption);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Bevel bevel_;
    QString caption_;
};

// Group box in the classic look: an etched frame whose top edge runs through
// the middle of the caption line, the caption over it at the left.
class GroupBox : public QFrame {
    Q_OBJECT
public:
    explicit GroupBox(const QString& caption = QString(), QWidget* parent = nullptr);
    QString title() const { return caption_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
};

// Radio group: a group box of radio items laid out in columns, with the
// selected item as ItemIndex. The click signal comes from the user only.
// Tab enters the group at its selected item and the next Tab leaves it; the
// arrow keys move within the group.
class RadioGroup : public GroupBox {
    Q_OBJECT
public:
    explicit RadioGroup(const QStringList& items, int columns = 1, QWidget* parent = nullptr);
    int ItemIndex() const;
    void setItemIndex(int index);
    QRadioButton* button(int index) const { return buttons_[static_cast<std::size_t>(index)]; }
    int count() const { return static_cast<int>(buttons_.size()); }

signals:
    void clicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrangeButtons();
    void updateTabStop();
    std::vector<QRadioButton*> buttons_;
    QButtonGroup* group_;
    int columns_;
};

} // namespace widgets
