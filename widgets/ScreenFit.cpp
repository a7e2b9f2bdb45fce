// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ScreenFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace widgets {

namespace {

// Fits its window at the first showing, then goes.
class FirstShowFit final : public QObject {
public:
    explicit FirstShowFit(QWidget* window)
        : QObject(window)
        , window_(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (object == window_ && event->type() == QEvent::Show) {
            window_->removeEventFilter(this);
            MoveOnScreen(window_);
            deleteLater();
        }
        return false;
    }

private:
    QWidget* window_;
};

} // namespace

void MoveOnScreen(QWidget* window)
{
    // The designed place is the frame's; before the first showing the
    // frame may not be known, and the outer size stands for it.
    const QRect outer(window->pos(), window->frameGeometry().size().expandedTo(window->size()));
    QScreen* screen = QGuiApplication::screenAt(outer.center());
    if (!screen)
        screen = QGuiApplication::screenAt(outer.topLeft());
    if (!screen)
        screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    if (area.contains(outer))
        return;
    // As far right and down as designed, but whole on the screen; a
    // window larger than the area keeps its top left corner in it.
    const int x = std::max(std::min(outer.x(), area.right() + 1 - outer.width()), area.left());
    const int y = std::max(std::min(outer.y(), area.bottom() + 1 - outer.height()), area.top());
    window->move(x, y);
}

void KeepOnScreen(QWidget* window)
{
    new FirstShowFit(window);
}

} // namespace widgets
