// Boundary marks: the engine's seven boundary strengths (and the reader's synonyms) against
// JEITA's phrase, pause and sentence-end symbols.
#include "kvxphon/mark_table.h"

namespace kvxphon {
namespace {

constexpr BoundaryMark kEngineToJeita[] = {
    {u"？", u"？", true},       // question end
    {u"．", u"。", true},       // sentence end
    {u"。", u"。", true},       //   as the reader also accepts it
    {u"，", u"、", true},       // comma pause
    {u"、", u"、", true},       //   as the reader also accepts it
    {u"・", u"・", true},       // short pause
    {u"：", u"・", true},       //   as the reader also accepts it
    {u"／／", u"｜｜", false},  // major phrase boundary
    {u"／", u"｜", false},      // phrase boundary
    {u"　", u"／", false},      // minor phrase boundary: accent phrase boundary without pause
    {u"＿", u"／", false},      //   the reader reads "＿" as "　"
};

constexpr BoundaryMark kJeitaToEngine[] = {
    {u"？", u"？", true},      {u"。", u"．", true},  {u"．", u"．", true},
    {u"、", u"，", true},      {u"，", u"，", true},  {u"・", u"・", true},
    {u"｜｜", u"／／", false}, {u"｜", u"／", false}, {u"／", u"　", false},
};

template <size_t N>
const BoundaryMark* Longest(const BoundaryMark (&table)[N], const std::u16string& symbols,
                            size_t pos) {
    const BoundaryMark* best = nullptr;
    size_t bestLength = 0;
    for (const BoundaryMark& m : table) {
        const size_t n = std::char_traits<char16_t>::length(m.from);
        if (n > bestLength && symbols.size() - pos >= n && symbols.compare(pos, n, m.from) == 0) {
            best = &m;
            bestLength = n;
        }
    }
    return best;
}

}  // namespace

const BoundaryMark* MatchEngineBoundary(const std::u16string& symbols, size_t pos) {
    return Longest(kEngineToJeita, symbols, pos);
}

const BoundaryMark* MatchJeitaBoundary(const std::u16string& symbols, size_t pos) {
    return Longest(kJeitaToEngine, symbols, pos);
}

bool IsEngineAccentMark(char16_t symbol) {
    return symbol == u'’' || symbol == u'＊' || symbol == u'”';
}

}  // namespace kvxphon
