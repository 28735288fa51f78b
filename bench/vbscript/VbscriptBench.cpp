// Speed and memory of the script engine: the same scripts run under
// quorvel-vbs, under the VBScript engine of Wine's console script host and,
// as the same algorithm in Lua, under lua5.4, all in this run. Each script
// times itself with Timer (os.clock in Lua) and prints "time SECONDS check
// VALUE"; the check values must agree. A script repeats its work as often
// as its first argument says and prints the time of one round. A row
// repeats the work until one run lasts long enough to measure (Timer counts
// in steps of 1/256 s late in the day), then runs three times and prints
// the minimum and the median.
// Timer is wall-clock time and os.clock processor time, so on a busy
// machine the scripts' own figures favour Lua. The rows against Lua are
// therefore the processor time of the process, measured the same way for
// both: a run of N rounds less a run of one, divided by N - 1, which leaves
// out start-up and compiling; the two take turns, and each ratio to Lua is
// that of one of our runs to the Lua run beside it (the columns give the
// least and the median of those). Wine's figure is its script's own.
// The memory scripts run once a time; their figure is the peak resident size
// of the process.
//   vbscript_bench [--quick]     (--quick skips the Wine peer)
#include <sys/resource.h>
#include <sys/wait.h>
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

constexpr int kRuns = 3;
constexpr double kMinRunSeconds = 0.5; // shortest run whose time is trusted
constexpr double kTimerStep = 1.0 / 256;
constexpr double kMaxReps = 1e8;
constexpr double kKibPerMib = 1024;
constexpr double kTimeTarget = 2.0; // ours / Lua
constexpr double kMemoryTarget = 1.5;

struct Result {
    bool ok = false;
    double seconds = 0; // one round, as the script measured it
    double cpuSeconds = 0; // the command's processes, user and system
    double peakMib = 0; // the largest resident size of the command's processes
    std::string check;
};

bool onPath(const char* tool)
{
    std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

double secondsOf(const timeval& t)
{
    constexpr double kMicro = 1e-6;
    return double(t.tv_sec) + double(t.tv_usec) * kMicro;
}

// Runs a shell command and waits for it; false when it fails. `peakKib`
// receives the largest resident size among the command's processes,
// `cpuSeconds` their processor time.
bool runShell(const std::string& command, long& peakKib, double& cpuSeconds)
{
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    peakKib = usage.ru_maxrss;
    cpuSeconds = secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs a command with its output sent to a file (Wine keeps a pipe open
// through its background processes) and reads "time X check Y" from it.
Result run(const std::string& command, const fs::path& outFile)
{
    Result r;
    long peakKib = 0;
    if (!runShell(command + " > '" + outFile.string() + "' 2>&1", peakKib, r.cpuSeconds))
        return r;
    std::ifstream in(outFile);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    size_t t = text.find("time ");
    size_t c = text.find(" check ");
    if (t == std::string::npos || c == std::string::npos)
        return r;
    r.seconds = std::atof(text.c_str() + t + 5);
    r.peakMib = double(peakKib) / kKibPerMib;
    size_t end = text.find_first_of("\r\n", c + 7);
    r.check = text.substr(c + 7, end == std::string::npos ? std::string::npos : end - c - 7);
    r.ok = true;
    return r;
}

// Minimum and median of kRuns runs.
struct Figures {
    bool ok = false;
    double min = 0, median = 0;
    std::string check;
};

Figures runs(const std::string& command, const fs::path& outFile, double Result::*field)
{
    std::vector<double> values;
    Figures f;
    for (int i = 0; i < kRuns; ++i) {
        Result r = run(command, outFile);
        if (!r.ok)
            return f;
        values.push_back(r.*field);
        f.check = r.check;
    }
    std::sort(values.begin(), values.end());
    f.ok = true;
    f.min = values.front();
    f.median = values[values.size() / 2];
    return f;
}

// The repetitions after which one run lasts at least kMinRunSeconds: grown
// from one until a measured run is long enough.
double calibrate(const std::string& command, const fs::path& outFile)
{
    double reps = 1;
    for (;;) {
        Result r = run(command + " " + std::to_string(long(reps)), outFile);
        if (!r.ok)
            return reps;
        const double total = r.seconds * reps;
        if (total >= kMinRunSeconds || reps >= kMaxReps)
            return reps;
        const double factor = total < kTimerStep ? 100 : std::ceil(kMinRunSeconds * 1.2 / total);
        reps = std::min(kMaxReps, reps * std::max(2.0, factor));
    }
}

// A row's timing of one program: its repetitions, the processor time of
// a run of one round, and the runs of `reps` rounds.
struct Timing {
    std::string command;
    long reps = 0;
    double once = 0;
    std::vector<double> cpu;
    std::string check;
    bool ok = false;
};

// Calibrates the repetitions and measures the quickest of runs of one round.
Timing prepare(const std::string& command, const fs::path& outFile)
{
    Timing t;
    t.command = command;
    t.reps = std::max(2L, long(calibrate(command, outFile)));
    Figures once = runs(command + " 1", outFile, &Result::cpuSeconds);
    t.ok = once.ok;
    t.once = once.min;
    return t;
}

void measure(Timing& t, const fs::path& outFile)
{
    if (!t.ok)
        return;
    Result r = run(t.command + " " + std::to_string(t.reps), outFile);
    t.ok = r.ok;
    t.cpu.push_back(r.cpuSeconds);
    t.check = r.check;
}

double roundOf(const Timing& t, double cpu)
{
    return std::max(0.0, cpu - t.once) / double(t.reps - 1);
}

// The ratios of ours to the peer, each run against the run beside it: the
// speed of this machine drifts between runs, and the quickest run of one and
// the quickest of the other may come from different moments.
Figures pairedRatio(const Timing& ours, const Timing& peer)
{
    Figures f;
    if (!ours.ok || !peer.ok || ours.cpu.size() != peer.cpu.size() || ours.cpu.empty())
        return f;
    std::vector<double> ratios;
    for (std::size_t i = 0; i < ours.cpu.size(); ++i) {
        const double theirs = roundOf(peer, peer.cpu[i]);
        if (theirs <= 0)
            return f;
        ratios.push_back(roundOf(ours, ours.cpu[i]) / theirs);
    }
    std::sort(ratios.begin(), ratios.end());
    f.ok = true;
    f.min = ratios.front();
    f.median = ratios[ratios.size() / 2];
    return f;
}

// Processor time of one round: a run of `reps` rounds less the run of one.
Figures perRound(Timing t)
{
    Figures f;
    if (!t.ok || t.cpu.empty())
        return f;
    std::sort(t.cpu.begin(), t.cpu.end());
    f.ok = true;
    f.min = roundOf(t, t.cpu.front());
    f.median = roundOf(t, t.cpu[t.cpu.size() / 2]);
    f.check = t.check;
    return f;
}

std::string windowsPath(const fs::path& p)
{
    std::string s = "Z:" + p.string();
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
}

// Wine's prefix lives in the user's cache folder, so that the build tree may
// be read-only; without one, in the temporary folder of this run.
fs::path winePrefix(const fs::path& work)
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    fs::path base = cache && *cache ? fs::path(cache) : home && *home ? fs::path(home) / ".cache" : fs::path();
    if (!base.empty()) {
        std::error_code ec;
        fs::create_directories(base / "quorvel", ec);
        if (!ec)
            return base / "quorvel" / "vbscript-bench-wineprefix";
    }
    return work / "wineprefix";
}

// A folder of its own for the outputs of this run.
fs::path makeWorkFolder()
{
    std::string pattern = (fs::temp_directory_path() / "vbscript-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return {};
    return pattern;
}

std::vector<std::string> scriptNames(const fs::path& folder)
{
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".vbs")
            names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string number(bool ok, double v, const char* format)
{
    char buf[32];
    if (!ok)
        return "-";
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

std::string ratio(bool ok, double a, double b)
{
    return number(ok && b > 0, b > 0 ? a / b : 0, "%.2fx");
}

struct Peers {
    bool wine = false, lua = false;
    std::string wineCommand;
};

bool checkAgrees(const Figures& ours, const Figures& peer)
{
    if (!peer.ok || peer.check == ours.check)
        return true;
    std::printf("  check differs: ours %s, peer %s\n", ours.check.c_str(), peer.check.c_str());
    return false;
}

bool timeTable(const fs::path& scripts, const fs::path& out, const Peers& peers)
{
    std::printf("processor time of one round, s (min and median of %d runs; Wine: its own timer); ours/lua run by "
                "run, target <= %.1f\n",
        kRuns, kTimeTarget);
    std::printf("%-12s %9s %9s %9s %10s %9s %9s %11s %11s\n", "script", "ours min", "ours med", "wine s", "wine/ours",
        "lua min", "lua med", "/lua (min)", "/lua (med)");
    bool agree = true;
    for (const auto& name : scriptNames(scripts)) {
        const fs::path vbs = scripts / (name + ".vbs");
        const fs::path lua = scripts / (name + ".lua");
        // Ours and Lua's runs take turns, so that both meet the same load.
        Timing oursRuns = prepare("'" QUORVEL_VBS "' //nologo '" + vbs.string() + "'", out);
        Timing luaRuns;
        if (peers.lua && fs::exists(lua))
            luaRuns = prepare("lua5.4 '" + lua.string() + "'", out);
        for (int i = 0; i < kRuns; ++i) {
            measure(oursRuns, out);
            measure(luaRuns, out);
        }
        Figures ours = perRound(oursRuns);
        if (!ours.ok) {
            std::printf("%-12s quorvel-vbs failed: %s\n", name.c_str(), out.string().c_str());
            agree = false;
            continue;
        }
        Figures w, l = perRound(luaRuns);
        const Figures paired = pairedRatio(oursRuns, luaRuns);
        if (peers.wine) {
            Result once = run(peers.wineCommand + "'" + windowsPath(vbs) + "'", out);
            w = Figures { once.ok, once.seconds, once.seconds, once.check };
        }
        std::printf("%-12s %9s %9s %9s %10s %9s %9s %11s %11s\n", name.c_str(), number(true, ours.min, "%.5f").c_str(),
            number(true, ours.median, "%.5f").c_str(), number(w.ok, w.min, "%.4f").c_str(),
            ratio(w.ok, w.min, ours.median).c_str(), number(l.ok, l.min, "%.5f").c_str(),
            number(l.ok, l.median, "%.5f").c_str(), number(paired.ok, paired.min, "%.2fx").c_str(),
            number(paired.ok, paired.median, "%.2fx").c_str());
        agree = checkAgrees(ours, w) && agree;
        agree = checkAgrees(ours, l) && agree;
        std::fflush(stdout);
    }
    return agree;
}

bool memoryTable(const fs::path& scripts, const fs::path& out, const Peers& peers)
{
    std::printf(
        "\npeak resident size, MiB (min and median of %d runs); target ours/lua <= %.1f\n", kRuns, kMemoryTarget);
    std::printf("%-12s %9s %9s %9s %9s %11s %11s\n", "script", "ours min", "ours med", "lua min", "lua med",
        "/lua (min)", "/lua (med)");
    bool agree = true;
    for (const auto& name : scriptNames(scripts)) {
        const fs::path vbs = scripts / (name + ".vbs");
        const fs::path lua = scripts / (name + ".lua");
        Figures ours = runs("'" QUORVEL_VBS "' //nologo '" + vbs.string() + "'", out, &Result::peakMib);
        if (!ours.ok) {
            std::printf("%-12s quorvel-vbs failed: %s\n", name.c_str(), out.string().c_str());
            agree = false;
            continue;
        }
        Figures l;
        if (peers.lua && fs::exists(lua))
            l = runs("lua5.4 '" + lua.string() + "'", out, &Result::peakMib);
        std::printf("%-12s %9s %9s %9s %9s %11s %11s\n", name.c_str(), number(true, ours.min, "%.1f").c_str(),
            number(true, ours.median, "%.1f").c_str(), number(l.ok, l.min, "%.1f").c_str(),
            number(l.ok, l.median, "%.1f").c_str(), ratio(l.ok, ours.min, l.min).c_str(),
            ratio(l.ok, ours.median, l.median).c_str());
        agree = checkAgrees(ours, l) && agree;
        std::fflush(stdout);
    }
    return agree;
}

} // namespace

int main(int argc, char** argv)
{
    bool quick = argc > 1 && std::string(argv[1]) == "--quick";
    const fs::path work = makeWorkFolder();
    if (work.empty()) {
        std::printf("cannot make a temporary folder\n");
        return 1;
    }
    const fs::path out = work / "out.txt";

    Peers peers;
    peers.wine = !quick && onPath("wine");
    peers.lua = onPath("lua5.4");
    if (quick)
        std::printf("--quick: the Wine peer is skipped\n");
    else if (!peers.wine)
        std::printf("wine is not installed: the Wine peer is skipped (apt-get install wine)\n");
    if (!peers.lua)
        std::printf("lua5.4 is not installed: the Lua peer is skipped (apt-get install lua5.4)\n");
    const std::string prefix = winePrefix(work).string();
    peers.wineCommand = "WINEDEBUG=-all WINEPREFIX='" + prefix + "' wine cscript.exe //nologo ";
    if (peers.wine && !fs::exists(prefix)) {
        std::printf("creating the Wine prefix in %s (once)...\n", prefix.c_str());
        std::fflush(stdout);
        std::string init = "WINEDEBUG=-all WINEPREFIX='" + prefix + "' wineboot -i > /dev/null 2>&1";
        if (std::system(init.c_str()) != 0) {
            std::printf("wineboot failed: the Wine peer is skipped\n");
            peers.wine = false;
        }
    }

    bool agree = timeTable(fs::path(VBS_BENCH_SCRIPTS), out, peers);
    agree = memoryTable(fs::path(VBS_BENCH_MEMORY_SCRIPTS), out, peers) && agree;

    if (peers.wine) {
        std::string kill = "WINEPREFIX='" + prefix + "' wineserver -k > /dev/null 2>&1";
        if (std::system(kill.c_str()) != 0) {
            // The server may already be gone.
        }
    }
    std::error_code ec;
    fs::remove_all(work, ec);
    return agree ? 0 : 1;
}
