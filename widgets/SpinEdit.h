// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TSpinEdit: a one-line number box with up and down arrows.
//
// Its rules differ from QSpinBox's on purpose: the text is free until the box
// is stepped or left; Value() reads the text (MinValue when it is not a whole
// number); setting a limit never changes the text; a limit with
// MinValue == MaxValue does not limit at all.
#include <QWidget>

#include <cstdint>

class QLineEdit;
class QToolButton;

class TSpinEdit : public QWidget {
    Q_OBJECT
public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    std::int32_t MinValue() const { return minValue_; }
    std::int32_t MaxValue() const { return maxValue_; }
    void setMinValue(std::int32_t value) { minValue_ = value; }
    void setMaxValue(std::int32_t value) { maxValue_ = value; }

    // The text read as a whole number; MinValue when it is not one.
    std::int32_t Value() const;
    // Shows the decimal form of CheckValue(value).
    void setValue(std::int32_t value);
    // The limiting step.
    std::int32_t CheckValue(std::int32_t value) const;

    QString text() const;
    void setText(const QString& text);

    QLineEdit* edit() const { return edit_; }
    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

    void stepUp();
    void stepDown();

signals:
    // The text changed, by the user or the program.
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLineEdit* edit_;
    QToolButton* up_;
    QToolButton* down_;
    std::int32_t minValue_ = 0;
    std::int32_t maxValue_ = 0;
};
