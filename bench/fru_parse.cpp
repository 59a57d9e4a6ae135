// FRU image parsing speed: ParseFruRev01 on 128-, 512- and 1024-byte images with every
// area and a mezzanine record, the same through the C helper to XML text, and libfreeipmi
// decoding the same bytes in this process (when it was found at configure time).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "fru/fru_image_builder.h"
#include "fru/fru_parser.h"
#include "vorlan/fru_tool.h"

#if defined(VORLAN_HAVE_FREEIPMI)
#include <freeipmi/freeipmi.h>
#endif

using namespace frutest;

namespace {

// The smallest image (the "128" case, 136 bytes): short texts, a mezzanine record with one
// CLP string.
Bytes CompactImage() {
    ImageParts parts;
    parts.internalUse = Area({});
    parts.chassis = ChassisArea(Concat({Text8("CP"), Text8("CS")}));
    parts.board =
        BoardArea(Concat({Text8("MF"), Text8("PN"), Text8("SN"), Text8("PA"), Text8("ID")}));
    parts.product = ProductArea(Bytes(6, 0xC0));
    parts.records = MultiRecord(
        0xD0, MezzRecord({{1, 0, {1, 0}}, {1, 0, {2, 0}}}, {{0x11, "NIC0"}}, 1, {0x0A, 0x0B}),
        true);
    return Image(parts);
}

// Any size up to 128 gives the same compact image, whose real length is 136 bytes; 512 and 1024 go
// to CardImage.
Bytes ImageOfSize(size_t size) {
    return size <= 128 ? CompactImage() : CardImage(size);
}

// The image and the parser are built once before the loop, so an iteration times one parse and the
// destruction of its XmlObject. The same parser object serves every iteration.
void BM_ParseFruRev01(benchmark::State& state) {
    const Bytes image = ImageOfSize(static_cast<size_t>(state.range(0)));
    KqFruParser parser;
    parser.name = "FRUEEPROM0";
    for (auto _ : state) {
        XmlObject result = parser.ParseFruRev01(image.data(), static_cast<uint32_t>(image.size()));
        benchmark::DoNotOptimize(result);
    }
    // The label carries the real byte count because it can differ from the argument: 128 is
    // reported as 136 bytes.
    state.SetLabel(std::to_string(image.size()) + " bytes, with hex dump");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseFruRev01)->Arg(128)->Arg(512)->Arg(1024);

// The decoding alone with its device and field elements: the work libfreeipmi does below.
void BM_ParseFruRev01WithoutDump(benchmark::State& state) {
    const Bytes image = ImageOfSize(static_cast<size_t>(state.range(0)));
    KqFruParser parser;
    parser.name = "FRUEEPROM0";
    for (auto _ : state) {
        // Passing false turns the dump off; the difference to BM_ParseFruRev01 at the same size is
        // the cost of the dump.
        XmlObject result =
            parser.ParseFruRev01(image.data(), static_cast<uint32_t>(image.size()), false);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseFruRev01WithoutDump)->Arg(128)->Arg(512)->Arg(1024);

// Parse and serialise to XML text, as a tool gets it.
void BM_ParseToXmlText(benchmark::State& state) {
    const Bytes image = ImageOfSize(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        // The caller owns the returned text and must hand it back through VorlanFreeFruText; that
        // release is part of the measured time.
        char* text =
            VorlanParseFruImage(image.data(), static_cast<unsigned>(image.size()), "FRUEEPROM0", 1);
        benchmark::DoNotOptimize(text);
        VorlanFreeFruText(text);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseToXmlText)->Arg(128)->Arg(512)->Arg(1024);

// 1000 distinct images parsed to text in one process: each a board area with a serial
// number of its own and a mezzanine multi-record.
void BM_Parse1000ImagesToText(benchmark::State& state) {
    std::vector<Bytes> images;
    for (int i = 0; i < 1000; ++i) {
        // Starting at 10000000 keeps the serials equally long, MZ10000000 to MZ10000999, so the
        // images differ in content but not in field lengths.
        const std::string serial = "MZ" + std::to_string(10000000 + i);
        ImageParts parts;
        parts.board = BoardArea(Concat({Text8("Acme Boards"), Text8("Dual Port 10G Mezz"),
                                        Text8(serial), Text8("634921-001"), Text8("fru-v1.2")}));
        parts.records =
            MultiRecord(0xD0, MezzRecord({{1, 0, {1, 0}}}, {{0x11, "NIC0"}}, 1, {0x01}), true);
        images.push_back(Image(parts, 1024));
    }
    for (auto _ : state) {
        for (const Bytes& image : images) {
            char* text = VorlanParseFruImage(image.data(), static_cast<unsigned>(image.size()),
                                             "FRUEEPROM0", 1);
            benchmark::DoNotOptimize(text);
            VorlanFreeFruText(text);
        }
    }
    // One iteration handles 1000 images; multiplying by that keeps the item rate per image and
    // comparable with BM_ParseToXmlText.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Parse1000ImagesToText)->Unit(benchmark::kMillisecond);

#if defined(VORLAN_HAVE_FREEIPMI)
// Converts one type/length field to text. The library is told one byte less than the buffer holds,
// which leaves room for a terminator, and a field of length zero is skipped without a call.
void PeerString(ipmi_fru_ctx_t ctx, const ipmi_fru_field_t& field, uint8_t language) {
    char text[IPMI_FRU_AREA_STRING_MAX + 1];
    unsigned int length = IPMI_FRU_AREA_STRING_MAX;
    if (field.type_length_field_length)
        ipmi_fru_type_length_field_to_string(
            ctx, field.type_length_field, field.type_length_field_length, language, text, &length);
    benchmark::DoNotOptimize(text);
}

// libfreeipmi decoding every area of the same bytes and converting every text field.
void BM_FreeIpmiParse(benchmark::State& state) {
    const Bytes image = ImageOfSize(static_cast<size_t>(state.range(0)));
    ipmi_fru_ctx_t ctx = ipmi_fru_ctx_create(nullptr);
    std::vector<uint8_t> area(IPMI_FRU_AREA_SIZE_MAX + 1);
    for (auto _ : state) {
        // Each iteration opens the image anew and moves to its first area; when opening fails,
        // ipmi_fru_first is not called. After SkipWithError the loop has to be left by hand; the
        // context is still destroyed below.
        if (ipmi_fru_open_device_id_with_buffer(ctx, image.data(), image.size()) < 0 ||
            ipmi_fru_first(ctx) < 0) {
            state.SkipWithError("libfreeipmi refused the image");
            break;
        }
        // ipmi_fru_first has already selected an area, so the body runs before the first
        // ipmi_fru_next. That call returns 1 only while another area follows, so both the end and
        // an error stop the walk.
        do {
            unsigned int type = 0, length = 0;
            if (ipmi_fru_read_data_area(ctx, &type, &length, area.data(), area.size()) < 0)
                break;
            ipmi_fru_field_t f[6] = {};
            // A chassis area carries no language code, so English stays in force for it; board and
            // product areas overwrite the value.
            uint8_t language = IPMI_FRU_LANGUAGE_CODE_ENGLISH, chassisType = 0;
            uint32_t date = 0;
            // Decoding is part of the condition: when it fails, the later type tests do not match
            // either and the walk goes on to the next area.
            if (type == IPMI_FRU_AREA_TYPE_CHASSIS_INFO_AREA &&
                ipmi_fru_chassis_info_area(ctx, area.data(), length, &chassisType, &f[0], &f[1],
                                           nullptr, 0) == 0) {
                for (int i = 0; i < 2; ++i)
                    PeerString(ctx, f[i], language);
            } else if (type == IPMI_FRU_AREA_TYPE_BOARD_INFO_AREA &&
                       ipmi_fru_board_info_area(ctx, area.data(), length, &language, &date, &f[0],
                                                &f[1], &f[2], &f[3], &f[4], nullptr, 0) == 0) {
                for (int i = 0; i < 5; ++i)
                    PeerString(ctx, f[i], language);
            } else if (type == IPMI_FRU_AREA_TYPE_PRODUCT_INFO_AREA) {
                ipmi_fru_field_t asset = {}, fileId = {};
                if (ipmi_fru_product_info_area(ctx, area.data(), length, &language, &f[0], &f[1],
                                               &f[2], &f[3], &f[4], &asset, &fileId, nullptr,
                                               0) == 0)
                    for (int i = 0; i < 5; ++i)
                        PeerString(ctx, f[i], language);
            }
        } while (ipmi_fru_next(ctx) == 1);
        // Closes what this iteration opened, also after a failed area read, so that the context
        // can be opened again in the next one.
        ipmi_fru_close_device_id(ctx);
    }
    ipmi_fru_ctx_destroy(ctx);
    state.SetLabel("libfreeipmi, no XML, no dump");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FreeIpmiParse)->Arg(128)->Arg(512)->Arg(1024);
#endif

}  // namespace

BENCHMARK_MAIN();
