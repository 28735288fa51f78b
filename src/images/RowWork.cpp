#include "images/RowWork.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace images {

namespace {

constexpr std::size_t kPixelsWorthThreads = std::size_t(1) << 18;

} // namespace

unsigned WorkersFor(std::size_t pixels, int rows)
{
    if (pixels < kPixelsWorthThreads || rows < 2)
        return 1;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return std::min(cores, unsigned(rows));
}

void EachRow(int rows, unsigned workers, const std::function<void(int)>& row)
{
    std::atomic<int> next { 0 };
    auto work = [&] {
        for (int y; (y = next.fetch_add(1)) < rows;)
            row(y);
    };
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < workers; ++i) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break; // the rows left go to the threads there are
        }
    }
    work();
    for (std::thread& t : helpers)
        t.join();
}

} // namespace images
