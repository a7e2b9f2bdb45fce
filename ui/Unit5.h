// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The About box: shown beside the main window, hidden by "OK" or its close box.
#include <QDialog>

class QLabel;
class QPushButton;
namespace widgets {
class Panel;
}

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* owner);

    widgets::Panel* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* OKButton = nullptr;

    // Shows the box centred on the screen (not modal); a box that is open
    // already only comes to the front.
    void ShowCentred();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OKButtonClick();
};

extern TAboutBox* AboutBox;
