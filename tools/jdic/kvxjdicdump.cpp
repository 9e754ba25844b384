// kvxjdicdump: writes the entries of a compiled MeCab system dictionary as text, one entry a
// line: surface, left id, right id, cost and the feature string, separated by TABs. The
// output is written beside its final name and renamed into place only when complete, so a
// failed run never leaves a partial dump behind.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/jdic/mecab_sysdic.h"

namespace {

int fail(const std::string& file, const std::string& reason) {
    std::cerr << "kvxjdicdump: " << file << ": " << reason << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: kvxjdicdump SYS.DIC OUT.tsv\n";
        return 2;
    }
    const std::string in = argv[1];
    const std::string out = argv[2];
    std::ifstream f(in, std::ios::binary);
    if (!f) return fail(in, "cannot open");
    std::ostringstream buf;
    buf << f.rdbuf();
    if (!f.good() && !f.eof()) return fail(in, "read error");
    const std::string image = buf.str();

    kvxjdic::SysDic dic;
    std::string error;
    if (!dic.open(image, &error)) return fail(in, error);

    const std::string part = out + ".part";
    std::ofstream o(part, std::ios::binary | std::ios::trunc);
    if (!o) return fail(part, "cannot create");
    o << "# charset " << dic.header().charset << "\n";
    uint64_t count = 0;
    bool badText = false;
    const bool ok = dic.forEachEntry(
        [&](std::string_view surface, const kvxjdic::SysDicToken& t, std::string_view feature) {
            if (surface.find_first_of("\t\n") != std::string_view::npos ||
                feature.find_first_of("\t\n") != std::string_view::npos) {
                badText = true;
                return;
            }
            o << surface << '\t' << t.leftId << '\t' << t.rightId << '\t' << t.cost << '\t'
              << feature << '\n';
            if (++count % 100000 == 0) std::cerr << "  dumped " << count << " entries\r";
        },
        &error);
    o.close();
    if (!ok || badText || !o) {
        std::remove(part.c_str());
        return fail(in, ok ? (badText ? "a surface or feature holds a TAB or line feed"
                                      : "write error on " + part)
                           : error);
    }
    if (count != dic.header().lexiconSize) {
        std::remove(part.c_str());
        return fail(in, "found " + std::to_string(count) + " entries, header says " +
                            std::to_string(dic.header().lexiconSize));
    }
    if (std::rename(part.c_str(), out.c_str()) != 0) {
        std::remove(part.c_str());
        return fail(out, "cannot rename the finished dump into place");
    }
    std::cerr << "  dumped " << count << " entries (" << dic.header().charset << ")\n";
    return 0;
}
