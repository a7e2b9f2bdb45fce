// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/DrillPictures.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace ui {

namespace {

// Both arrow tiles and the face are square pictures of this side.
constexpr int kSize = 32;
const QColor kTile(192, 192, 192);
const QColor kMaroon(64, 0, 0);

} // namespace

QPixmap PreviousPicture()
{
    QPixmap picture(kSize, kSize);
    picture.fill(kTile);
    QPainter painter(&picture);
    // Two-pixel edges: maroon along the top and left, white along the bottom
    // and right; where they meet, each takes its own half of the corner.
    for (int i = 0; i < 2; ++i) {
        // far is the column and row i pixels in from the far edge: 31, then 30.
        const int far = kSize - 1 - i;
        painter.setPen(kMaroon);
        painter.drawLine(0, i, far, i);
        painter.drawLine(i, 0, i, far);
        painter.setPen(Qt::white);
        // The white lines start one pixel past i, so maroon keeps the pixels above the diagonal at
        // the top-right and bottom-left corners. For example, (31,0) is maroon and (31,1) is
        // white.
        painter.drawLine(far, i + 1, far, kSize - 1);
        painter.drawLine(i + 1, far, kSize - 1, far);
    }
    // The triangle, drawn without smoothing so that its edges stay crisp.
    const QPoint triangle[] = {{9, 16}, {21, 7}, {21, 25}};
    painter.setPen(kMaroon);
    painter.setBrush(kMaroon);
    // The tip is at (9,16) and the base is the column x = 21 from y = 7 to 25. No antialiasing
    // hint is set on this painter.
    painter.drawPolygon(triangle, 3);
    return picture;
}

QPixmap NextPicture()
{
    // Half a turn: mirrored both ways.
    return QPixmap::fromImage(PreviousPicture().toImage().mirrored(true, true));
}

QPixmap SpeakPicture()
{
    QPixmap picture(kSize, kSize);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    // Only the face is smoothed; the tiles keep hard pixel edges.
    painter.setRenderHint(QPainter::Antialiasing);
    const QPen outline(Qt::black, 1.2);

    // The head, a little to the left to leave room for the sound.
    painter.setPen(outline);
    painter.setBrush(QColor(255, 214, 160));
    // The head spans x 2.5 to 21.5, which leaves x 24 to 30.5 for the sound strokes.
    painter.drawEllipse(QRectF(2.5, 4.5, 19, 23));
    // Hair.
    QPainterPath hair;
    hair.moveTo(3.2, 12);
    hair.cubicTo(3, 3, 21, 2, 20.8, 12);
    // The second curve runs back to the start along a flatter arc, so the two curves close a
    // crescent over the top of the head that is filled brown.
    hair.cubicTo(17, 7.5, 8, 7.5, 3.2, 12);
    painter.setBrush(QColor(120, 70, 20));
    painter.drawPath(hair);
    // Eyes.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QPointF(8.5, 14), 1.4, 1.6);
    painter.drawEllipse(QPointF(15.5, 14), 1.4, 1.6);
    // The wide-open mouth.
    painter.setPen(outline);
    painter.setBrush(QColor(150, 0, 0));
    painter.drawEllipse(QRectF(7.5, 18.5, 9, 6.5));
    // Sound strokes beside the mouth.
    painter.setPen(QPen(QColor(0, 0, 200), 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(24, 18), QPointF(30, 14.5));
    painter.drawLine(QPointF(24.5, 21.5), QPointF(30.5, 21.5));
    painter.drawLine(QPointF(24, 25), QPointF(30, 28.5));
    return picture;
}

// --- BevelButton

BevelButton::BevelButton(QWidget* parent)
    : QPushButton(parent)
{
    // A button that is not auto-default does not become a dialog's default button when it takes
    // focus.
    setFlat(true);
    setAutoDefault(false);
}

QSize BevelButton::sizeHint() const
{
    // There are five pixels on each side for the outline, the bevel and a margin: a 32 × 32 icon
    // gives 42 × 42.
    return iconSize() + QSize(10, 10);
}

void BevelButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor face = palette().color(QPalette::Button);
    const QColor shadow(128, 128, 128);
    const int w = width();
    const int h = height();
    // Checked draws as pressed, so a checked button stays sunken.
    const bool pressed = isDown() || isChecked();

    // The whole rectangle takes the window colour first, so the four cut corner pixels show the
    // background instead of the face.
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.fillRect(1, 1, w - 2, h - 2, face);

    // Black outline without its four corner pixels.
    painter.setPen(Qt::black);
    // Each line stops one pixel short of the corners, which cuts them.
    painter.drawLine(1, 0, w - 2, 0);
    painter.drawLine(1, h - 1, w - 2, h - 1);
    painter.drawLine(0, 1, 0, h - 2);
    painter.drawLine(w - 1, 1, w - 1, h - 2);

    // Pressed, the only bevel is one grey line along the top and left, with no white.
    if (pressed) {
        painter.setPen(shadow);
        painter.drawLine(1, 1, w - 2, 1);
        painter.drawLine(1, 1, 1, h - 2);
    } else {
        // There are two rings, at insets 1 and 2. Grey is drawn after white, so it wins where the
        // two meet at the top-right and bottom-left.
        for (int i = 1; i <= 2; ++i) {
            painter.setPen(Qt::white);
            painter.drawLine(i, i, w - 1 - i, i);
            painter.drawLine(i, i, i, h - 1 - i);
            painter.setPen(shadow);
            painter.drawLine(i, h - 1 - i, w - 1 - i, h - 1 - i);
            painter.drawLine(w - 1 - i, i, w - 1 - i, h - 1 - i);
        }
    }

    const QSize size = iconSize();
    const QPixmap pixmap = icon().pixmap(size, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    const int shift = pressed ? 1 : 0;
    // The picture is centred with integer division and moved one pixel right and down while
    // pressed. A 32 × 32 icon in 42 × 42 sits at (5,5), or at (6,6) when pressed.
    const QRect place(QPoint((w - size.width()) / 2 + shift, (h - size.height()) / 2 + shift), size);
    painter.drawPixmap(place, pixmap);

    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // The style draws the focus frame two pixels outside the picture, against the face colour.
        option.rect = place.adjusted(-2, -2, 2, 2);
        option.backgroundColor = face;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

} // namespace ui
