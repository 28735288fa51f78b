#pragma once
// The program's own text and file routines. Texts are byte strings, positions
// count from 1 and 0 means "not found". Nothing here converts character sets.
#include "base/Paths.h"
#include "platform/text/CaseTable.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vopStrings {

// The fixed case table, shared with the platform's components.
using textcase::LowCase;
using textcase::LowerCase;
using textcase::SameText;
using textcase::UpCase;
using textcase::UpperCase;

std::size_t FindFrom(std::string_view sought, std::string_view text, std::size_t start);
std::size_t FindFromNoCase(std::string_view sought, std::string_view text, std::size_t start);
std::size_t FindLast(std::string_view sought, std::string_view text);
std::size_t FindLastNoCase(std::string_view sought, std::string_view text);
// The last case-insensitive occurrence that ends before `position`.
std::size_t FindLastBefore(std::string_view sought, std::string_view text, std::size_t position);

// The whole file, unchanged. Throws QuorvelError "Cannot open file <path>",
// saying why when the path names a folder, a pipe, a socket or a device.
std::string ReadFileText(const std::string& path);
// How a file is opened. A path given by anyone is looked at before it is opened,
// as opening a device may already do something; a file that a folder walk has
// just listed as a regular one is opened at once. Either way the open does not
// wait and anything but a regular file is refused.
enum class Opening { LookFirst, Listed };
// The same into `text`, whose memory is used again for file after file.
void ReadFileInto(const std::string& path, std::string& text, Opening opening = Opening::LookFirst);
// A regular file open for reading from start to end; it refuses what
// ReadFileText refuses, with the same errors.
class FileReader {
public:
    explicit FileReader(const std::string& path, Opening opening = Opening::LookFirst);
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;
    // The size when it was opened; the reading goes on to the real end.
    std::size_t size() const { return size_; }
    // Up to `room` bytes into `to`; 0 at the end of the file.
    std::size_t read(char* to, std::size_t room);
    // The rest of the file, handed on piece by piece, so that a caller who
    // keeps it elsewhere never holds a second whole copy.
    void readPieces(const std::function<void(std::string_view)>& put);

private:
    std::string path_;
    int fd_ = -1;
    std::size_t size_ = 0;
};
// Replaces the file's contents by exactly these bytes, keeping its owner, group,
// mode, attributes and other names; through a symbolic link the file it names
// is written (created when missing). Nothing is written over the old contents
// before the new ones are complete elsewhere, so a failed save leaves them.
// Throws QuorvelError "Cannot save <path>: <the system's reason>", naming the
// file that holds the new text when the file was left half written.
void WriteFileText(const std::string& path, std::string_view text);
// The absolute path of an existing file; empty when there is no such file.
std::string LongPathOf(const std::string& path);

using textcase::SplitLines;
// Lines joined with CR LF (or the given line break) after every line, the
// last one included unless finalBreak is false.
std::string JoinLines(
    const std::vector<std::string>& lines, std::string_view lineBreak = "\r\n", bool finalBreak = true);
// The lines of a file; a missing file gives no lines (throws when it exists but cannot be read).
std::vector<std::string> LoadLines(const std::string& path);
void SaveLines(const std::string& path, const std::vector<std::string>& lines);

// --- Folder walks ---

// Appends every file under `folder`, sub-folders walked at their place in the
// listing (names sorted by their bytes), each path joined with one "/". Hidden
// entries (name starting with ".") and entries that are neither files nor
// folders are left out; a link to a file counts as the file, a link to a folder
// is never followed. A folder that cannot be listed contributes nothing. The
// list is not emptied first.
void CollectFiles(const std::string& folder, std::vector<std::string>& list);
// Hands `onFile` each path that CollectFiles would list, in the same order, as
// the walk meets it; the walk stops when `onFile` returns false. False when stopped.
bool ForEachFile(const std::string& folder, const std::function<bool(const std::string&)>& onFile);
// Deletes the paths whose extension (lower-cased, without its full stop) is not
// an item of the comma-separated `extensions`; an empty item keeps files without
// an extension. Nothing happens when either is empty.
void KeepExtensions(std::string_view extensions, std::vector<std::string>& list);
// The same rule for one path at a time.
class ExtensionFilter {
public:
    explicit ExtensionFilter(std::string_view extensions);
    bool keeps(const std::string& path) const;

private:
    std::vector<std::string> items_; // none: every path is kept
};
// Read-only (flag true) takes every write permission from each regular file of
// the tree, hidden ones included; false gives the owner write permission back.
// Links are neither followed nor changed. Failures are not reported.
void SetReadOnlyTree(const std::string& folder, bool flag);
using paths::ExtractFileExt;

// --- HTML scanners ---

// The name (href) attributes of the file's "<a " tags, one a line, joined by CR LF.
// Throws QuorvelError "Cannot open file <path>".
std::string ListAnchorNames(const std::string& path);
std::string ListLinkTargets(const std::string& path);
// For each file in turn (files a folder walk listed): "[", the path, "]",
// CR LF, its name (href) list, CR LF, CR LF. `progress` hears the number of
// files left, this one included, and the path before each file is read. A
// file that cannot be read throws.
std::string ListTagAttributesOfFiles(const std::vector<std::string>& files, std::string_view attribute,
    const std::function<void(std::size_t, const std::string&)>& progress);
// The same, over a text already read.
std::string ListTagAttributes(std::string_view html, std::string_view attribute);
// The value of the attribute in the text of one tag ("<a href=x>"); empty when it
// cannot be read.
std::string TagAttribute(std::string_view name, std::string_view tag);
// The name of the first tag of the text; empty when there is none.
std::string FirstTagName(std::string_view text);
// The text with every tag name in capitals (small letters); the rest unchanged.
std::string UpperTagNames(std::string_view text);
std::string LowerTagNames(std::string_view text);

// --- Colours and name=value lines ---

// A colour value: red in the lowest byte, then green, then blue.
using TColor = std::uint32_t;
// "#RRGGBB" to a colour value; 0 for any other text.
TColor WebColorToColor(std::string_view text);
// A colour value as "#RRGGBB" with upper-case digits.
std::string ColorToWebColor(TColor value);
// Comma text: blanks and commas separate items, double quotes keep blanks
// and commas in an item ("" inside stands for one).
std::vector<std::string> SplitCommaText(std::string_view text);
// The part before (after) the first "="; the whole line when it has none.
std::string NamePart(std::string_view line);
std::string ValuePart(std::string_view line);

// --- Zip blocks: <zip1>text</zip1> ---

// The text's zip blocks in order, each followed by CR LF.
std::string ExtractZipBlocks(std::string_view text);
// The target with the contents of its blocks replaced by those of the
// like-named blocks of the zipper text; tags of the target stay as they are.
std::string MergeZipBlocks(std::string_view target, std::string_view zipper);
// The opening tag of the next free block number, such as "<zip4>".
std::string NextZipTag(std::string_view text);
// The closing tag of an opening tag: "</zip4>" for "<zip4>".
std::string ZipClosingTag(std::string_view openingTag);

} // namespace vopStrings
