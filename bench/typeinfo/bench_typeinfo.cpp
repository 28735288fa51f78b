// Times, on a generated library of 300 dual interfaces with 50 members each:
// reading the file's bytes (the peer), opening it with the reader, listing all
// members as declarations (GetAll) and building the viewer's tree, each with
// the file parsed every time; then a script's way of listing every type with
// a call of its own, with the parsed library kept between calls against the
// same calls parsing the file each time (the peer).
// Run: build/bench/bench_typeinfo (each figure is the best of seven runs; the
// listing one at a time that parses each time runs once).
#include "mirtle/Zembrix.h"
#include "typeinfo/ModelFile.h"
#include "typeinfo/ModelTree.h"
#include "typeinfo/TypeLibraryOutline.h"

#include <QApplication>
#include <QTreeWidget>

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>

namespace {

double bestOf(int runs, const std::function<void()>& f)
{
    double best = 1e30;
    for (int k = 0; k < runs; ++k) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

std::string gunzip(const char* path)
{
    gzFile in = gzopen(path, "rb");
    if (!in)
        return {};
    std::string out;
    char buf[65536];
    int n;
    while ((n = gzread(in, buf, sizeof buf)) > 0)
        out.append(buf, size_t(n));
    gzclose(in);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string bytes = gunzip(BIG_TLB_GZ);
    if (bytes.empty()) {
        std::fprintf(stderr, "cannot read %s\n", BIG_TLB_GZ);
        return 1;
    }
    const std::string path = "/tmp/quorvel-bench-big.tlb";
    std::ofstream(path, std::ios::binary) << bytes;
    const int runs = 7;
    // The figures up to the viewer's tree are those of a first reading.
    const size_t cacheCapacity = typelib::TypeLibrary::SetLoadCacheCapacity(0);

    size_t readSize = 0;
    const double tRead = bestOf(runs, [&] {
        FILE* f = std::fopen(path.c_str(), "rb");
        std::string s(bytes.size(), '\0');
        readSize = f ? std::fread(s.data(), 1, s.size(), f) : 0;
        if (f)
            std::fclose(f);
    });
    size_t types = 0;
    const double tOpen = bestOf(runs, [&] { types = typelib::TypeLibrary::Load(path)->types.size(); });
    size_t members = 0;
    const double tGetAll = bestOf(runs, [&] { members = mirtle::ListMembers(path, 111, "", "").size(); });
    typeinfo::Outline outline;
    const double tOutline = bestOf(runs, [&] {
        outline.clear();
        typeinfo::AppendOutline(*typelib::TypeLibrary::Load(path), outline);
    });
    QTreeWidget tree;
    const double tTree = bestOf(runs, [&] {
        typeinfo::Outline o;
        typeinfo::AppendOutline(*typelib::TypeLibrary::Load(path), o);
        models::ModelRead read;
        std::vector<int> lastAt;
        for (const auto& [level, text] : o) {
            lastAt.resize(size_t(level) + 1);
            read.nodes.push_back({ level == 0 ? -1 : lastAt[size_t(level) - 1], level, text });
            lastAt[size_t(level)] = int(read.nodes.size()) - 1;
        }
        models::FillTree(&tree, read);
    });

    // A script that asks for the members of one type after another.
    const std::vector<std::string> names = mirtle::GetToplevel(path);
    size_t lines = 0;
    auto eachTypeAlone = [&] {
        lines = 0;
        for (const std::string& name : names)
            lines += mirtle::ListMembers(path, 111, "", name).size();
    };
    const double tEachUncached = bestOf(1, eachTypeAlone);
    typelib::TypeLibrary::SetLoadCacheCapacity(cacheCapacity);
    const double tEachCached = bestOf(runs, eachTypeAlone);

    std::printf(
        "library: %zu bytes, %zu types, %zu member lines, %zu tree nodes\n", readSize, types, members, outline.size());
    std::printf("read bytes      %9.3f ms (peer)\n", tRead * 1e3);
    std::printf("open (parse)    %9.3f ms  %7.1f x read\n", tOpen * 1e3, tOpen / tRead);
    std::printf("GetAll          %9.3f ms  %7.2f x open   %.0f members/s\n", tGetAll * 1e3, tGetAll / tOpen,
        double(members) / tGetAll);
    std::printf("  formatting    %9.3f us a member\n", (tGetAll - tOpen) / double(members) * 1e6);
    std::printf("viewer outline  %9.3f ms  %7.1f x read\n", tOutline * 1e3, tOutline / tRead);
    std::printf("viewer tree     %9.3f ms  %7.1f x read\n", tTree * 1e3, tTree / tRead);
    std::printf("each type alone: %zu calls, %zu member lines\n", names.size(), lines);
    std::printf("  parsed each call %9.3f ms (peer)\n", tEachUncached * 1e3);
    std::printf("  library kept     %9.3f ms  %7.3f x peer  %.3f ms a call\n", tEachCached * 1e3,
        tEachCached / tEachUncached, tEachCached / double(names.size()) * 1e3);
    std::remove(path.c_str());
    return 0;
}
