/*
 * Splits a markdown file into its fenced XML blocks in one pass over the lines, pairing each block
 * with the mark directly above it. Faults are collected as problems while reading goes on, so one
 * call can report several.
 */
#include "doc_blocks.h"

#include <fstream>
#include <regex>

namespace docexamples {

DocFile ReadDocFile(const std::string& path, const std::string& shownName) {
    DocFile doc;
    std::ifstream in(path);
    if (!in) {
        doc.problems.push_back(shownName + ": cannot be read");
        return doc;
    }
    static const std::regex mark(R"(^<!--\s*(live|host):\s*(\S+)\s*(.*?)\s*-->\s*$)");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);

    for (size_t i = 0; i < lines.size(); ++i) {
        std::smatch m;
        const bool marked = std::regex_match(lines[i], m, mark);
        // A marked line looks for its fence on the next line; an unmarked line is itself tested as
        // a fence.
        const size_t fence = marked ? i + 1 : i;
        if (fence >= lines.size() || lines[fence] != "```xml") {
            if (marked)
                doc.problems.push_back(shownName + ":" + std::to_string(i + 1) +
                                       ": the mark is not followed by a ```xml block");
            continue;
        }
        Block block;
        block.file = shownName;
        block.line = static_cast<int>(fence) + 2;
        if (marked) {
            block.kind = m[1] == "live" ? Block::Live : Block::Host;
            block.name = m[2];
            block.select = m[3];
        }
        size_t end = fence + 1;
        for (; end < lines.size() && lines[end] != "```"; ++end)
            block.text += lines[end] + "\n";
        if (end == lines.size())
            doc.problems.push_back(shownName + ":" + std::to_string(fence + 1) +
                                   ": the block is not closed");
        doc.blocks.push_back(block);
        i = end;
    }
    return doc;
}

}  // namespace docexamples
