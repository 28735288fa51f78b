#pragma once
// Model files: an outline of names, one node a line, each line indented by one
// tab per level. No widgets here.
#include <string>
#include <string_view>
#include <vector>

namespace models {

struct ModelNode {
    int parent = -1; // index of the parent node in the list; -1 for a top-level node
    int level = 0;
    std::string text;
};

struct ModelRead {
    std::vector<ModelNode> nodes; // in file order; parents come before their children
    std::string error; // empty, or the message of the line that could not be placed
};

// Places the lines by their indentation (tabs and blanks count one each). A line
// more than one level deeper than the line before it stops the reading; the
// nodes read so far are kept and `error` says which line it was.
ModelRead ReadModelLines(const std::vector<std::string>& lines);
ModelRead ReadModelText(std::string_view text);

// Nodes in tree order, each a level and a text, as a model file's contents:
// one tab per level, every line ended by CR LF.
std::string WriteModel(const std::vector<std::pair<int, std::string>>& nodes);

// The chosen file name with its extension replaced by ".txt" (or ".txt" added).
std::string ModelFileName(const std::string& chosen);

} // namespace models
