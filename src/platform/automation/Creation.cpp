#include "platform/automation/Creation.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <sys/stat.h>

namespace automation {

namespace {
std::map<std::string, Factory>& registry()
{
    static std::map<std::string, Factory> r;
    return r;
}

using CreateFn = int32_t (*)(const char*, Dispatch**);

bool fileExists(const std::string& p)
{
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

[[noreturn]] void cannotCreate()
{
    throw Error(429);
}
} // namespace

void registerClass(std::string_view progId, Factory factory)
{
    registry()[lowerAscii(progId)] = std::move(factory);
}

std::string applicationFolder()
{
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return ".";
    std::string p(buf, size_t(n));
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? "." : p.substr(0, slash);
}

Ref<Dispatch> createObject(std::string_view progId)
{
    auto it = registry().find(lowerAscii(progId));
    if (it != registry().end()) {
        Ref<Dispatch> d = it->second();
        if (!d)
            cannotCreate();
        return d;
    }
    size_t dot = progId.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 >= progId.size())
        cannotCreate();
    std::string lib(progId.substr(0, dot));
    std::string cls(progId.substr(dot + 1));
    // A library name is a plain file name, never a path.
    for (char c : lib)
        if (c == '/' || c == '\0')
            cannotCreate();
    // ProgIDs ignore case; library files are looked for as written and in lower case.
    std::vector<std::string> files { "lib" + lib + ".so" };
    if (lowerAscii(lib) != lib)
        files.push_back("lib" + lowerAscii(lib) + ".so");
    // Beside the executable (the build tree, a portable copy), then where an
    // installed copy keeps its libraries, then the extra folders.
    std::vector<std::string> folders { applicationFolder(), applicationFolder() + "/../lib/quorvel6" };
    if (const char* env = std::getenv("QUORVEL_COMPONENT_PATH")) {
        std::string_view rest(env);
        while (!rest.empty()) {
            size_t c = rest.find(':');
            std::string_view part = rest.substr(0, c);
            if (!part.empty())
                folders.emplace_back(part);
            if (c == std::string_view::npos)
                break;
            rest.remove_prefix(c + 1);
        }
    }
    std::vector<std::string> candidates;
    for (const std::string& folder : folders)
        for (const std::string& file : files)
            candidates.push_back(folder + "/" + file);
    for (const std::string& path : candidates) {
        if (!fileExists(path))
            continue;
        void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h)
            continue;
        // Libraries stay loaded: objects they made may outlive any caller.
        auto create = reinterpret_cast<CreateFn>(::dlsym(h, "QuorvelCreateObject"));
        if (!create || !::dlsym(h, "DllGetClassObject") || !::dlsym(h, "DllCanUnloadNow"))
            continue;
        Dispatch* out = nullptr;
        if (create(cls.c_str(), &out) != 0 || !out)
            continue;
        Ref<Dispatch> r(out);
        out->release(); // the entry point handed over one reference
        return r;
    }
    cannotCreate();
}

} // namespace automation
