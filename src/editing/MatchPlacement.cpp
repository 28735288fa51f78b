/*
 * Places a dialog beside an editor line so that it does not cover it. LineOnScreen turns a
 * document position into a screen rectangle one pixel wide and as tall as the line, and BesideLine
 * derives the dialog's top-left corner from that rectangle and the window's client area.
 */
#include "editing/MatchPlacement.h"

#include "platform/editor/SourceEditor.h"

namespace matchplacement {

namespace {

using SB = QsciScintillaBase;
constexpr int kGap = 4;

} // namespace

QRect LineOnScreen(SourceEditor& editor, long position)
{
    // Scrolling first makes the point queries below describe a visible place.
    editor.SendScintilla(SB::SCI_SCROLLCARET);
    const QPoint at(int(editor.SendScintilla(SB::SCI_POINTXFROMPOSITION, 0L, position)),
        int(editor.SendScintilla(SB::SCI_POINTYFROMPOSITION, 0L, position)));
    const long line = editor.SendScintilla(SB::SCI_LINEFROMPOSITION, position);
    const int height = int(editor.SendScintilla(SB::SCI_TEXTHEIGHT, line));
    return QRect(editor.viewport()->mapToGlobal(at), QSize(1, height));
}

QPoint BesideLine(const QRect& window, const QSize& dialog, int x, int lineTop, int lineBottom)
{
    const int right = window.left() + window.width();
    int left = 0;
    if (window.width() <= dialog.width())
        left = window.left() - (dialog.width() - window.width()) / 2;
    else
        left = x + dialog.width() > right ? right - dialog.width() : x;
    // Two thirds of the height, to the nearest pixel.
    const int lowerThird = window.top() + (window.height() * 2 + 1) / 3;
    // For a window at top 0 and 600 high the limit is 400: a line ending at 450 puts the dialog
    // above it, 4 pixels clear.
    const int top = lineBottom > lowerThird ? lineTop - dialog.height() - kGap : lineBottom + kGap;
    return { left, top };
}

} // namespace matchplacement
