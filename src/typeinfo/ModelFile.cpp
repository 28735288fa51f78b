#include "typeinfo/ModelFile.h"

#include "base/vopStrings.h"

namespace models {

ModelRead ReadModelLines(const std::vector<std::string>& lines)
{
    ModelRead read;
    auto& nodes = read.nodes;
    for (const std::string& line : lines) {
        const size_t indent = line.find_first_not_of("\t ");
        const int depth = int(indent == std::string::npos ? line.size() : indent);
        ModelNode node;
        node.text = line.substr(size_t(depth));
        node.level = depth;
        if (nodes.empty()) {
            node.level = 0;
        } else {
            const int last = int(nodes.size()) - 1;
            const ModelNode& previous = nodes[size_t(last)];
            if (depth == previous.level) {
                node.parent = previous.parent;
            } else if (depth == previous.level + 1) {
                node.parent = last;
            } else if (depth > previous.level) {
                read.error = "Invalid level (" + std::to_string(depth) + ") for item \"" + node.text + "\"";
                return read;
            } else {
                // Shallower: a sibling of the ancestor on the line's level.
                int ancestor = previous.parent;
                while (nodes[size_t(ancestor)].level > depth)
                    ancestor = nodes[size_t(ancestor)].parent;
                node.parent = nodes[size_t(ancestor)].parent;
            }
        }
        nodes.push_back(std::move(node));
    }
    return read;
}

ModelRead ReadModelText(std::string_view text)
{
    return ReadModelLines(vopStrings::SplitLines(text));
}

std::string WriteModel(const std::vector<std::pair<int, std::string>>& nodes)
{
    std::string out;
    for (const auto& [level, text] : nodes) {
        out.append(size_t(level), '\t');
        out += text;
        out += "\r\n";
    }
    return out;
}

std::string ModelFileName(const std::string& chosen)
{
    const std::string ext = vopStrings::ExtractFileExt(chosen);
    return chosen.substr(0, chosen.size() - ext.size()) + ".txt";
}

} // namespace models
