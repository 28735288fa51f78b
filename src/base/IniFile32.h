#pragma once
// The program's own ini store: the file held as its lines, every read a scan of
// those lines, every write a rewrite of the whole file (CR LF after each line).
// Section names match without regard to case, keys match exactly.
#include <cstdint>
#include <string>
#include <vector>

class TIniFile32 {
public:
    // Loads the file when it exists; a missing file gives an empty store.
    // Throws QuorvelError when the file exists but cannot be read.
    explicit TIniFile32(std::string fileName);

    std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
    std::int32_t ReadInteger(const std::string& section, const std::string& key, std::int32_t def) const;
    bool ReadBool(const std::string& section, const std::string& key, bool def) const;

    // Each write rewrites the file; a failed rewrite throws QuorvelError and the
    // store keeps the change.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, std::int32_t value);
    void WriteBool(const std::string& section, const std::string& key, bool value);

    // The list operations need a target; null throws QuorvelAssertion.
    void ReadSections(std::vector<std::string>* target) const;
    void ReadSectionValues(const std::string& section, std::vector<std::string>* target) const;
    void WriteSectionValues(const std::string& section, const std::vector<std::string>& source);
    void EraseSection(const std::string& section);
    // EraseSection, then WriteSectionValues, with the file written once at the
    // end: a failed write leaves the file as it was, never without the section.
    // Empty lines at the end of the file go, so that the section written there
    // again has the one empty line before it that a new section gets.
    void ReplaceSection(const std::string& section, const std::vector<std::string>& source);

    const std::string& FileName() const { return fileName_; }
    const std::vector<std::string>& Lines() const { return lines_; }

    // The integer rules of ReadInteger on a text of their own; nothing when the
    // text is no valid 32-bit number.
    static bool ParseInteger(const std::string& text, std::int32_t& value);

private:
    // Index of the section's header line, or -1.
    long findSection(const std::string& section) const;
    void rewrite();

    std::string fileName_;
    std::vector<std::string> lines_;
    // While set, a change marks the file stale instead of rewriting it.
    bool deferWrites_ = false;
    bool stale_ = false;
};
