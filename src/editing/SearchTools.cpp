#include "editing/SearchTools.h"

#include "base/Workbench.h"
#include "platform/dialogs/UserDialogs.h"
#include "platform/editor/SourceEditor.h"

#include <QString>

#include <charconv>
#include <utility>

namespace {

// A whole number as the user typed it, blanks around it allowed; nothing when
// it is not one.
std::optional<long long> wholeNumber(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

TSearchTools::TSearchTools(Workbench& workbench)
    : w_(workbench)
{
    const std::pair<const char*, void (TSearchTools::*)()> commands[] = {
        { "CharavterPosition1", &TSearchTools::CharavterPosition1Click },
    };
    for (const auto& [name, handler] : commands)
        w_.bindCommand(QString::fromLatin1(name), [this, h = handler] { (this->*h)(); });
}

TSearchTools::~TSearchTools() = default;

void TSearchTools::CharavterPosition1Click()
{
    const auto typed = w_.dialogs().inputBox("Quorvel Search", "Enter character position", "1");
    if (!typed)
        return;
    const auto number = wholeNumber(*typed);
    if (!number || *number <= 0)
        return;
    // Character numbers count every line break as two.
    SourceEditor& editor = w_.editor();
    if (static_cast<unsigned long long>(*number) < editor.textSize())
        editor.setSelStartNumber(static_cast<int>(*number));
    else
        editor.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
}
