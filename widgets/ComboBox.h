// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Combo box with an editable text and a drop-down list in the classic look:
// list rows of a fixed height, and on dropping down the row that holds the
// box's text is the highlighted one (none when no row does).
#include <QComboBox>

namespace widgets {

class ComboBox : public QComboBox {
    Q_OBJECT
public:
    ComboBox(int itemHeight, QWidget* parent = nullptr);

    // The row the list highlights for the text: the first that holds exactly
    // this text, else the first that holds it in another letter case, else -1.
    int rowOfText() const;

    void showPopup() override;
};

} // namespace widgets
