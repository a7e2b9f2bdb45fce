/*
 * Builds the drill window as a separate top-level Qt window and publishes it through the global
 * Form3.
 */
#include "drill/Unit3.h"

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* owner)
    : QWidget(owner, Qt::Window)
{
    Form3 = this;
    setWindowTitle(QStringLiteral(" "));
}

void TForm3::BuildPool()
{
}
