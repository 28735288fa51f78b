#include "platform/typelib/PeResource.h"

#include "platform/typelib/TypeLib.h"

#include <cstdint>
#include <string>
#include <vector>

namespace typelib {

namespace {

[[noreturn]] void fail(const std::string& what)
{
    throw TypeLibError(what);
}

class Pe {
public:
    explicit Pe(std::string_view d)
        : d_(d)
    {
    }

    uint32_t u32(uint64_t off) const
    {
        need(off, 4);
        uint32_t v = 0;
        for (int k = 3; k >= 0; --k)
            v = v << 8 | uint8_t(d_[size_t(off) + size_t(k)]);
        return v;
    }
    uint16_t u16(uint64_t off) const
    {
        need(off, 2);
        return uint16_t(uint8_t(d_[size_t(off)]) | uint8_t(d_[size_t(off) + 1]) << 8);
    }
    void need(uint64_t off, uint64_t len) const
    {
        if (off > d_.size() || len > d_.size() - off)
            fail("the PE file is damaged (an offset lies outside the file)");
    }

    struct Section {
        uint32_t va, vsize, raw, rawSize;
    };

    void readHeaders()
    {
        const uint32_t peOff = u32(0x3C);
        if (u32(peOff) != 0x00004550)
            fail("not a PE file (no PE signature)");
        const uint64_t coff = uint64_t(peOff) + 4;
        const unsigned sectionCount = u16(coff + 2);
        const unsigned optSize = u16(coff + 16);
        const uint64_t opt = coff + 20;
        const uint16_t magic = u16(opt);
        uint64_t dirs;
        uint32_t dirCount;
        if (magic == 0x10B) {
            dirCount = u32(opt + 92);
            dirs = opt + 96;
        } else if (magic == 0x20B) {
            dirCount = u32(opt + 108);
            dirs = opt + 112;
        } else {
            fail("the PE file has an unknown optional header");
        }
        if (dirCount <= 2 || dirs + 3 * 8 > opt + optSize)
            fail("the PE file has no resources");
        resourceRva_ = u32(dirs + 2 * 8);
        resourceSize_ = u32(dirs + 2 * 8 + 4);
        if (resourceRva_ == 0 || resourceSize_ == 0)
            fail("the PE file has no resources");
        const uint64_t table = opt + optSize;
        need(table, uint64_t(sectionCount) * 40);
        for (unsigned k = 0; k < sectionCount; ++k) {
            const uint64_t s = table + uint64_t(k) * 40;
            sections_.push_back({ u32(s + 12), u32(s + 8), u32(s + 20), u32(s + 16) });
        }
        fileOffset(resourceRva_, 16);
    }

    // The file offset of `len` bytes at a relative virtual address.
    uint64_t fileOffset(uint64_t rva, uint64_t len) const
    {
        for (const Section& s : sections_) {
            if (rva >= s.va && rva - s.va < s.rawSize && len <= s.rawSize - (rva - s.va)) {
                const uint64_t off = uint64_t(s.raw) + (rva - s.va);
                need(off, len);
                return off;
            }
        }
        fail("the PE file is damaged (an address lies in no section)");
    }

    // An offset relative to the start of the resource section.
    uint64_t res(uint64_t off, uint64_t len) const
    {
        if (off > resourceSize_ || len > resourceSize_ - off)
            fail("the PE file's resources are damaged");
        return fileOffset(resourceRva_ + off, len);
    }

    struct Entry {
        uint32_t name;
        uint32_t target;
    };
    std::vector<Entry> directory(uint32_t off) const
    {
        const uint64_t d = res(off, 16);
        const unsigned count = unsigned(u16(d + 12)) + u16(d + 14);
        const uint64_t e = res(uint64_t(off) + 16, uint64_t(count) * 8);
        std::vector<Entry> entries;
        for (unsigned k = 0; k < count; ++k)
            entries.push_back({ u32(e + k * 8), u32(e + k * 8 + 4) });
        return entries;
    }

    bool nameIs(uint32_t name, std::string_view wanted) const
    {
        if (!(name & 0x80000000u))
            return false;
        const uint32_t off = name & 0x7FFFFFFFu;
        const unsigned len = u16(res(off, 2));
        if (len != wanted.size())
            return false;
        const uint64_t chars = res(uint64_t(off) + 2, uint64_t(len) * 2);
        for (unsigned k = 0; k < len; ++k) {
            uint16_t c = u16(chars + k * 2);
            if (c >= 'a' && c <= 'z')
                c = uint16_t(c - 'a' + 'A');
            if (c != uint8_t(wanted[k]))
                return false;
        }
        return true;
    }

    std::string_view bytes(uint64_t off, uint64_t len) const { return d_.substr(size_t(off), size_t(len)); }

private:
    std::string_view d_;
    std::vector<Section> sections_;
    uint32_t resourceRva_ = 0, resourceSize_ = 0;
};

constexpr uint32_t kSubdirectory = 0x80000000u;

} // namespace

bool IsPeFile(std::string_view bytes)
{
    return bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z';
}

std::string_view FindPeResource(std::string_view bytes, std::string_view type, int id)
{
    Pe pe(bytes);
    pe.readHeaders();
    const std::string missing = "the file holds no type library";
    uint32_t typeDir = 0;
    bool found = false;
    for (const auto& e : pe.directory(0)) {
        if ((e.target & kSubdirectory) && pe.nameIs(e.name, type)) {
            typeDir = e.target & ~kSubdirectory;
            found = true;
            break;
        }
    }
    if (!found)
        fail(missing);
    found = false;
    uint32_t nameDir = 0;
    for (const auto& e : pe.directory(typeDir)) {
        if ((e.target & kSubdirectory) && !(e.name & 0x80000000u) && int(e.name) == id) {
            nameDir = e.target & ~kSubdirectory;
            found = true;
            break;
        }
    }
    if (!found)
        fail("the file holds no type library number " + std::to_string(id));
    // The first language there is; the leaf points at the data's address and size.
    for (const auto& e : pe.directory(nameDir)) {
        if (e.target & kSubdirectory)
            continue;
        const uint64_t leaf = pe.res(e.target, 16);
        const uint32_t rva = pe.u32(leaf), size = pe.u32(leaf + 4);
        return pe.bytes(pe.fileOffset(rva, size), size);
    }
    fail(missing);
}

} // namespace typelib
