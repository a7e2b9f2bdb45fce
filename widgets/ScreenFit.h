// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Windows placed where they were designed, but never partly off the screen.
class QWidget;

namespace widgets {

// Call once from a window's constructor, after its designed move() and
// resize(). When the window is first shown (before it appears), it is moved,
// if need be, so that it lies within the available area of its screen
// (without the panels), as far as its size allows: at QT_SCALE_FACTOR=2 on
// a 1600 x 1200 screen, for instance, windows designed for a larger one. A
// window that fits where it was designed stays there.
void KeepOnScreen(QWidget* window);

// For a window with no designed place (a top-level child of its owner, the
// learning overview): call once, after its resize() to the size it would
// like. When it is first shown (before it appears), it is shrunk to the
// available area of its owner's screen, no smaller than its minimum size,
// centred over its owner, and moved, if need be, to lie within that area.
void FitOverOwner(QWidget* window);

// Moves window, shown or about to be, as KeepOnScreen does at its first
// showing: within the available area of its screen as far as its size
// allows. A dialog calls it after QDialog placed it over its parent (which
// allows for the frame on one side only).
void MoveOnScreen(QWidget* window);

} // namespace widgets
