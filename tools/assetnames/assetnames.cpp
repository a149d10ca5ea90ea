// assetnames: lists every whole content file name that a string literal of the given sources
// holds ("fight.ccbi", "SoundEffect/click.mp3" ...), with the file and line that holds it, as a
// C++ table for the content check (outbreak --check-assets). Comments are skipped, and so are the
// pieces of names built at run time: a literal next to a "+", one with a format directive or a
// placeholder ("Tile/%d_0jg.tmx", "plot/<speaker>.png"), one that is only an extension (".png").
// One run-time form is read here too: a frame animation's prefix followed by its frame count
// ("Animation/rock/a", 5 or prefix = "Animation/beCool/", frames = 9) names prefix1.png ..
// prefixN.png, as the game's numbered animations load them. Other names built at run time are
// listed by hand next to the code that builds them.
//
// Usage: assetnames --root DIR --out FILE.cpp FOLDER...   (folders relative to the root)
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Found {
    std::string name;
    std::string where;  // "game/battle/hud.cpp:120"
};

bool endsWithExtension(const std::string& s) {
    static const char* kExtensions[] = {".ccbi", ".png", ".plist", ".json", ".exportjson", ".tmx",
                                        ".mp3",  ".ogg", ".wav",   ".ttf",  ".fnt",        ".txt"};
    std::string lower = s;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* ext : kExtensions) {
        const std::string e = ext;
        if (lower.size() > e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0) return true;
    }
    return false;
}

bool plainText(const std::string& s) {
    for (char c : s)
        if (c == '%' || c == '<' || c == '>' || c == '*' || c == '{' || c == '}' || c == '\\' ||
            std::isspace(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// The frame count after an animation prefix: ", 5" or ", frames = 5"; 0 when there is none.
int frameCountAfter(const std::string& text, size_t pos) {
    auto skipSpace = [&] {
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    };
    skipSpace();
    if (pos >= text.size() || text[pos] != ',') return 0;
    ++pos;
    skipSpace();
    const size_t word = pos;
    while (pos < text.size() && (std::isalnum(static_cast<unsigned char>(text[pos])) || text[pos] == '_'))
        ++pos;
    if (pos > word && !std::isdigit(static_cast<unsigned char>(text[word]))) {  // "frames = 9"
        skipSpace();
        if (pos >= text.size() || text[pos] != '=') return 0;
        ++pos;
        skipSpace();
    } else {
        pos = word;
    }
    int n = 0;
    const size_t digits = pos;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) && n < 1000)
        n = n * 10 + (text[pos++] - '0');
    if (pos == digits || pos >= text.size() || std::isalnum(static_cast<unsigned char>(text[pos])) ||
        text[pos] == '.')
        return 0;
    return n;
}

bool isWholeName(const std::string& s) {
    if (s.empty() || s[0] == '.' || !endsWithExtension(s)) return false;
    for (char c : s)
        if (c == '%' || c == '<' || c == '>' || c == '*' || c == '{' || c == '}' || c == '\\' ||
            std::isspace(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// The first character before `pos` (or from `pos` on) that is not white space; 0 at the ends.
char previousSignificant(const std::string& text, size_t pos) {
    while (pos > 0) {
        const char c = text[--pos];
        if (!std::isspace(static_cast<unsigned char>(c))) return c;
    }
    return 0;
}
char nextSignificant(const std::string& text, size_t pos) {
    for (; pos < text.size(); ++pos)
        if (!std::isspace(static_cast<unsigned char>(text[pos]))) return text[pos];
    return 0;
}

void scan(const std::string& text, const std::string& file, std::vector<Found>& out) {
    int line = 1;
    size_t i = 0;
    const size_t n = text.size();
    auto advance = [&](size_t to) {
        for (; i < to && i < n; ++i)
            if (text[i] == '\n') ++line;
    };
    while (i < n) {
        const char c = text[i];
        if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            const size_t end = text.find('\n', i);
            advance(end == std::string::npos ? n : end);
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            const size_t end = text.find("*/", i + 2);
            advance(end == std::string::npos ? n : end + 2);
        } else if (c == '\'') {
            size_t j = i + 1;
            while (j < n && text[j] != '\'' && text[j] != '\n') j += text[j] == '\\' ? 2 : 1;
            advance(j + 1);
        } else if (c == 'R' && i + 1 < n && text[i + 1] == '"' &&
                   (i == 0 ||
                    !(std::isalnum(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '_'))) {
            // A raw string: R"delim( ... )delim" (test data, never a name).
            const size_t open = text.find('(', i + 2);
            if (open == std::string::npos) break;
            const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
            const size_t end = text.find(close, open);
            advance(end == std::string::npos ? n : end + close.size());
        } else if (c == '"') {
            const int at = line;
            const size_t start = i;
            std::string value;
            size_t j = i + 1;
            while (j < n && text[j] != '"' && text[j] != '\n') {
                if (text[j] == '\\' && j + 1 < n) {
                    value += '\\';
                    j += 2;
                    continue;
                }
                value += text[j++];
            }
            advance(j + 1);
            if (isWholeName(value) && previousSignificant(text, start) != '+' &&
                nextSignificant(text, j + 1) != '+') {
                out.push_back({value, file + ":" + std::to_string(at)});
            } else if (!value.empty() && value.find('/') != std::string::npos && !endsWithExtension(value) &&
                       plainText(value) && previousSignificant(text, start) != '+') {
                // An animation prefix and its frame count name the numbered frames.
                const int frames = frameCountAfter(text, j + 1);
                for (int k = 1; k <= frames; ++k)
                    out.push_back({value + std::to_string(k) + ".png", file + ":" + std::to_string(at)});
            }
        } else {
            advance(i + 1);
        }
    }
}

std::string quoted(const std::string& s) {
    std::string q = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') q += '\\';
        q += c;
    }
    return q + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    std::string root, outFile;
    std::vector<std::string> folders;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--root" && i + 1 < argc)
            root = argv[++i];
        else if (a == "--out" && i + 1 < argc)
            outFile = argv[++i];
        else if (a == "--help" || a == "-h" || a.rfind("--", 0) == 0) {
            std::fprintf(a == "--help" || a == "-h" ? stdout : stderr,
                         "usage: assetnames --root DIR --out FILE.cpp FOLDER...\n");
            return a == "--help" || a == "-h" ? 0 : 2;
        } else
            folders.push_back(a);
    }
    if (root.empty() || outFile.empty() || folders.empty()) {
        std::fprintf(stderr, "usage: assetnames --root DIR --out FILE.cpp FOLDER...\n");
        return 2;
    }
    std::vector<std::string> files;
    for (const auto& folder : folders) {
        std::error_code ec;
        const fs::path dir = fs::path(root) / folder;
        if (!fs::is_directory(dir, ec)) {
            std::fprintf(stderr, "assetnames: %s is not a folder\n", dir.string().c_str());
            return 1;
        }
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            const std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h"))
                files.push_back(fs::relative(entry.path(), root).generic_string());
        }
    }
    std::sort(files.begin(), files.end());
    std::vector<Found> found;
    for (const auto& file : files) {
        std::ifstream in(fs::path(root) / file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        scan(text.str(), file, found);
    }
    std::ostringstream cpp;
    cpp << "// Generated by tools/assetnames from the game's sources; do not edit.\n"
           "#include \"hosts/app/asset_references.h\"\n\n"
           "namespace hosts {\n\n"
           "const CodeAssetName kCodeAssetNames[] = {\n";
    for (const auto& f : found) cpp << "    {" << quoted(f.name) << ", " << quoted(f.where) << "},\n";
    cpp << "    {nullptr, nullptr},\n};\n\n}  // namespace hosts\n";
    // Written only when it changes, so an unchanged scan rebuilds nothing.
    std::string old;
    {
        std::ifstream in(outFile, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        old = s.str();
    }
    if (old != cpp.str()) {
        std::ofstream out(outFile, std::ios::binary | std::ios::trunc);
        out << cpp.str();
        if (!out) {
            std::fprintf(stderr, "assetnames: cannot write %s\n", outFile.c_str());
            return 1;
        }
    }
    return 0;
}
