// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/SpinEdit.h"

#include "widgets/Controls.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>
#include <QValidator>

#include <charconv>
#include <cstdint>

namespace {

// A whole number: one optional sign and decimal digits, within 32 bits.
bool ParseWhole(const QString& text, std::int32_t& value)
{
    // Characters outside Latin-1 become bytes that are not digits, so such text fails the checks
    // below.
    const QByteArray bytes = text.toLatin1();
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    // The sign is noted before it is skipped, because from_chars then reads only the digits.
    const bool negative = first != last && *first == '-';
    if (first != last && (*first == '+' || *first == '-'))
        ++first;
    // A digit must follow at most one sign. Otherwise from_chars would take a second sign itself
    // and "+-5" or "--5" would pass; an empty text or a lone sign fails here too.
    if (first == last || *first < '0' || *first > '9')
        return false;
    // The digits in 64 bits, so that the most negative value fits too.
    std::int64_t magnitude = 0;
    const auto [end, error] = std::from_chars(first, last, magnitude);
    // Too many digits for 64 bits give an error, and anything after the digits ("12a", "1.5")
    // leaves end short of last.
    if (error != std::errc() || end != last)
        return false;
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    // "-2147483648" has magnitude 2147483648, which fits in 64 bits, and becomes INT32_MIN.
    // "2147483648" fails here.
    if (signedValue < INT32_MIN || signedValue > INT32_MAX)
        return false;
    value = static_cast<std::int32_t>(signedValue);
    return true;
}

// The focus moves to another control. Switching to another window or opening
// a menu leaves the focus where it is, to come back to.
bool LeavesBox(const QFocusEvent* event)
{
    return event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
}

bool IsAcceptedCharacter(QChar c)
{
    // A decimal point passes here, but ParseWhole then refuses the text, so Value() reads
    // MinValue.
    return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || QLocale().decimalPoint() == c;
}

// Pasted or dropped text obeys the same character rule as typing.
class NumberCharacters : public QValidator {
public:
    using QValidator::QValidator;
    // Each character is checked. The first refused one beeps and rejects the whole paste or drop,
    // so nothing of it goes in.
    State validate(QString& input, int&) const override
    {
        for (QChar c : input) {
            if (!IsAcceptedCharacter(c)) {
                widgets::Beep();
                return Invalid;
            }
        }
        return Acceptable;
    }
};

} // namespace

TSpinEdit::TSpinEdit(QWidget* parent)
    : QWidget(parent)
    , edit_(new QLineEdit(this))
    , up_(new QToolButton(this))
    , down_(new QToolButton(this))
{
    setFocusPolicy(Qt::StrongFocus);
    // Focus given to the box goes on to the line edit.
    setFocusProxy(edit_);
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* button : {up_, down_}) {
        // The buttons never take the focus; their pressed handler below gives it to the line edit
        // instead.
        button->setFocusPolicy(Qt::NoFocus);
        // Holding a button repeats clicked, so the step repeats.
        button->setAutoRepeat(true);
        button->setIconSize(QSize(6, 6));
    }
    connect(up_, &QToolButton::clicked, this, &TSpinEdit::stepUp);
    connect(down_, &QToolButton::clicked, this, &TSpinEdit::stepDown);
    // Pressing an arrow puts the focus into the box, as a click on it would.
    for (QToolButton* button : {up_, down_}) {
        connect(button, &QToolButton::pressed, this, [this] {
            if (isEnabled() && !edit_->hasFocus())
                edit_->setFocus(Qt::MouseFocusReason);
        });
    }
    connect(edit_, &QLineEdit::textChanged, this, &TSpinEdit::changed);
    edit_->setValidator(new NumberCharacters(edit_));
    // The filter sees keys and focus changes before the line edit does.
    edit_->installEventFilter(this);
}

std::int32_t TSpinEdit::Value() const
{
    std::int32_t value = 0;
    // Empty, signed-only or out-of-range text all read as MinValue.
    return ParseWhole(edit_->text(), value) ? value : minValue_;
}

std::int32_t TSpinEdit::CheckValue(std::int32_t value) const
{
    // Equal limits, the default 0 and 0 included, mean no limit at all.
    if (maxValue_ == minValue_)
        return value;
    if (value < minValue_)
        return minValue_;
    if (value > maxValue_)
        return maxValue_;
    return value;
}

void TSpinEdit::setValue(std::int32_t value)
{
    edit_->setText(QString::number(CheckValue(value)));
}

QString TSpinEdit::text() const
{
    return edit_->text();
}

void TSpinEdit::setText(const QString& text)
{
    edit_->setText(text);
}

void TSpinEdit::stepUp()
{
    const std::int32_t value = Value();
    // The guard keeps value + 1 from overflowing. Text "abc" with limits 5 to 9 reads 5, so the
    // box shows 6.
    setValue(value == INT32_MAX ? value : value + 1);
}

void TSpinEdit::stepDown()
{
    const std::int32_t value = Value();
    setValue(value == INT32_MIN ? value : value - 1);
}

bool TSpinEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            switch (key->key()) {
            case Qt::Key_Up:
                stepUp();
                return true;
            case Qt::Key_Down:
                stepDown();
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // Returning true keeps Enter from the line edit, so it goes no further than the
                // box.
                widgets::Beep();
                return true;
            default:
                break;
            }
            const QString typed = key->text();
            // Keys with no text, control characters such as Backspace, and shortcuts pass on to
            // the line edit unchecked.
            const bool control = typed.isEmpty() || typed.front().category() == QChar::Other_Control
                || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
            if (!control) {
                for (QChar c : typed) {
                    if (!IsAcceptedCharacter(c)) {
                        widgets::Beep();
                        return true;
                    }
                }
            }
        } else if (event->type() == QEvent::FocusOut && LeavesBox(static_cast<QFocusEvent*>(event))) {
            const std::int32_t value = Value();
            // Text that is not a whole number reads as MinValue, which CheckValue keeps, so it
            // stays as typed. Only a number outside the limits is replaced.
            if (CheckValue(value) != value)
                setValue(value);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TSpinEdit::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int buttonWidth = 15;
    const int w = width();
    const int h = height();
    edit_->setGeometry(0, 0, w, h);
    // The buttons lie over the edit's right side; the margin keeps the text from running under
    // them.
    edit_->setTextMargins(0, 0, buttonWidth, 0);
    up_->setGeometry(w - buttonWidth - 2, 2, buttonWidth, h / 2 - 2);
    // The two buttons split the height. At h = 21, up is 8 high from y 2 and down is 9 high from y
    // 10.
    down_->setGeometry(w - buttonWidth - 2, h / 2, buttonWidth, h - h / 2 - 2);
}
