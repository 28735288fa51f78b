#include "platform/memory/UnsetBytes.h"

#include <exception>

namespace largeblocks {

std::size_t fillUnset(std::string& text, std::size_t size, const FillBytes& fill)
{
    text.clear();
    // The operation handed to resize_and_overwrite must not throw: an error is
    // carried out of it and raised once the text has a size again.
    std::exception_ptr failed;
    text.resize_and_overwrite(size, [&](char* to, std::size_t room) noexcept {
        try {
            return fill(to, room);
        } catch (...) {
            failed = std::current_exception();
            return std::size_t(0);
        }
    });
    if (failed)
        std::rethrow_exception(failed);
    return text.size();
}

} // namespace largeblocks
