// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Unit5.h"

#include "widgets/Controls.h"
#include "widgets/FormBuilding.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

// Set by the constructor, so it points at the most recently built box; the header makes it
// reachable from other windows.
TAboutBox* AboutBox = nullptr;

using widgets::OnEvent;
using widgets::Place;

namespace {

// Top-left alignment keeps each label's text at its rectangle's corner, so the fixed geometries
// below decide where the text sits whatever the label's height.
QLabel* MakeLabel(const QString& text, QWidget* parent, const char* name, const QRect& geometry)
{
    auto* label = Place(new QLabel(text, parent), name, geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

// With CustomizeWindowHint the title bar shows only the hints listed, so the fixed-size box gets a
// title, system menu and close button but no minimise or maximise buttons.
TAboutBox::TAboutBox(QWidget* owner)
    : QDialog(owner,
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
            | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    AboutBox = this;
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    // Not modal: the main window stays usable while the box is shown.
    setModal(false);
    widgets::ApplyFormLook(this, widgets::DesignFont(8, false));
    setFixedSize(224, 153);

    // The panel's 12-point font reaches the three labels, which are its children; the OK button
    // sets its own.
    Panel1 = Place(new widgets::Panel(this, widgets::Panel::Bevel::RaisedInLoweredOut), "Panel1", {8, 8, 209, 113});
    Panel1->setFont(widgets::DesignFont(12, false));

    Label1 = MakeLabel(QStringLiteral("Petr Dvořák"), Panel1, "Label1", {35, 16, 130, 20});
    Label3 = MakeLabel(QStringLiteral("ver. 1.11"), Panel1, "Label3", {67, 64, 62, 20});
    Label4 = MakeLabel(QStringLiteral("17. 12. 2006"), Panel1, "Label4", {56, 85, 88, 20});

    OKButton = Place(new QPushButton(QStringLiteral("OK"), this), "OKButton", {79, 124, 75, 25});
    OKButton->setFont(widgets::DesignFont(10, true));
    // As default button, OK takes Enter, the only key besides its click and the close box that
    // hides the box.
    OKButton->setDefault(true);
    OKButton->setAutoDefault(true);
    OnEvent(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);
}

void TAboutBox::ShowCentred()
{
    // A box that is open already only comes to the front. Otherwise: the
    // frame is known once the window is shown; centre the whole window.
    const bool wasVisible = isVisible();
    show();
    // Only a box that was hidden is centred, so one the user has moved stays put when asked again.
    // The frame size includes the title bar: on a 1920-wide screen with a 240-wide frame, x
    // becomes 840.
    if (QScreen* screen = this->screen(); screen && !wasVisible) {
        const QRect area = screen->geometry();
        const QSize outer = frameGeometry().size();
        move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
    }
    raise();
    activateWindow();
}

void TAboutBox::keyPressEvent(QKeyEvent* event)
{
    // Escape does not close the box; only "OK" and the close box do.
    if (event->key() == Qt::Key_Escape) {
        // Accepting and returning skips QDialog's handler, which would reject the dialog on
        // Escape.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TAboutBox::OKButtonClick()
{
    // Hiding keeps the object alive, so ShowCentred can show the same box again.
    hide();
}
