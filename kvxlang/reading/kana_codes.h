// Shift_JIS codes of the katakana and mora marks that the phrasing, accent and reading rules
// look for in words' morae and readings.
#pragma once

#include <cstdint>

namespace kvxlang {

constexpr uint16_t kKanaI = 0x8343;         // イ
constexpr uint16_t kKanaU = 0x8345;         // ウ
constexpr uint16_t kKanaKa = 0x834A;        // カ
constexpr uint16_t kKanaKi = 0x834C;        // キ
constexpr uint16_t kKanaGi = 0x834D;        // ギ
constexpr uint16_t kKanaKu = 0x834E;        // ク
constexpr uint16_t kKanaKe = 0x8350;        // ケ
constexpr uint16_t kKanaSa = 0x8354;        // サ
constexpr uint16_t kKanaTa = 0x835E;        // タ
constexpr uint16_t kKanaDa = 0x835F;        // ダ
constexpr uint16_t kKanaSmallTsu = 0x8362;  // ッ
constexpr uint16_t kKanaTsu = 0x8363;       // ツ
constexpr uint16_t kKanaTe = 0x8365;        // テ
constexpr uint16_t kKanaDe = 0x8366;        // デ
constexpr uint16_t kKanaTo = 0x8367;        // ト
constexpr uint16_t kKanaNa = 0x8369;        // ナ
constexpr uint16_t kKanaNi = 0x836A;        // ニ
constexpr uint16_t kKanaNo = 0x836D;        // ノ
constexpr uint16_t kKanaHe = 0x8377;        // ヘ
constexpr uint16_t kKanaMa = 0x837D;        // マ
constexpr uint16_t kKanaMo = 0x8382;        // モ
constexpr uint16_t kKanaYu = 0x8386;        // ユ
constexpr uint16_t kKanaRa = 0x8389;        // ラ
constexpr uint16_t kKanaRi = 0x838A;        // リ
constexpr uint16_t kKanaRu = 0x838B;        // ル
constexpr uint16_t kKanaRe = 0x838C;        // レ

// Marks a mora code may carry: devoicing, the nasal ga row, the semi-voiced sign.
constexpr uint16_t kDevoiceMark = 0x8193;  // ％
constexpr uint16_t kNasalMark = 0x8195;    // ＆
constexpr uint16_t kSemiVoiced = 0x814B;   // ゜

}  // namespace kvxlang
