// The class zembrix as a component: scripts create it as "mirtle.zembrix" and
// call its methods by name; each listing comes back as a new collection.
#include "mirtle/Zembrix.h"

#include "platform/automation/Dispatch.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include <cstdio>

using namespace automation;

namespace {

// Standard codes of type-library failures.
constexpr int32_t kCannotLoadLibrary = int32_t(0x80029C4A);
constexpr int32_t kElementNotFound = int32_t(0x8002802B);
constexpr int32_t kClassNotRegistered = int32_t(0x80040154);

struct Member {
    DispId id;
    const char* name;
};

void showAbout()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) {
        // A host without windows has nowhere to show the window.
        std::printf("%s\n", mirtle::kAboutText);
        std::fflush(stdout);
        return;
    }
    QDialog box(QApplication::activeWindow(),
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    box.setWindowTitle(QStringLiteral("About mirtle"));
    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(new QLabel(QString::fromUtf8(mirtle::kAboutText)));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    box.exec();
}

Variant collectionOf(const std::vector<std::string>& texts)
{
    Ref<Collection> c(new Collection);
    for (const std::string& t : texts)
        c->add(Variant::str(t));
    return Variant::object(c.get());
}

// An argument a script left out arrives as an error value or not at all.
std::string textArg(Args args, size_t k)
{
    if (k >= args.size() || args[k]->type() == vtError)
        return {};
    return args[k]->toText();
}

class Zembrix : public Dispatch {
public:
    DispId getIdOfName(std::string_view name) override
    {
        for (const auto& m : mirtle::kListingMethods)
            if (iequals(name, m.name))
                return m.dispId;
        if (iequals(name, "GetCoClasses"))
            return mirtle::kDispGetCoClasses;
        if (iequals(name, "GetToplevel"))
            return mirtle::kDispGetToplevel;
        if (iequals(name, "About"))
            return mirtle::kDispAbout;
        return kDispIdUnknown;
    }

    void invoke(DispId id, InvokeKind, Args args, Variant* result) override
    {
        try {
            for (const auto& m : mirtle::kListingMethods) {
                if (m.dispId == id) {
                    requireArgs(args, 1, 2);
                    setResult(result,
                        collectionOf(mirtle::ListMembers(textArg(args, 0), m.code, m.prefix, textArg(args, 1))));
                    return;
                }
            }
            switch (id) {
            case mirtle::kDispGetCoClasses:
                requireArgs(args, 1, 1);
                setResult(result, collectionOf(mirtle::GetCoClasses(textArg(args, 0))));
                return;
            case mirtle::kDispGetToplevel:
                requireArgs(args, 1, 1);
                setResult(result, collectionOf(mirtle::GetToplevel(textArg(args, 0))));
                return;
            case mirtle::kDispAbout:
                requireArgs(args, 0, 0);
                showAbout();
                return;
            default:
                throwNoMember();
            }
        } catch (const typelib::TypeLibError& e) {
            const std::string message = e.what();
            const bool loading = message.rfind("Error loading type library", 0) == 0;
            throw Error(loading ? kCannotLoadLibrary : kElementNotFound, message, "mirtle.zembrix");
        }
    }

    std::string typeName() const override { return "zembrix"; }
};

} // namespace

#define MIRTLE_EXPORT extern "C" __attribute__((visibility("default")))

MIRTLE_EXPORT int32_t QuorvelCreateObject(const char* className, Dispatch** out)
{
    if (!out || !className || !iequals(className, "zembrix"))
        return kClassNotRegistered;
    *out = new Zembrix;
    (*out)->addRef();
    return 0;
}

// The class holds no state, so the library can always be unloaded; there is no
// registry to write to, creation goes by the library's file name.
MIRTLE_EXPORT int32_t DllCanUnloadNow()
{
    return 0;
}
MIRTLE_EXPORT int32_t DllGetClassObject(const void*, const void*, void** out)
{
    if (out)
        *out = nullptr;
    return kClassNotRegistered;
}
MIRTLE_EXPORT int32_t DllRegisterServer()
{
    return 0;
}
MIRTLE_EXPORT int32_t DllUnregisterServer()
{
    return 0;
}
