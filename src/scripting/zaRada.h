#pragma once
// The program's one automation object, named "editor" in scripts and offered
// to local pages as window.external. It keeps nothing of its own: every call
// acts on the editor, the documents and the panels as they are at that moment,
// so scripts, pages and the user always see each other's changes.
#include "platform/automation/Dispatch.h"
#include "platform/browser/ExternalObject.h"

#include <QColor>

#include <string>
#include <vector>

class TScriptHost;
class Workbench;

// Identity of the object's interface, for clients that bind by identifier.
namespace zarada {
constexpr const char* kLibraryId = "{2DA0A55D-B1BB-4E53-BC16-45C1EB4AB525}";
constexpr const char* kInterfaceId = "{D0925FA1-97F1-4410-9970-D51C40F6960A}";
constexpr const char* kClassId = "{6432DA6A-E853-4B28-97CB-EBB413B435FA}";
constexpr const char* kProgId = "Quorvel.zaRada";
// A failure inside a member reaches the caller with this number and the
// failure's message as the description.
constexpr int32_t kMemberFailed = static_cast<int32_t>(0x8000FFFF);
// The largest text a member takes or gives: a larger one, or a file larger
// than this for LoadString, is refused with "Out of memory" (error 7) before
// any work, so that no call spends minutes on a text no one can edit.
constexpr std::size_t kMaxTextBytes = std::size_t(1) << 30;
constexpr int32_t kOutOfMemory = 7;
// The members in interface order; a member's dispatch identifier is its
// position from 1.
constexpr int kMemberCount = 71;
const char* memberName(int id);
} // namespace zarada

class TzaRada : public automation::Dispatch, public ExternalObject {
public:
    TzaRada(Workbench& workbench, TScriptHost& host);

    // Scripts reach no window once it is gone; calls then fail cleanly.
    void detach();

    // Lines a script appends are gathered and go into the editor in one
    // insert before anything else reads or changes the program: any other
    // member, a question of the engine's own, the end of the run.
    void flushAppends();

    automation::DispId getIdOfName(std::string_view name) override;
    void invoke(automation::DispId id, automation::InvokeKind kind, automation::Args args,
        automation::Variant* result) override;
    std::string typeName() const override { return "IzaRada"; }
    const void* classKey() const override;

    // The largest text a member accepts (kMaxTextBytes); tests lower it.
    void setTextLimit(std::size_t bytes) { textLimit_ = bytes; }

    bool isMethod(const std::string& name) const override;
    ExternalValue getProperty(const std::string& name) override;
    void putProperty(const std::string& name, const std::string& value) override;
    ExternalValue callMethod(const std::string& name, const std::vector<std::string>& args) override;

private:
    automation::Variant call(automation::DispId id, automation::InvokeKind kind, automation::Args args);
    Workbench& workbench() const;
    void refuseHugeText(std::size_t bytes) const;

    Workbench* w_;
    TScriptHost& host_;
    // The colour dialog starts at the colour chosen last.
    QColor colorDialogColor_ = Qt::black;
    std::vector<std::string> pendingAppends_;
    std::size_t textLimit_ = zarada::kMaxTextBytes;
};
