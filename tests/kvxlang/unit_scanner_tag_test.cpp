// How the unit scanner keeps in-text tags whole and starts units at voice commands.
#include <string>
#include <vector>

#include "kvxlang/reading/unit_scanner.h"
#include "lng_test_support.h"

namespace {

using kvxlang::UnitScanner;
using lngtest::sjis;

// The units of a text, as UTF-8 pieces, scanned with a small window so that tags straddle it.
std::vector<std::string> unitTexts(const std::string& utf8, bool tagsOn, size_t window = 3) {
    const std::string text = sjis(utf8);
    UnitScanner scanner(window);
    EXPECT_TRUE(scanner.start(text.c_str()));
    scanner.configure(tagsOn, 0, 3);
    std::vector<std::string> pieces;
    size_t at = 0;
    while (scanner.remaining() > 0) {
        const kvxlang::UnitExtent unit = scanner.nextUnit();
        if (unit.length == 0) break;
        pieces.push_back(text.substr(at, unit.length));
        at += unit.length;
        scanner.advance(unit.length);
    }
    for (std::string& p : pieces) {
        // Back to UTF-8 for readable failures.
        std::u16string wide(p.size(), u'\0');
        const int n =
            MultiByteToWideChar(932, 0, p.data(), static_cast<int>(p.size()),
                                reinterpret_cast<LPWSTR>(&wide[0]), static_cast<int>(wide.size()));
        wide.resize(static_cast<size_t>(n > 0 ? n : 0));
        std::string out(wide.size() * 3, '\0');
        const int m = WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<LPCWSTR>(wide.data()),
                                          static_cast<int>(wide.size()), &out[0],
                                          static_cast<int>(out.size()), nullptr, nullptr);
        out.resize(static_cast<size_t>(m > 0 ? m : 0));
        p = out;
    }
    return pieces;
}

TEST(UnitScannerTags, CommandsStartUnitsAndTagsStayWhole) {
    struct Case {
        const char* text;
        bool tagsOn;
        std::vector<std::string> units;
    };
    const Case kCases[] = {
        {"漢字＜速さ７＞です", true, {"漢字", "＜速さ７＞です"}},
        {"漢字＜速さ７＞です", false, {"漢字＜速さ７＞です"}},
        {"あ＜速さ７＞＜音量３＞い", true, {"あ", "＜速さ７＞＜音量３＞い"}},
        {"あ<速さ7>い", true, {"あ", "<速さ7>い"}},
        {"あ＜抑揚９＞い", true, {"あ", "＜抑揚９＞い"}},  // any digit for the scanner
        {"あ＜男声６＞い", true, {"あ＜男声６＞い"}},      // out of range: text
        {"あ＜定型音３＞い", true, {"あ＜定型音３＞い"}},  // fixed sounds stay in the unit
        {"あ＜ルビ：今日。：きょう＞い。え", true, {"あ＜ルビ：今日。：きょう＞い。", "え"}},
        {"あ<ﾙﾋﾞ:今日。:きょう>い", true, {"あ<ﾙﾋﾞ:今日。:きょう>い"}},
        {"あ＜発音：は。：ハ＞", true, {"あ＜発音：は。：ハ＞"}},
        {"あ＜ルビ：今日。：きょう＞", false, {"あ＜ルビ：今日。", "：きょう＞"}},
        {"あ＜ルビ：今日。＞い", true, {"あ＜ルビ：今日。", "＞い"}},
    };
    for (const Case& c : kCases) {
        for (size_t window : {size_t{1}, size_t{3}, size_t{2048}}) {
            EXPECT_EQ(unitTexts(c.text, c.tagsOn, window), c.units) << c.text << " " << window;
        }
    }
}

TEST(UnitScannerTags, TheLengthLimitNeverCutsATag) {
    std::string text;
    for (int i = 0; i < 250; ++i) text += "あ";
    const std::string tag = "＜ルビ：漢字：かんじ＞";
    const std::vector<std::string> units = unitTexts(text + tag + "い", true);
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[1], tag + "い");
}

}  // namespace
