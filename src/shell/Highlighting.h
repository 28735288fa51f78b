#pragma once
// Highlighting by file extension: "user/extensions.txt" maps an extension to a
// highlighter file, or to an outer and an inner one with the patterns between
// which the inner one colours.
#include "base/vopStrings.h"
#include "platform/editor/SynAnySyn.h"
#include "platform/editor/SynMultiSyn.h"

#include <QObject>

#include <string>
#include <vector>

class Workbench;

using vopStrings::SplitCommaText;

class THighlighting : public QObject {
    Q_OBJECT
public:
    explicit THighlighting(Workbench& workbench);

    void ApplyHighlighterFor(const std::string& fileName);
    void LoadHighlighterPair(const std::string& value);
    void Highlighter1Click();
    // What the script member Highlighter does with its text (an extension with its dot).
    void ScriptHighlighter(const std::string& extension) { ApplyHighlighterFor("dummy" + extension); }
    void RemoveHighlighter();

    // The lines of user/extensions.txt: ".ext=highlighter" or ".ext=outer,inner,start,end".
    std::vector<std::string> highlighterMap;
    TSynAnySyn SynAnySyn1, SynAnySyn2;
    TSynMultiSyn SynMultiSyn1;

signals:
    // "Highlighter..." chose an extension: the proposal and completion lists follow it.
    void extensionChosen(const QString& fileName);

private:
    void useHighlighter(bool on);

    Workbench& w_;
    int generation_ = 0;
    std::string applied_;
};
