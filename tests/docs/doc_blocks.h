// The XML examples of a markdown file and their marks.
//
// Every fenced ```xml block is an example, marked by an HTML comment on the line before it:
//   <!-- live: CASE [XPATH] -->  the block is the document the live case CASE produces, or
//                                 the element XPATH selects in that case's transcript;
//   <!-- host: KIND -->           a document a host writes, of a kind the test names, only
//                                 parsed.
#pragma once

#include <string>
#include <vector>

namespace docexamples {

struct Block {
    enum Kind { Live, Host, Unmarked };
    std::string file;  // as shown in messages, e.g. docs/protocol.md
    int line = 0;      // line of the block's first XML line
    Kind kind = Unmarked;
    std::string name;    // live case or host kind
    std::string select;  // the XPath of a live block, empty: the case's last answer
    std::string text;    // the XML of the block
};

struct DocFile {
    std::vector<Block> blocks;
    std::vector<std::string> problems;  // marks that mark no block, unclosed blocks
};

DocFile ReadDocFile(const std::string& path, const std::string& shownName);

}  // namespace docexamples
