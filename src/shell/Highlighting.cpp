#include "shell/Highlighting.h"

#include "base/Documents.h"
#include "base/Paths.h"
#include "base/Workbench.h"
#include "base/vopStrings.h"
#include "platform/dialogs/UserDialogs.h"

namespace {

// The items of a map value with inner highlighters: the outer one, then the
// name, start and end pattern of each inner one.
constexpr std::size_t kOneInner = 4;
constexpr std::size_t kTwoInner = 7;
constexpr std::size_t kSecondInner = 4;

} // namespace

THighlighting::THighlighting(Workbench& workbench)
    : QObject(&workbench.mainWindow())
    , SynMultiSyn1(SynAnySyn1, SynAnySyn2, SynAnySyn3)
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
    if (loadHighlighters(items)) {
        useHighlighter(true);
        w_.setStatusText(0, PathToQString(items[0]));
        return;
    }
    applied_.clear();
    useHighlighter(false);
}

std::string THighlighting::highlighterFile(const std::string& name) const
{
    return w_.userPath("highlighters/" + name + ".ini");
}

bool THighlighting::loadHighlighters(const std::vector<std::string>& items)
{
    const bool withInner = items.size() == kOneInner || items.size() == kTwoInner;
    if (items.size() != 1 && !withInner)
        return false;
    std::vector<std::string> names { items[0] };
    if (withInner)
        names.push_back(items[1]);
    if (items.size() == kTwoInner)
        names.push_back(items[kSecondInner]);
    for (const std::string& name : names)
        if (!paths::IsFile(highlighterFile(name)))
            return false;
    SynAnySyn1.LoadFromFile(highlighterFile(items[0]));
    SynMultiSyn1.clearScheme();
    if (withInner) {
        SynAnySyn2.LoadFromFile(highlighterFile(items[1]));
        SynMultiSyn1.setScheme(items[2], items[3]);
    }
    if (items.size() == kTwoInner) {
        SynAnySyn3.LoadFromFile(highlighterFile(items[kSecondInner]));
        SynMultiSyn1.setSecondScheme(items[kSecondInner + 1], items[kSecondInner + 2]);
    }
    return true;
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
