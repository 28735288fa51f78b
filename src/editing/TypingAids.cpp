/*
 * Creates the completion and object-choice dialogs under the main window, binds the "Object1" and
 * "Clearaliases1" commands and registers a key handler with the editor. When a document is shown,
 * its path reloads proposalWords and the completor's list; when documents close, both are cleared.
 * A typed "." looks up the word before the caret in proposalWords, through objectAliases, and
 * offers its members in the completion dialog. Object1Click adds an "alias=object" line from the
 * selection and a chosen object name, and only Clearaliases1Click empties those lines.
 */
#include "editing/TypingAids.h"

#include "base/Documents.h"
#include "base/Paths.h"
#include "base/Workbench.h"
#include "base/vopStrings.h"
#include "editing/HelperTexts.h"
#include "editing/SelectListF.h"
#include "platform/dialogs/UserDialogs.h"
#include "platform/editor/CompletionForm.h"
#include "platform/editor/SourceEditor.h"

#include <QKeyEvent>

namespace {

// The same character triggers the proposal and leads the inserted member.
constexpr char kMemberStart = '.';

} // namespace

TTypingAids::TTypingAids(Workbench& workbench)
    : completor(workbench.editor())
    , w_(workbench)
{
    // Both dialogs get the main window as their Qt parent, so the defaulted destructor does not
    // delete them.
    completionF = new TcompletionF(&w_.mainWindow());
    SelectListF = new TSelectListF(&w_.mainWindow());

    using Handler = void (TTypingAids::*)();
    static const std::pair<const char*, Handler> commands[] = {
        { "Object1", &TTypingAids::Object1Click },
        { "Clearaliases1", &TTypingAids::Clearaliases1Click },
    };
    for (const auto& [name, handler] : commands)
        w_.bindCommand(QString::fromLatin1(name), [this, h = handler] { (this->*h)(); });

    w_.editor().addKeyHandler([this](QKeyEvent& key) { return editorKeyPress(key); });
    TDocuments& docs = w_.docs();
    connect(&docs, &TDocuments::documentShown, this, [this](const QString& path) { LoadLists(QStringToPath(path)); });
    connect(&docs, &TDocuments::documentsClosed, this, &TTypingAids::ClearLists);
}

TTypingAids::~TTypingAids() = default;

std::string TTypingAids::listPath(const char* kind, const std::string& fileName) const
{
    std::string ext = vopStrings::LowerCase(paths::ExtractFileExt(fileName));
    if (!ext.empty())
        ext.erase(0, 1);
    // Example: "Page.ASP" gives ".asp", then "asp", then "user/propose_asp.txt"; a name without an
    // extension gives "user/propose_.txt".
    return w_.userPath(std::string("user/") + kind + "_" + ext + ".txt");
}

void TTypingAids::LoadProposals(const std::string& fileName)
{
    // Emptied first: a file that cannot be read leaves nothing of the last one.
    proposalWords.clear();
    proposalWords = vopStrings::LoadLines(listPath("propose", fileName));
}

void TTypingAids::LoadCompletions(const std::string& fileName)
{
    completor.AutoCompleteList.clear();
    completor.AutoCompleteList = vopStrings::LoadLines(listPath("complete", fileName));
}

void TTypingAids::LoadLists(const std::string& fileName)
{
    // A list that cannot be read is reported and stays empty; the other still loads.
    w_.runCommand([&] { LoadProposals(fileName); });
    w_.runCommand([&] { LoadCompletions(fileName); });
}

void TTypingAids::ClearLists()
{
    proposalWords.clear();
    completor.AutoCompleteList.clear();
}

bool TTypingAids::editorKeyPress(const QKeyEvent& key)
{
    // Only a "." typed without Ctrl, Alt or Meta is handled; Shift is allowed.
    if (key.text() != QLatin1Char(kMemberStart)
        || (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    SourceEditor& e = w_.editor();
    const std::string word = helpertexts::WordBeforeCaret(e.lineBytes(e.caretLine() - 1), e.caretColumn());
    // Each early false lets the editor type the "." itself.
    if (word.empty())
        return false;
    const auto members = helpertexts::MembersFor(word, proposalWords, objectAliases);
    if (!members)
        return false;
    completionF->setItems(*members);
    completionF->placeAt(e.caretScreenPoint());
    // Cancelling the list also lets the "." go in as typed.
    if (!w_.dialogs().showModal(*completionF))
        return false;
    const std::string member = completionF->selectedItem();
    if (member.empty())
        return false;
    // The "." goes in together with the member, because returning true keeps the key itself from
    // being typed.
    w_.PutText(kMemberStart + member);
    return true;
}

void TTypingAids::Object1Click()
{
    const std::string alias = w_.editor().selectedBytes();
    // The selected text becomes the alias; without it, or with no proposals loaded, there is
    // nothing to declare.
    if (alias.empty() || proposalWords.empty())
        return;
    std::vector<std::string> names;
    for (const std::string& line : proposalWords)
        if (std::string name = helpertexts::ProposalName(line); !name.empty())
            names.push_back(std::move(name));
    SelectListF->setNames(names);
    if (!w_.dialogs().showModal(*SelectListF))
        return;
    const std::string object = SelectListF->selectedName();
    // The first declaration of an alias stays in force until the aliases are cleared.
    if (object.empty() || helpertexts::LineNamed(alias, objectAliases))
        return;
    // Stored as "alias=object", the format the member lookup reads from objectAliases.
    objectAliases.push_back(alias + "=" + object);
}

void TTypingAids::Clearaliases1Click()
{
    objectAliases.clear();
}
