#pragma once
// Where a window goes that must not hide the text it is about: the replace
// question and the regular-expression find window.
#include <QPoint>
#include <QRect>
#include <QSize>

class SourceEditor;

namespace matchplacement {

// The line of `position` on the screen, from the position's left edge, one
// pixel wide; the editor scrolls the caret into view first.
QRect LineOnScreen(SourceEditor& editor, long position);

// Beside the line: above it when the line is in the lower third of the
// window, else below it; left-aligned with the position, kept inside the
// window's right edge (centred on a window narrower than the dialog).
QPoint BesideLine(const QRect& window, const QSize& dialog, int x, int lineTop, int lineBottom);

} // namespace matchplacement
