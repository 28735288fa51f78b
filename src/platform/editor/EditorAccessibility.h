#pragma once

#include <functional>

class QObject;
class QWidget;

namespace editoraccessibility {

// Qt makes an accessibility interface for every widget it shows, screen
// reader or not, and the editor widget's own interface counts the characters
// from the start of the text to the caret at every caret move and repaint:
// at the end of a large document that is most of a keystroke's or a jump's
// cost. While no screen reader listens, editors of `className` get a plain
// interface; when one starts listening, the plain ones are dropped so that
// the widget's own interface, which reads the text, takes their place.
void useWidgetTextInterfaceOnlyWhenListened(const char* className);

// Whether a screen reader listens now.
bool screenReaderListening();

// Calls `changed` whenever a screen reader starts or stops listening, for as
// long as `context` lives.
void whenListeningChanges(QObject* context, std::function<void()> changed);

// Whether `editor` has the widget's own text interface now (for tests).
bool hasTextInterface(QWidget* editor);

} // namespace editoraccessibility
