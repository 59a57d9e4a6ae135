// XmlObject parse + serialise against pugixml's own load + save, on a 1 MiB catalogue-like
// document (devices with tests with parameters and attributes); and parse time against the
// attribute count of one element.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <string>

#include "vex/xml_object.h"

namespace {

// Adds whole devices until the text reaches minimumSize, so the result is well-formed and ends a
// little above that size. Each device holds 7 tests of 3 parameters, 21 in all.
std::string MakeCatalogue(size_t minimumSize) {
    std::string text = "<catalog version=\"8.2.0\">";
    for (int device = 0; text.size() < minimumSize; ++device) {
        // The escaped ampersand here and the escaped angle brackets below give the parser entities
        // to decode and the writer characters to escape.
        text += "<device name=\"rack" + std::to_string(device) +
                "\" caption=\"Rack &amp; enclosures\" description=\"Server rack of blade and "
                "power supply enclosures\" class=\"RackDevice\">";
        for (int test = 0; test < 7; ++test) {
            text += "<test name=\"test" + std::to_string(test) +
                    "\" caption=\"Firmware validation\" description=\"Checks a chassis "
                    "controller's firmware revision against a minimum &lt;rev&gt;\" quick=\"1\" "
                    "destructive=\"0\" interactive=\"0\" requiresMedia=\"0\" loop=\"1\">";
            for (int parameter = 0; parameter < 3; ++parameter) {
                text += "<parameter name=\"chassisNo" + std::to_string(parameter) +
                        "\" caption=\"Chassis Number\" type=\"int\" min=\"0\" max=\"255\" "
                        "defaultValue=\"0\">Chassis number in the rack</parameter>";
            }
            text += "<property name=\"status\" caption=\"Status\" value=\"OK\"/></test>";
        }
        text += "</device>";
    }
    text += "</catalog>";
    return text;
}

// Built on the first call and then shared, so the benchmarks that use it work on the same text of
// at least 1,048,576 bytes.
const std::string& Catalogue() {
    static const std::string text = MakeCatalogue(1 << 20);
    return text;
}

void BM_XmlObjectParseAndSerialise(benchmark::State& state) {
    const std::string& text = Catalogue();
    for (auto _ : state) {
        XmlObject document(text);
        std::string out = document.GetXmlString();
        benchmark::DoNotOptimize(out.data());
    }
    // Counts the input once per iteration although the text is both read and written, as
    // BM_PugixmlLoadAndSave does, so the two rates compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The two halves separately, to see where the time goes.
void BM_XmlObjectParse(benchmark::State& state) {
    const std::string& text = Catalogue();
    for (auto _ : state) {
        // The document is destroyed at the end of each iteration, so freeing the tree counts as
        // parse time.
        XmlObject document(text);
        benchmark::DoNotOptimize(&document);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_XmlObjectSerialise(benchmark::State& state) {
    const std::string& text = Catalogue();
    // Parsed once outside the loop, so only GetXmlString and the release of its string are timed.
    XmlObject document(text);
    for (auto _ : state) {
        std::string out = document.GetXmlString();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_PugixmlLoad(benchmark::State& state) {
    const std::string& text = Catalogue();
    for (auto _ : state) {
        pugi::xml_document document;
        // load_buffer parses a copy of its own, which leaves the shared catalogue unchanged for
        // the next iteration.
        document.load_buffer(text.data(), text.size());
        benchmark::DoNotOptimize(&document);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

class StringWriter : public pugi::xml_writer {
  public:
    // pugixml hands over the output in pieces, so each call must append rather than assign.
    void write(const void* data, size_t size) override {
        out.append(static_cast<const char*>(data), size);
    }
    std::string out;
};

void BM_PugixmlLoadAndSave(benchmark::State& state) {
    const std::string& text = Catalogue();
    for (auto _ : state) {
        pugi::xml_document document;
        document.load_buffer(text.data(), text.size());
        StringWriter writer;
        // Raw format without a declaration writes no indentation, line breaks or XML header, so
        // the time goes to the content alone.
        document.save(writer, "", pugi::format_raw | pugi::format_no_declaration);
        benchmark::DoNotOptimize(writer.out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// One element with N distinct attributes: the duplicate-name check must stay linear, so
// time per attribute stays flat from 8 to 100,000 (it grew with N before).
void BM_XmlObjectParseAttributes(benchmark::State& state) {
    const auto count = static_cast<size_t>(state.range(0));
    // A count of 3 gives an element e with the attributes a0, a1 and a2, each holding the same
    // one-letter value; distinct names keep the input free of duplicates.
    std::string text = "<e";
    for (size_t i = 0; i < count; ++i)
        text += " a" + std::to_string(i) + "=\"v\"";
    text += "/>";
    for (auto _ : state) {
        XmlObject document(text);
        benchmark::DoNotOptimize(&document);
    }
    // One item is one attribute, so a flat item rate over the sizes means linear parse time.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}

BENCHMARK(BM_XmlObjectParseAttributes)
    ->Arg(8)
    ->Arg(16)
    ->Arg(17)
    ->Arg(1000)
    ->Arg(8000)
    ->Arg(32000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_XmlObjectParseAndSerialise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlLoadAndSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlObjectParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlObjectSerialise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlLoad)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
