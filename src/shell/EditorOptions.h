#pragma once
// The small commands that change how the editor and the window look.
#include <QObject>

class TQuorvelF;

class TEditorOptions : public QObject {
    Q_OBJECT
public:
    explicit TEditorOptions(TQuorvelF& window);

    void Small1Click();
    void Medium1Click();
    void Large1Click();
    void TabWidth1Click();
    void HorizontalScrollWidth1Click();
    void Linenumberdigits1Click();
    void SelectionModeNormal1Click();
    void SelectionModeLine1Click();
    void SeelctionModeColumn1Click();
    void EditBar1Click();
    void BrowserBar1Click();
    void ScriptBox1Click();
    void DocumentSize1Click();
    void About1Click();
    void editorStatusChange(int line, int column);

private:
    TQuorvelF& w_;
};
