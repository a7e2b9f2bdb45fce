// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/Controls.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFontInfo>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>

namespace widgets {

namespace {
// Changed only by Beep, so a test reads the count before and after an action.
int beeps = 0;
} // namespace

void Beep()
{
    ++beeps;
    QApplication::beep();
}

int BeepCount()
{
    return beeps;
}

QFont DesignFont(int points, bool bold)
{
    // Liberation Sans has the widths of the face the windows were laid out
    // with; sizes are the pixel heights that those points give at 96 dpi.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    // Points are turned into pixels at 96 dpi, rounded to the nearest pixel: 8 points give
    // (768+36)/72 = 11, and 10 points give (960+36)/72 = 13.
    font.setPixelSize((points * 96 + 36) / 72);
    font.setBold(bold);
    return font;
}

QColor ButtonFace()
{
    return QColor(240, 240, 240);
}

void ApplyFormLook(QWidget* form, const QFont& font)
{
    QPalette palette = form->palette();
    palette.setColor(QPalette::Window, ButtonFace());
    palette.setColor(QPalette::Button, ButtonFace());
    // The classic bevels: white highlight, mid-grey shadow.
    palette.setColor(QPalette::Light, Qt::white);
    palette.setColor(QPalette::Dark, QColor(128, 128, 128));
    form->setPalette(palette);
    // Without auto-fill, the Window colour set above would not be painted behind the form.
    form->setAutoFillBackground(true);
    form->setFont(font);
}

// --- StaticText

StaticText::StaticText(QWidget* parent, Qt::Alignment alignment)
    : QLabel(parent)
    , color_(ButtonFace())
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setAlignment(alignment | Qt::AlignVCenter);
    // Plain text shows a word with "<" or "&" as typed, not as markup.
    setTextFormat(Qt::PlainText);
    setAutoFillBackground(true);
    // Puts the starting colour into the palette. Auto-fill makes the label paint it.
    setColor(color_);
}

void StaticText::setColor(const QColor& color)
{
    color_ = color;
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

int StaticText::Room() const
{
    return contentsRect().width() - 2 * margin() - 2; // as QLabel leaves it
}

QFont StaticText::FittingFont(const QString& text, int smallestPixels)
{
    // The first call records the font in use as the design font. Every later fitting starts again
    // from it, so a shorter text returns to full size instead of keeping the last reduced one.
    if (!designFont_)
        designFont_ = font();
    QFont fitted = *designFont_;
    const int room = Room();
    // Down a pixel at a time.
    for (int pixels = QFontInfo(fitted).pixelSize();
         pixels > smallestPixels && QFontMetrics(fitted).horizontalAdvance(text) > room;)
        fitted.setPixelSize(--pixels);
    return fitted;
}

void StaticText::setFittedText(const QString& text)
{
    // A counter goes down to 5 pixels: a number cut short would be wrong.
    const QFont fitted = FittingFont(text, 5);
    if (fitted != font())
        setFont(fitted);
    setText(text);
}

void StaticText::setFittedLine(const QString& text, int smallestPoints)
{
    const QFont fitted = FittingFont(text, DesignFont(smallestPoints, false).pixelSize());
    if (fitted != font())
        setFont(fitted);
    const QFontMetrics metrics(fitted);
    // The elided text is measured in the fitted font, so the dots end within the room at that
    // size.
    setText(metrics.horizontalAdvance(text) > Room() ? metrics.elidedText(text, Qt::ElideRight, Room()) : text);
}

void StaticText::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // The release must land inside the label, so pressing here and dragging off emits nothing.
    // Only the left button emits clicked.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

// --- Panel

Panel::Panel(QWidget* parent, Bevel bevel)
    : QFrame(parent)
    , bevel_(bevel)
{
}

void Panel::setCaption(const QString& caption)
{
    caption_ = caption;
    // The caption is painted by paintEvent, so a new caption needs a repaint.
    update();
}

void Panel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor light = Qt::white;
    const QColor dark(160, 160, 160);
    // QRect's right() is already width()-1, so r's right edge is width()-2 and its bottom
    // height()-2.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    // Top and left edges take the first pen, bottom and right the second. Raised puts white on top
    // and left; lowered swaps the two.
    auto bevel = [&](QRect box, bool raised) {
        painter.setPen(raised ? light : dark);
        painter.drawLine(box.topLeft(), box.topRight());
        painter.drawLine(box.topLeft(), box.bottomLeft());
        painter.setPen(raised ? dark : light);
        painter.drawLine(box.bottomLeft(), box.bottomRight());
        painter.drawLine(box.topRight(), box.bottomRight());
    };
    switch (bevel_) {
    case Bevel::Raised:
        bevel(r, true);
        break;
    case Bevel::Lowered:
        bevel(r, false);
        break;
    case Bevel::RaisedInLoweredOut:
        // An outer lowered ring, then a raised ring one pixel inside it, so the two nest without
        // overlapping.
        bevel(r, false);
        bevel(r.adjusted(1, 1, -1, -1), true);
        break;
    }
    if (!caption_.isEmpty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        // The caption is centred on the whole panel, not on the area inside the bevel.
        painter.drawText(rect(), Qt::AlignCenter, caption_);
    }
}

// --- GroupBox

GroupBox::GroupBox(const QString& caption, QWidget* parent)
    : QFrame(parent)
    , caption_(caption)
{
    setAccessibleName(caption);
}

void GroupBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFontMetrics metrics(font());
    // The frame starts half a text line down. A line height of 16 gives top 8, so the caption box
    // from 0 to 15 straddles the top edge.
    const int top = metrics.height() / 2;
    const QRect r(0, top, width() - 1, height() - top - 1);
    painter.setPen(QColor(160, 160, 160));
    // A grey rectangle, then a white one shifted one pixel down and right, together draw the
    // etched groove.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    painter.setPen(Qt::white);
    painter.drawRect(r.adjusted(1, 1, 0, 0));
    if (!caption_.isEmpty()) {
        // The caption box starts 8 pixels in and is 4 wider than the text, leaving 2 on each side.
        // Filling it with the window colour blanks out the frame line under the caption.
        const QRect text(8, 0, metrics.horizontalAdvance(caption_) + 4, metrics.height());
        painter.fillRect(text, palette().color(QPalette::Window));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(text, Qt::AlignCenter, caption_);
    }
}

// --- RadioGroup

RadioGroup::RadioGroup(const QStringList& items, int columns, QWidget* parent)
    : GroupBox(QString(), parent)
    , group_(new QButtonGroup(this))
    , columns_(columns)
{
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        button->setAccessibleName(items[i]);
        // Each button's id is its index in items, so checkedId() is the selected index, or -1
        // while none is checked.
        group_->addButton(button, i);
        buttons_.push_back(button);
        // Only clicked is passed on. setChecked does not emit it, so setItemIndex never fires the
        // group's clicked.
        connect(button, &QRadioButton::clicked, this, &RadioGroup::clicked);
    }
    // idToggled fires on every change of selection, by the user or by code, so the tab stop
    // follows the selection.
    connect(group_, &QButtonGroup::idToggled, this, &RadioGroup::updateTabStop);
    updateTabStop();
}

void RadioGroup::updateTabStop()
{
    // One tab stop per group: the selected item, or the first while none is.
    if (buttons_.empty())
        return;
    QAbstractButton* stop = group_->checkedButton() ? group_->checkedButton() : buttons_.front();
    for (QRadioButton* button : buttons_)
        button->setFocusPolicy(button == stop ? Qt::StrongFocus : Qt::ClickFocus);
    // Focus given to the group goes on to the stop button.
    setFocusProxy(stop);
}

int RadioGroup::ItemIndex() const
{
    return group_->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    // An index out of range, -1 included, is ignored and the selection stays as it was.
    if (index >= 0 && index < count())
        buttons_[static_cast<std::size_t>(index)]->setChecked(true);
}

void RadioGroup::resizeEvent(QResizeEvent* event)
{
    GroupBox::resizeEvent(event);
    // Buttons are placed only here, on each resize, since their geometry depends on the group's
    // size.
    arrangeButtons();
}

void RadioGroup::arrangeButtons()
{
    // Items fill the columns top to bottom, spread evenly below a margin of
    // one text line, as the classic radio group lays them out.
    if (buttons_.empty())
        return;
    const int textHeight = QFontMetrics(font()).height();
    // Worked example: 5 items, 2 columns, width 210, height 100, text height 16. perColumn = 3
    // (ceiling), columns are (210-10)/2 = 100 wide, free = 79, buttonHeight = 26, and remainder 1
    // halves to 0, so topMargin = 17.
    const int perColumn = (count() + columns_ - 1) / columns_;
    const int buttonWidth = (width() - 10) / columns_;
    const int free = height() - textHeight - 5;
    const int buttonHeight = free / perColumn;
    const int topMargin = textHeight + 1 + (free % perColumn) / 2;
    for (int i = 0; i < count(); ++i) {
        // i / perColumn picks the column and i % perColumn the row. In the example above, item 4
        // goes to column 1, row 1, at x 108, y 43.
        buttons_[static_cast<std::size_t>(i)]->setGeometry((i / perColumn) * buttonWidth + 8,
            (i % perColumn) * buttonHeight + topMargin, buttonWidth, buttonHeight);
    }
}

} // namespace widgets
