/*
 * Compares the names a run was given with those in the device's catalogue XML and builds the
 * message for a mismatch. Known names are collected from the child elements in catalogue order,
 * matched exactly, and searched for the closest one only once a match has failed. An empty string
 * means no problem when parameter names are checked. File parameters are checked separately, by
 * trying to open each path. Nothing is kept between calls.
 */
#include "rack/run_checks.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "shell/translation.h"
#include "vex/strings.h"
#include "vex/xmldef.h"
#include "view/device_view.h"

namespace {

std::string Lower(const std::string& text) {
    std::string lower = text;
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 0x7F give where char is signed.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Levenshtein distance kept in a single row: before pass i, row[j] is the cost of turning the
// first i - 1 characters of a into the first j of b. For "cat" and "cut" the row goes 0 1 2 3, 1 0
// 1 2, 2 1 1 2, 2 2 2 1, so the result is 1.
size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // Saved before it is overwritten, since the next column needs the previous pass's
            // value as its diagonal.
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::vector<std::string> Names(const XmlObject& parent, const char* tag) {
    std::vector<std::string> names;
    for (const XmlObject* child : parent.FindObjects(tag))
        names.push_back(child->GetAttributeValue(xmldef::name, ""));
    return names;
}

bool EndsWith(const std::string& text, const std::string& end) {
    // The length test comes first because the unsigned subtraction would wrap for a shorter text.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::string NearestName(const std::string& name, const std::vector<std::string>& candidates) {
    std::string nearest;
    size_t best = 0;
    for (const std::string& candidate : candidates) {
        const size_t distance = EditDistance(Lower(name), Lower(candidate));
        // The strict comparison lets the earliest candidate win a tie.
        if (nearest.empty() || distance < best) {
            nearest = candidate;
            best = distance;
        }
    }
    return nearest;
}

const XmlObject* FindTestEntry(const XmlObject& device, const std::string& test) {
    for (const XmlObject* entry : device.FindObjects(xmldef::test))
        if (entry->GetAttributeValue(xmldef::name, "") == test)
            return entry;
    return nullptr;
}

std::string CheckParameterNames(const XmlObject& test, const ParameterValues& values) {
    const std::vector<std::string> known = Names(test, xmldef::parameter);
    for (const auto& value : values) {
        // The match is case-sensitive although the suggestion is not: "loops" given for "Loops" is
        // refused, with "Loops" suggested at distance 0.
        if (std::find(known.begin(), known.end(), value.first) != known.end())
            continue;
        const std::string testName = test.GetAttributeValue(xmldef::name, "");
        const std::string nearest = NearestName(value.first, known);
        if (nearest.empty())
            return strprintf(
                Tr("unknown parameter %s of test %s; the test takes no parameters").c_str(),
                value.first.c_str(), testName.c_str());
        std::string problem =
            strprintf(Tr("unknown parameter %s of test %s; did you mean %s?\nthe parameters of "
                         "%s:")
                          .c_str(),
                      value.first.c_str(), testName.c_str(), nearest.c_str(), testName.c_str());
        for (const XmlObject* parameter : test.FindObjects(xmldef::parameter))
            problem += "\n  " + DescribeParameter(*parameter);
        // Only the first unknown name is reported.
        return problem;
    }
    return "";
}

std::string UnknownTestProblem(const XmlObject& device, const std::string& test) {
    const std::string deviceName = device.GetAttributeValue(xmldef::name, "");
    const std::vector<std::string> known = Names(device, xmldef::test);
    const std::string nearest = NearestName(test, known);
    if (nearest.empty())
        return strprintf(Tr("unknown test %s of device %s; it has no tests").c_str(), test.c_str(),
                         deviceName.c_str());
    std::string problem =
        strprintf(Tr("unknown test %s of device %s; did you mean %s?\nthe tests of %s:").c_str(),
                  test.c_str(), deviceName.c_str(), nearest.c_str(), deviceName.c_str());
    for (const std::string& name : known)
        problem += "\n  " + name;
    return problem;
}

std::vector<std::string> UnreadableFileParameters(const ParameterValues& values) {
    std::vector<std::string> problems;
    for (const auto& value : values) {
        // An empty value names no file, so it is not opened.
        if (!EndsWith(value.first, "FileName") || value.second.empty())
            continue;
        std::FILE* file = std::fopen(value.second.c_str(), "r");
        if (file != nullptr) {
            std::fclose(file);
            continue;
        }
        problems.push_back(value.first + ": " + value.second + ": " + std::strerror(errno));
    }
    return problems;
}
