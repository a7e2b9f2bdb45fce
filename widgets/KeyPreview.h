// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Key preview: a window sees every key pressed in any of its controls before
// the control that has the focus does, also while a list dropped down from
// one of them has the keys.
#include <QObject>

#include <functional>

class QKeyEvent;
class QWidget;

namespace widgets {

class KeyPreview : public QObject {
    Q_OBJECT
public:
    // handler returns true to swallow the key.
    using Handler = std::function<bool(QKeyEvent*)>;
    KeyPreview(QWidget* window, Handler handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    Handler handler_;
    bool previewing_ = false;
};

} // namespace widgets
