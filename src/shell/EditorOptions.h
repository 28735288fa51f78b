#pragma once
// The small commands that change how the editor looks and behaves.
#include <QObject>

#include <functional>

class Workbench;

class TEditorOptions : public QObject {
    Q_OBJECT
public:
    explicit TEditorOptions(Workbench& workbench);

    void Small1Click();
    void Medium1Click();
    void Large1Click();
    void TabWidth1Click();
    void HorizontalScrollWidth1Click();
    void Linenumberdigits1Click();
    void SelectionModeNormal1Click();
    void SelectionModeLine1Click();
    void SeelctionModeColumn1Click();
    void editorStatusChange(int line, int column);
    // Whether the shown document has unsaved changes, which the caret's
    // panel says too.
    std::function<bool()> currentModified;
    // The Edit menu's editor commands are enabled as the editor allows them.
    void Edit1Popup();
    // The commands that work on a document are greyed while there is none:
    // no document open and no text typed. Filename also wants a named one.
    void enableDocumentCommands();

private:
    void setDocumentCommands(bool enabled);

    Workbench& w_;
};
