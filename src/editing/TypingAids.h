#pragma once
// The typing aids: member proposals when "." follows the name of a known
// object (or of an alias of one), and templates put in for a keyword with
// Shift+Space. Both lists follow the current document's extension.
#include "platform/editor/SynAutoComplete.h"

#include <QObject>

#include <string>
#include <vector>

class QKeyEvent;
class TSelectListF;
class TcompletionF;
class Workbench;

class TTypingAids : public QObject {
    Q_OBJECT
public:
    explicit TTypingAids(Workbench& workbench);
    ~TTypingAids() override;

    // "user/propose_" (or "user/complete_") + the name's extension in lower
    // case, without its full stop, + ".txt"; a missing file empties the list.
    void LoadProposals(const std::string& fileName);
    void LoadCompletions(const std::string& fileName);
    // Both, in that order: for a document shown and an extension chosen.
    void LoadLists(const std::string& fileName);
    // No document: nothing to propose or complete.
    void ClearLists();

    void Object1Click();
    void Clearaliases1Click();
    // A "." typed after a known object; true when a member went in in its place.
    bool editorKeyPress(const QKeyEvent& key);

    // "object=member,member", in file order.
    std::vector<std::string> proposalWords;
    // "alias=object", in the order declared; the first line of an alias counts.
    std::vector<std::string> objectAliases;
    TSynAutoComplete completor;
    TcompletionF* completionF = nullptr;
    TSelectListF* SelectListF = nullptr;

private:
    std::string listPath(const char* kind, const std::string& fileName) const;

    Workbench& w_;
};
