/*
 * Builds the lesson editor window: a lesson number spin box limited to 1–999 (starting at 1),
 * three buttons, and a pointer to itself in the global Form2.
 */
#include "editor/Unit2.h"

#include "widgets/Controls.h"
#include "widgets/SpinEdit.h"

#include <QLabel>
#include <QPushButton>

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* owner)
    : QWidget(owner, Qt::Window)
    , Label1(new QLabel(QStringLiteral("Lekce"), this))
    , Button1(new QPushButton(QStringLiteral("Uložit"), this))
    , ELekce(new TSpinEdit(this))
    , Button2(new QPushButton(QStringLiteral("Načti"), this))
    , Button3(new QPushButton(QStringLiteral("Konec"), this))
{
    // Set on each construction, so Form2 names the window built last.
    Form2 = this;
    setWindowTitle(QStringLiteral("Nová"));
    ELekce->setMinValue(1);
    ELekce->setMaxValue(999);
    ELekce->setValue(1);
}

void TForm2::ClearGrid()
{
}
