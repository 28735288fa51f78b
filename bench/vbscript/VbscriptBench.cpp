// Speed of the script engine: the same scripts run under quorvel-vbs, under
// the VBScript engine of Wine's console script host and, as the same
// algorithm in Lua, under lua5.4, all in this run. Each script times itself
// with Timer (os.clock in Lua) and prints "time SECONDS check VALUE", so no
// process start-up is counted; the check values must agree. A script repeats
// its work as often as its first argument says and prints the time of one
// round: Timer is a Single and counts in steps of 1/256 s late in the day,
// so fast runs are repeated until they last long enough to measure.
//   vbscript_bench [--quick]     (--quick skips the Wine peer)
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Result {
    bool ok = false;
    double seconds = 0;
    std::string check;
};

bool onPath(const char* tool)
{
    std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Runs a command with its output sent to a file (Wine keeps a pipe open
// through its background processes) and reads "time X check Y" from it.
Result run(const std::string& command, const fs::path& outFile)
{
    std::string cmd = command + " > '" + outFile.string() + "' 2>&1";
    Result r;
    if (std::system(cmd.c_str()) != 0)
        return r;
    std::ifstream in(outFile);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    size_t t = text.find("time ");
    size_t c = text.find(" check ");
    if (t == std::string::npos || c == std::string::npos)
        return r;
    r.seconds = std::atof(text.c_str() + t + 5);
    size_t end = text.find_first_of("\r\n", c + 7);
    r.check = text.substr(c + 7, end == std::string::npos ? std::string::npos : end - c - 7);
    r.ok = true;
    return r;
}

Result best(int runs, const std::string& command, const fs::path& outFile)
{
    Result b;
    for (int i = 0; i < runs; ++i) {
        Result r = run(command, outFile);
        if (!r.ok)
            return r;
        if (!b.ok || r.seconds < b.seconds)
            b = r;
    }
    return b;
}

// Best of several runs, each repeating the script's work so that one run
// lasts about half a second.
Result bestRepeated(int runs, const std::string& command, const fs::path& outFile)
{
    Result once = run(command + " 1", outFile);
    if (!once.ok)
        return once;
    int reps = int(std::min(1000.0, std::ceil(0.5 / std::max(once.seconds, 1.0 / 256))));
    return best(runs, command + " " + std::to_string(std::max(reps, 1)), outFile);
}

std::string windowsPath(const fs::path& p)
{
    std::string s = "Z:" + p.string();
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    bool quick = argc > 1 && std::string(argv[1]) == "--quick";
    const fs::path scripts(VBS_BENCH_SCRIPTS);
    const fs::path work = fs::path(VBS_BENCH_WORK);
    fs::create_directories(work);
    const fs::path out = work / "out.txt";

    bool haveWine = !quick && onPath("wine");
    bool haveLua = onPath("lua5.4");
    if (quick)
        std::printf("--quick: the Wine peer is skipped\n");
    else if (!haveWine)
        std::printf("wine is not installed: the Wine peer is skipped (apt-get install wine)\n");
    if (!haveLua)
        std::printf("lua5.4 is not installed: the Lua peer is skipped (apt-get install lua5.4)\n");
    const std::string prefix = (work / "wineprefix").string();
    std::string wine = "WINEDEBUG=-all WINEPREFIX='" + prefix + "' wine cscript.exe //nologo ";
    if (haveWine && !fs::exists(work / "wineprefix")) {
        std::printf("creating the Wine prefix (once)...\n");
        std::fflush(stdout);
        std::string init = "WINEDEBUG=-all WINEPREFIX='" + prefix + "' wineboot -i > /dev/null 2>&1";
        if (std::system(init.c_str()) != 0) {
            std::printf("wineboot failed: the Wine peer is skipped\n");
            haveWine = false;
        }
    }

    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(scripts))
        if (e.path().extension() == ".vbs")
            names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());

    std::printf("%-12s %10s %10s %12s %10s %12s\n", "script", "ours s", "wine s", "wine/ours", "lua s", "ours/lua");
    bool mismatch = false;
    for (const auto& name : names) {
        const fs::path vbs = scripts / (name + ".vbs");
        const fs::path lua = scripts / (name + ".lua");
        Result ours = bestRepeated(3, "'" QUORVEL_VBS "' //nologo '" + vbs.string() + "'", out);
        if (!ours.ok) {
            std::printf("%-12s quorvel-vbs failed: %s\n", name.c_str(), out.string().c_str());
            mismatch = true;
            continue;
        }
        Result w, l;
        if (haveWine)
            w = best(1, wine + "'" + windowsPath(vbs) + "'", out);
        if (haveLua && fs::exists(lua))
            l = bestRepeated(3, "lua5.4 '" + lua.string() + "'", out);
        auto seconds = [](const Result& r) {
            char buf[32];
            if (!r.ok)
                return std::string("-");
            std::snprintf(buf, sizeof buf, "%.4f", r.seconds);
            return std::string(buf);
        };
        auto ratio = [](bool ok, double a, double b) {
            char buf[32];
            if (!ok)
                return std::string("-");
            std::snprintf(buf, sizeof buf, "%.1fx", a / std::max(b, 1e-3));
            return std::string(buf);
        };
        std::printf("%-12s %10s %10s %12s %10s %12s\n", name.c_str(), seconds(ours).c_str(), seconds(w).c_str(),
            ratio(w.ok, w.seconds, ours.seconds).c_str(), seconds(l).c_str(),
            ratio(l.ok, ours.seconds, l.seconds).c_str());
        for (const Result* p : { &w, &l })
            if (p->ok && p->check != ours.check) {
                std::printf("  check differs: ours %s, peer %s\n", ours.check.c_str(), p->check.c_str());
                mismatch = true;
            }
        std::fflush(stdout);
    }
    if (haveWine) {
        std::string kill = "WINEPREFIX='" + prefix + "' wineserver -k > /dev/null 2>&1";
        if (std::system(kill.c_str()) != 0) {
            // The server may already be gone.
        }
    }
    return mismatch ? 1 : 0;
}
