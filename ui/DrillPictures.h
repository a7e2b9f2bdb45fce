// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pictures of the drill window's buttons, drawn in code, and the button
// with the older flat bevel that carries the two arrow tiles.
#include <QPixmap>
#include <QPushButton>

namespace ui {

// 32 x 32: a light-grey tile with a dark maroon edge along the top and left,
// a white edge along the bottom and right, and a maroon triangle pointing left.
QPixmap PreviousPicture();
// The same tile turned by half a turn: the triangle points right.
QPixmap NextPicture();
// 32 x 32: a speaking face on a white ground.
QPixmap SpeakPicture();

// A push button drawn in the older style: a black outline with cut corners,
// a two-pixel bevel and a face in the button colour; pressed, the bevel
// flattens and the picture moves down and right by one pixel. It shows its
// icon only (greyed while disabled).
class BevelButton : public QPushButton {
    Q_OBJECT
public:
    explicit BevelButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ui
