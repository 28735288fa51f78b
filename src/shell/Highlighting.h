#pragma once
// Highlighting by file extension: "user/extensions.txt" maps an extension to a
// highlighter file, or to an outer one and one or two inner ones, each with the
// patterns between which it colours.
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

    // The lines of user/extensions.txt: ".ext=highlighter", ".ext=outer,inner,start,end"
    // or ".ext=outer,inner,start,end,second inner,start,end".
    std::vector<std::string> highlighterMap;
    TSynAnySyn SynAnySyn1, SynAnySyn2, SynAnySyn3;
    TSynMultiSyn SynMultiSyn1;

signals:
    // "Highlighter..." chose an extension: the proposal and completion lists follow it.
    void extensionChosen(const QString& fileName);

private:
    void useHighlighter(bool on);
    std::string highlighterFile(const std::string& name) const;
    // Loads what a map value names, when it has a known number of items and
    // every highlighter file it names exists.
    bool loadHighlighters(const std::vector<std::string>& items);

    Workbench& w_;
    int generation_ = 0;
    std::string applied_;
};
