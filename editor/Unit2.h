#pragma once
// The lesson editor window.
#include <QWidget>

class QLabel;
class QPushButton;
class TSpinEdit;

class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget* owner);

    QLabel* Label1;
    QPushButton* Button1; // "Uložit"
    TSpinEdit* ELekce;
    QPushButton* Button2; // "Načti"
    QPushButton* Button3; // "Konec"

    // Empties every cell below the header and scrolls to the first row.
    void ClearGrid();

    bool FNotLoaded = false;
    bool FNew = false;
    bool FWords = true;
};

extern TForm2* Form2;
