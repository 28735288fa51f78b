#include "shell/Highlighting.h"

#include "base/Documents.h"
#include "base/Paths.h"
#include "base/Workbench.h"
#include "base/vopStrings.h"
#include "platform/dialogs/UserDialogs.h"

THighlighting::THighlighting(Workbench& workbench)
    : QObject(&workbench.mainWindow())
    , SynMultiSyn1(SynAnySyn1, SynAnySyn2)
    , w_(workbench)
{
    w_.bindCommand("Highlighter1", [this] { Highlighter1Click(); });
    connect(&w_.docs(), &TDocuments::documentShown, this, [this](const QString&) {
        ApplyHighlighterFor(w_.docs().currentFileName());
        w_.editor().ensureStyled(generation_);
    });
    connect(&w_.docs(), &TDocuments::documentsClosed, this, [this] { RemoveHighlighter(); });
}

void THighlighting::ApplyHighlighterFor(const std::string& fileName)
{
    const std::string ext = vopStrings::LowerCase(paths::ExtractFileExt(fileName));
    for (const std::string& line : highlighterMap) {
        const auto eq = line.find('=');
        const std::string key = eq == std::string::npos ? line : line.substr(0, eq);
        if (!vopStrings::SameText(key, ext))
            continue;
        const std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
        if (!value.empty())
            LoadHighlighterPair(value);
        return;
    }
}

void THighlighting::useHighlighter(bool on)
{
    SourceEditor& e = w_.editor();
    if (on)
        SynMultiSyn1.refreshStyles(e.font());
    e.useLexer(on ? &SynMultiSyn1 : nullptr);
    e.ensureStyled(generation_);
}

void THighlighting::RemoveHighlighter()
{
    if (!applied_.empty() || w_.editor().lexer()) {
        applied_.clear();
        ++generation_;
    }
    w_.setStatusText(0, QString());
    useHighlighter(false);
}

void THighlighting::LoadHighlighterPair(const std::string& value)
{
    w_.setStatusText(0, QString());
    // Documents coloured with another set-up are coloured again when shown.
    if (value != applied_) {
        applied_ = value;
        ++generation_;
    }
    const std::vector<std::string> items = SplitCommaText(value);
    auto file = [this](const std::string& name) { return w_.userPath("highlighters/" + name + ".ini"); };
    auto exists = [](const std::string& path) { return paths::IsFile(path); };
    if (items.size() == 1 && exists(file(items[0]))) {
        SynAnySyn1.LoadFromFile(file(items[0]));
        SynMultiSyn1.clearScheme();
        useHighlighter(true);
        w_.setStatusText(0, PathToQString(items[0]));
        return;
    }
    if (items.size() == 4 && exists(file(items[0])) && exists(file(items[1]))) {
        SynAnySyn1.LoadFromFile(file(items[0]));
        SynAnySyn2.LoadFromFile(file(items[1]));
        SynMultiSyn1.setScheme(items[2], items[3]);
        useHighlighter(true);
        w_.setStatusText(0, PathToQString(items[0]));
        return;
    }
    applied_.clear();
    useHighlighter(false);
}

void THighlighting::Highlighter1Click()
{
    auto answer = w_.dialogs().inputBox("Quorvel Highlighting", "Enter file extension:", "");
    if (!answer || answer->empty())
        return;
    // A leading full stop is dropped, so "htm" and ".htm" are the same; of a
    // name with more full stops ("tar.gz") the part after the last one counts.
    std::string entry = *answer;
    if (entry.front() == '.')
        entry.erase(0, 1);
    const std::string name = "dummy." + entry;
    ApplyHighlighterFor(name);
    emit extensionChosen(PathToQString(name));
}
