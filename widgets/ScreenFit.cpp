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

// outer's top left moved as little as possible to lie within area: as far
// right and down as it was, but whole on the screen; a window larger than the
// area keeps its top left corner in it.
QPoint PlaceWithin(const QRect& outer, const QRect& area)
{
    const int x = std::max(std::min(outer.x(), area.right() + 1 - outer.width()), area.left());
    const int y = std::max(std::min(outer.y(), area.bottom() + 1 - outer.height()), area.top());
    return {x, y};
}

// Fits its window at the first showing, then goes.
class FirstShowFit final : public QObject {
public:
    FirstShowFit(QWidget* window, bool overOwner)
        : QObject(window)
        , window_(window)
        , overOwner_(overOwner)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (object == window_ && event->type() == QEvent::Show) {
            window_->removeEventFilter(this);
            if (overOwner_)
                FitOver();
            else
                MoveOnScreen(window_);
            deleteLater();
        }
        return false;
    }

private:
    void FitOver()
    {
        QWidget* owner = window_->parentWidget() ? window_->parentWidget()->window() : nullptr;
        QScreen* screen = owner ? owner->screen() : window_->screen();
        if (!screen)
            return;
        const QRect area = screen->availableGeometry();
        // The frame, where it is known already, takes its share of the area.
        const QSize frame = window_->frameGeometry().size() - window_->geometry().size();
        window_->resize(window_->size().boundedTo(area.size() - frame).expandedTo(window_->minimumSize()));
        const QSize outerSize = window_->size() + frame;
        const QPoint centre = owner ? owner->frameGeometry().center() : area.center();
        const QRect outer(centre - QPoint(outerSize.width() / 2, outerSize.height() / 2), outerSize);
        window_->move(PlaceWithin(outer, area));
    }

    QWidget* window_;
    bool overOwner_;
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
    window->move(PlaceWithin(outer, area));
}

void KeepOnScreen(QWidget* window)
{
    new FirstShowFit(window, false);
}

void FitOverOwner(QWidget* window)
{
    new FirstShowFit(window, true);
}

} // namespace widgets
