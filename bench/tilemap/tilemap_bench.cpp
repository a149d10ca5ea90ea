// Loading a level-sized map: 200 x 30 tiles, 3 layers, 500 objects with the keys our maps use.
#include <benchmark/benchmark.h>
#include <tinyxml2.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/platform/log.h"
#include "engine/tilemap/tmx.h"

namespace {

// Gives 200 * 30 = 6000 cells a layer and 18,000 in the map. The objects are split evenly over
// four groups, so their count should stay a multiple of 4.
constexpr int kWidth = 200, kHeight = 30, kLayers = 3, kObjects = 500;

// Packs three bytes into 24 bits and writes them as four 6-bit letters. A last group of one or two
// bytes is filled up with '=': the single byte 0x4D becomes "TQ==".
std::string base64(const std::vector<uint8_t>& bytes) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t v = uint32_t{bytes[i]} << 16;
        // Bytes past the end leave their bits zero, which the letter holding the last real bits
        // relies on.
        if (i + 1 < bytes.size()) v |= uint32_t{bytes[i + 1]} << 8;
        if (i + 2 < bytes.size()) v |= bytes[i + 2];
        out += abc[(v >> 18) & 63];
        out += abc[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? abc[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? abc[v & 63] : '=';
    }
    return out;
}

// A fixed pattern, so both encodings carry the same map on every run. One cell in five of a row is
// 0, the empty tile; the others are 1 to 64, within the tileset's 64 tiles. On layer 0, cell (0,
// 0) gives 0 and cell (1, 0) gives 1 + 1 = 2.
uint32_t gidAt(int layer, int x, int y) {
    return (y * 7 + x * 3 + layer) % 5 == 0 ? 0 : 1 + (x + y + layer) % 64;
}

// The map as our level generator would write it, in CSV or base64+zlib.
std::string levelMap(bool zlibData) {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" "
        "width=\"" +
        std::to_string(kWidth) + "\" height=\"" + std::to_string(kHeight) +
        "\" tilewidth=\"32\" tileheight=\"32\" infinite=\"0\">\n"
        " <tileset firstgid=\"1\" name=\"t\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"64\" "
        "columns=\"8\">\n  <image source=\"t.png\" width=\"256\" height=\"256\"/>\n </tileset>\n";
    for (int l = 0; l < kLayers; ++l) {
        s += " <layer id=\"" + std::to_string(l + 1) + "\" name=\"layer" + std::to_string(l) + "\" width=\"" +
             std::to_string(kWidth) + "\" height=\"" + std::to_string(kHeight) + "\">\n";
        if (zlibData) {
            std::vector<uint8_t> raw;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    uint32_t g = gidAt(l, x, y);
                    // Binary tile data holds each gid as four bytes, lowest first, so gid 64 is
                    // stored as 64, 0, 0, 0 whatever the machine's byte order. A layer makes
                    // 24,000 bytes before packing.
                    for (int b = 0; b < 4; ++b) raw.push_back(static_cast<uint8_t>(g >> (8 * b)));
                }
            std::vector<uint8_t> packed(compressBound(raw.size()));
            // n goes in as the room available, which compressBound makes large enough for any
            // input of this size, and comes back as the bytes really written; the buffer is then
            // cut to it.
            uLongf n = packed.size();
            compress2(packed.data(), &n, raw.data(), raw.size(), 6);
            packed.resize(n);
            s += "  <data encoding=\"base64\" compression=\"zlib\">\n   " + base64(packed) + "\n  </data>\n";
        } else {
            s += "  <data encoding=\"csv\">\n";
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    s += std::to_string(gidAt(l, x, y));
                    // A comma follows every value but the very last, row ends included: cell (199,
                    // 0) gets one because more rows follow, cell (199, 29) gets none.
                    if (x + 1 < kWidth || y + 1 < kHeight) s += ',';
                }
                s += '\n';
            }
            s += "</data>\n";
        }
        s += " </layer>\n";
    }
    const char* groups[] = {"pengzhuang", "zuobiao3", "zuobiao1", "zuobiao2"};
    // Object ids run on through all four groups, from 1 to 500, so each is unique in the map.
    int id = 1;
    for (int g = 0; g < 4; ++g) {
        s += std::string(" <objectgroup id=\"") + std::to_string(10 + g) + "\" name=\"" + groups[g] + "\">\n";
        for (int i = 0; i < kObjects / 4; ++i, ++id) {
            // The half in x makes the reader parse fractions: object 1 is at 12.5 and object 500
            // at 6000.5, inside the map's 6400 pixels. With 125 objects a group, y runs from 100
            // to 224.
            s += "  <object id=\"" + std::to_string(id) + "\" x=\"" + std::to_string(id * 12) + ".5\" y=\"" +
                 std::to_string(100 + i % 700) +
                 "\" width=\"64\" height=\"40\">\n   <properties>\n"
                 "    <property name=\"id\" type=\"int\" value=\"" +
                 std::to_string(101 + i % 18) +
                 "\"/>\n"
                 "    <property name=\"type\" type=\"int\" value=\"" +
                 std::to_string(i % 3) +
                 "\"/>\n"
                 "    <property name=\"num\" type=\"int\" value=\"3\"/>\n"
                 "    <property name=\"time\" type=\"float\" value=\"1.5\"/>\n"
                 "    <property name=\"z\" type=\"int\" value=\"0\"/>\n   </properties>\n  </object>\n";
        }
        s += " </objectgroup>\n";
    }
    s += "</map>\n";
    return s;
}

void parse(benchmark::State& state, bool zlibData) {
    engine::setLogSettings(engine::LogSettings{true, false});
    // Built once, outside the timed loop, so only the parsing is measured.
    std::string text = levelMap(zlibData);
    for (auto _ : state) {
        auto map = engine::tmx::parseMap(text, "bench.tmx", {});
        // The null test comes first so that the group count is read only from a real map. Checking
        // the count keeps a partly read map from passing as a fast result.
        if (!map || map->objectGroups.size() != 4) state.SkipWithError("map not read");
        benchmark::DoNotOptimize(map);
    }
    // The size of the text, by which the times of the two encodings can be compared.
    state.counters["bytes"] = static_cast<double>(text.size());
}

void BM_ParseLevelCsv(benchmark::State& state) {
    parse(state, false);
}
void BM_ParseLevelZlib(benchmark::State& state) {
    parse(state, true);
}

// The floor under the reader: tinyxml2 building its document of the same text, and that plus
// one visit of every element's name, attributes and text (which any reader of the map must make;
// tinyxml2 finishes its strings lazily, on first access).
void xmlOnly(benchmark::State& state, bool visit) {
    // The zlib form, so the numbers compare with BM_ParseLevelZlib, which reads the same text.
    std::string text = levelMap(true);
    for (auto _ : state) {
        // A new document each pass, so building and freeing its nodes are both part of the time.
        tinyxml2::XMLDocument doc;
        if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) state.SkipWithError("not XML");
        size_t sum = 0;
        if (visit) {
            // An explicit stack instead of recursion. Children are pushed in document order and
            // popped from the last, which does not matter to a sum.
            std::vector<const tinyxml2::XMLElement*> stack{doc.RootElement()};
            while (!stack.empty()) {
                const tinyxml2::XMLElement* e = stack.back();
                stack.pop_back();
                sum += e->Name()[0];
                // GetText gives null for an element that does not begin with text, such as the map
                // element here, so the pointer is tested before its first character is read.
                if (const char* t = e->GetText()) sum += t[0];
                for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next())
                    sum += a->Name()[0] + a->Value()[0];
                for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
                    stack.push_back(c);
            }
        }
        // Without this use of the sum the compiler could remove the whole visit.
        benchmark::DoNotOptimize(sum);
    }
}
void BM_XmlDocumentOnly(benchmark::State& state) {
    xmlOnly(state, false);
}
void BM_XmlDocumentAndVisit(benchmark::State& state) {
    xmlOnly(state, true);
}

// The whole load from a file on disk, as TileMap creation does it.
void BM_LoadLevelFileZlib(benchmark::State& state) {
    auto path = (std::filesystem::temp_directory_path() / "outbreak_bench_level.tmx").string();
    {
        // The block frees this copy of the text before the timing starts.
        std::string text = levelMap(true);
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) {
            state.SkipWithError("cannot write the map");
            return;
        }
        std::fwrite(text.data(), 1, text.size(), f);
        // Closing writes out what is still buffered, so it has to happen before the first load
        // reads the file.
        std::fclose(f);
    }
    for (auto _ : state) {
        auto map = engine::tmx::loadMap(path);
        if (!map) state.SkipWithError("map not read");
        benchmark::DoNotOptimize(map);
    }
    // Removed after the last pass, because every pass reads the same file again.
    std::filesystem::remove(path);
}

BENCHMARK(BM_ParseLevelCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseLevelZlib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlDocumentOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlDocumentAndVisit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLevelFileZlib)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
