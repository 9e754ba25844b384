// Mora spellings of the engine's phonetic string and their JEITA katakana.
//
// The rows are every spelling the waveform library's reader accepts, grouped by the
// consonant it yields, each with the katakana that JEITA writes for that mora. Romaji and
// small-kana spellings map to the katakana of the same sound; nasal g morae map to the
// カ゜-forms; a "％" spelling maps to its plain kana with the devoiced flag.
//
// A small vowel or small ャ, ュ, ョ standing alone is a mora of its own to the reader; JEITA
// writes it full-size, because after another kana it would read as part of that mora.
#include "kvxphon/mora_table.h"

#include <cstring>

namespace kvxphon {
namespace {

constexpr uint8_t D = kMoraDevoiced;

constexpr MoraSpelling kMorae[] = {
    // r
    {u"ＲＡ", u"ラ", 0},
    {u"ＲＥ", u"レ", 0},
    {u"ＲＩ", u"リ", 0},
    {u"ＲＯ", u"ロ", 0},
    {u"ＲＵ", u"ル", 0},
    {u"ラ", u"ラ", 0},
    {u"リ", u"リ", 0},
    {u"ル", u"ル", 0},
    {u"レ", u"レ", 0},
    {u"ロ", u"ロ", 0},
    // ry
    {u"ＲＹＡ", u"リャ", 0},
    {u"ＲＹＥ", u"リェ", 0},
    {u"ＲＹＯ", u"リョ", 0},
    {u"ＲＹＵ", u"リュ", 0},
    {u"リェ", u"リェ", 0},
    {u"リャ", u"リャ", 0},
    {u"リュ", u"リュ", 0},
    {u"リョ", u"リョ", 0},
    // w
    {u"ＷＡ", u"ワ", 0},
    {u"ＷＥ", u"ウェ", 0},
    {u"ＷＩ", u"ウィ", 0},
    {u"ＷＯ", u"ウォ", 0},
    {u"ウィ", u"ウィ", 0},
    {u"ウェ", u"ウェ", 0},
    {u"ウォ", u"ウォ", 0},
    {u"ヮ", u"ヮ", 0},
    {u"ワ", u"ワ", 0},
    // y
    {u"ＹＡ", u"ヤ", 0},
    {u"ＹＯ", u"ヨ", 0},
    {u"ＹＵ", u"ユ", 0},
    {u"ャ", u"ヤ", 0},
    {u"ヤ", u"ヤ", 0},
    {u"ュ", u"ユ", 0},
    {u"ユ", u"ユ", 0},
    {u"ョ", u"ヨ", 0},
    {u"ヨ", u"ヨ", 0},
    // n
    {u"ＮＡ", u"ナ", 0},
    {u"ＮＥ", u"ネ", 0},
    {u"ＮＩ", u"ニ", 0},
    {u"ＮＯ", u"ノ", 0},
    {u"ＮＵ", u"ヌ", 0},
    {u"ナ", u"ナ", 0},
    {u"ニ", u"ニ", 0},
    {u"ヌ", u"ヌ", 0},
    {u"ネ", u"ネ", 0},
    {u"ノ", u"ノ", 0},
    // ny
    {u"ＮＹＡ", u"ニャ", 0},
    {u"ＮＹＥ", u"ニェ", 0},
    {u"ＮＹＯ", u"ニョ", 0},
    {u"ＮＹＵ", u"ニュ", 0},
    {u"ニェ", u"ニェ", 0},
    {u"ニャ", u"ニャ", 0},
    {u"ニュ", u"ニュ", 0},
    {u"ニョ", u"ニョ", 0},
    // m
    {u"ＭＡ", u"マ", 0},
    {u"ＭＥ", u"メ", 0},
    {u"ＭＩ", u"ミ", 0},
    {u"ＭＯ", u"モ", 0},
    {u"ＭＵ", u"ム", 0},
    {u"マ", u"マ", 0},
    {u"ミ", u"ミ", 0},
    {u"ム", u"ム", 0},
    {u"メ", u"メ", 0},
    {u"モ", u"モ", 0},
    // my
    {u"ＭＹＡ", u"ミャ", 0},
    {u"ＭＹＥ", u"ミェ", 0},
    {u"ＭＹＯ", u"ミョ", 0},
    {u"ＭＹＵ", u"ミュ", 0},
    {u"ミェ", u"ミェ", 0},
    {u"ミャ", u"ミャ", 0},
    {u"ミュ", u"ミュ", 0},
    {u"ミョ", u"ミョ", 0},
    // nasal g
    {u"ＧＡ＆", u"カ゜", 0},
    {u"ＧＥ＆", u"ケ゜", 0},
    {u"ＧＩ＆", u"キ゜", 0},
    {u"ＧＯ＆", u"コ゜", 0},
    {u"ＧＵ＆", u"ク゜", 0},
    {u"カ゜", u"カ゜", 0},
    {u"ガ＆", u"カ゜", 0},
    {u"キ゜", u"キ゜", 0},
    {u"ギ＆", u"キ゜", 0},
    {u"ク゜", u"ク゜", 0},
    {u"グ＆", u"ク゜", 0},
    {u"ケ゜", u"ケ゜", 0},
    {u"ゲ＆", u"ケ゜", 0},
    {u"コ゜", u"コ゜", 0},
    {u"ゴ＆", u"コ゜", 0},
    // nasal gy
    {u"ＧＹＡ＆", u"キ゜ャ", 0},
    {u"ＧＹＥ＆", u"キ゜ェ", 0},
    {u"ＧＹＯ＆", u"キ゜ョ", 0},
    {u"ＧＹＵ＆", u"キ゜ュ", 0},
    {u"キ゜ェ", u"キ゜ェ", 0},
    {u"キ゜ャ", u"キ゜ャ", 0},
    {u"キ゜ュ", u"キ゜ュ", 0},
    {u"キ゜ョ", u"キ゜ョ", 0},
    {u"ギェ＆", u"キ゜ェ", 0},
    {u"ギャ＆", u"キ゜ャ", 0},
    {u"ギュ＆", u"キ゜ュ", 0},
    {u"ギョ＆", u"キ゜ョ", 0},
    // z
    {u"ＺＡ", u"ザ", 0},
    {u"ＺＥ", u"ゼ", 0},
    {u"ＺＯ", u"ゾ", 0},
    {u"ＺＵ", u"ズ", 0},
    {u"ザ", u"ザ", 0},
    {u"ズ", u"ズ", 0},
    {u"ゼ", u"ゼ", 0},
    {u"ゾ", u"ゾ", 0},
    {u"ヅ", u"ヅ", 0},
    // j
    {u"ＪＡ", u"ジャ", 0},
    {u"ＪＥ", u"ジェ", 0},
    {u"ＪＩ", u"ジ", 0},
    {u"ＪＯ", u"ジョ", 0},
    {u"ＪＵ", u"ジュ", 0},
    {u"ＺＩ", u"ジ", 0},
    {u"ＺＹＡ", u"ジャ", 0},
    {u"ＺＹＥ", u"ジェ", 0},
    {u"ＺＹＯ", u"ジョ", 0},
    {u"ＺＹＵ", u"ジュ", 0},
    {u"ジ", u"ジ", 0},
    {u"ジェ", u"ジェ", 0},
    {u"ジャ", u"ジャ", 0},
    {u"ジュ", u"ジュ", 0},
    {u"ジョ", u"ジョ", 0},
    {u"ヂ", u"ヂ", 0},
    {u"ヂェ", u"ヂェ", 0},
    {u"ヂャ", u"ヂャ", 0},
    {u"ヂュ", u"ヂュ", 0},
    {u"ヂョ", u"ヂョ", 0},
    // b
    {u"ＢＡ", u"バ", 0},
    {u"ＢＥ", u"ベ", 0},
    {u"ＢＩ", u"ビ", 0},
    {u"ＢＯ", u"ボ", 0},
    {u"ＢＵ", u"ブ", 0},
    {u"ＶＡ", u"ヴァ", 0},
    {u"ＶＥ", u"ヴェ", 0},
    {u"ＶＩ", u"ヴィ", 0},
    {u"ＶＯ", u"ヴォ", 0},
    {u"ＶＵ", u"ヴ", 0},
    {u"バ", u"バ", 0},
    {u"ビ", u"ビ", 0},
    {u"ブ", u"ブ", 0},
    {u"ベ", u"ベ", 0},
    {u"ボ", u"ボ", 0},
    {u"ヴ", u"ヴ", 0},
    {u"ヴァ", u"ヴァ", 0},
    {u"ヴィ", u"ヴィ", 0},
    {u"ヴェ", u"ヴェ", 0},
    {u"ヴォ", u"ヴォ", 0},
    // by
    {u"ＢＹＡ", u"ビャ", 0},
    {u"ＢＹＥ", u"ビェ", 0},
    {u"ＢＹＯ", u"ビョ", 0},
    {u"ＢＹＵ", u"ビュ", 0},
    {u"ＶＹＵ", u"ヴュ", 0},
    {u"ビェ", u"ビェ", 0},
    {u"ビャ", u"ビャ", 0},
    {u"ビュ", u"ビュ", 0},
    {u"ビョ", u"ビョ", 0},
    {u"ヴュ", u"ヴュ", 0},
    // d
    {u"ＤＡ", u"ダ", 0},
    {u"ＤＥ", u"デ", 0},
    {u"ＤＩ", u"ディ", 0},
    {u"ＤＯ", u"ド", 0},
    {u"ＤＵ", u"ドゥ", 0},
    {u"ダ", u"ダ", 0},
    {u"デ", u"デ", 0},
    {u"ディ", u"ディ", 0},
    {u"ド", u"ド", 0},
    {u"ドゥ", u"ドゥ", 0},
    // dy
    {u"ＤＹＵ", u"デュ", 0},
    {u"デュ", u"デュ", 0},
    // g
    {u"ＧＡ", u"ガ", 0},
    {u"ＧＥ", u"ゲ", 0},
    {u"ＧＩ", u"ギ", 0},
    {u"ＧＯ", u"ゴ", 0},
    {u"ＧＵ", u"グ", 0},
    {u"ガ", u"ガ", 0},
    {u"ギ", u"ギ", 0},
    {u"グ", u"グ", 0},
    {u"ゲ", u"ゲ", 0},
    {u"ゴ", u"ゴ", 0},
    // gy
    {u"ＧＹＡ", u"ギャ", 0},
    {u"ＧＹＥ", u"ギェ", 0},
    {u"ＧＹＯ", u"ギョ", 0},
    {u"ＧＹＵ", u"ギュ", 0},
    {u"ギェ", u"ギェ", 0},
    {u"ギャ", u"ギャ", 0},
    {u"ギュ", u"ギュ", 0},
    {u"ギョ", u"ギョ", 0},
    // f
    {u"ＦＡ", u"ファ", 0},
    {u"ＦＥ", u"フェ", 0},
    {u"ＦＩ", u"フィ", 0},
    {u"ＦＯ", u"フォ", 0},
    {u"ファ", u"ファ", 0},
    {u"フィ", u"フィ", 0},
    {u"フェ", u"フェ", 0},
    {u"フォ", u"フォ", 0},
    // hy
    {u"ＦＹＵ", u"フュ", 0},
    {u"ＨＹＡ", u"ヒャ", 0},
    {u"ＨＹＥ", u"ヒェ", 0},
    {u"ＨＹＯ", u"ヒョ", 0},
    {u"ＨＹＵ", u"ヒュ", 0},
    {u"ヒェ", u"ヒェ", 0},
    {u"ヒャ", u"ヒャ", 0},
    {u"ヒュ", u"ヒュ", 0},
    {u"ヒョ", u"ヒョ", 0},
    {u"フュ", u"フュ", 0},
    // ky
    {u"ＫＹＡ", u"キャ", 0},
    {u"ＫＹＥ", u"キェ", 0},
    {u"ＫＹＯ", u"キョ", 0},
    {u"ＫＹＵ", u"キュ", 0},
    {u"キェ", u"キェ", 0},
    {u"キャ", u"キャ", 0},
    {u"キュ", u"キュ", 0},
    {u"キョ", u"キョ", 0},
    // t
    {u"ＴＡ", u"タ", 0},
    {u"ＴＥ", u"テ", 0},
    {u"ＴＩ", u"ティ", 0},
    {u"ＴＯ", u"ト", 0},
    {u"ＴＵ", u"トゥ", 0},
    {u"タ", u"タ", 0},
    {u"テ", u"テ", 0},
    {u"ティ", u"ティ", 0},
    {u"ト", u"ト", 0},
    {u"トゥ", u"トゥ", 0},
    // py
    {u"ＰＹＡ", u"ピャ", 0},
    {u"ＰＹＥ", u"ピェ", 0},
    {u"ＰＹＯ", u"ピョ", 0},
    {u"ＰＹＵ", u"ピュ", 0},
    {u"ピェ", u"ピェ", 0},
    {u"ピャ", u"ピャ", 0},
    {u"ピュ", u"ピュ", 0},
    {u"ピョ", u"ピョ", 0},
    // h
    {u"ＦＵ", u"フ", 0},
    {u"ＦＵ％", u"フ", D},
    {u"ＨＡ", u"ハ", 0},
    {u"ＨＥ", u"ヘ", 0},
    {u"ＨＩ", u"ヒ", 0},
    {u"ＨＩ％", u"ヒ", D},
    {u"ＨＯ", u"ホ", 0},
    {u"ＨＵ", u"フ", 0},
    {u"ＨＵ％", u"フ", D},
    {u"ハ", u"ハ", 0},
    {u"ヒ", u"ヒ", 0},
    {u"ヒ％", u"ヒ", D},
    {u"フ", u"フ", 0},
    {u"フ％", u"フ", D},
    {u"ヘ", u"ヘ", 0},
    {u"ホ", u"ホ", 0},
    // s
    {u"ＳＡ", u"サ", 0},
    {u"ＳＥ", u"セ", 0},
    {u"ＳＯ", u"ソ", 0},
    {u"ＳＵ", u"ス", 0},
    {u"ＳＵ％", u"ス", D},
    {u"サ", u"サ", 0},
    {u"ス", u"ス", 0},
    {u"ス％", u"ス", D},
    {u"セ", u"セ", 0},
    {u"ソ", u"ソ", 0},
    // sh
    {u"ＳＨＡ", u"シャ", 0},
    {u"ＳＨＥ", u"シェ", 0},
    {u"ＳＨＩ", u"シ", 0},
    {u"ＳＨＩ％", u"シ", D},
    {u"ＳＨＯ", u"ショ", 0},
    {u"ＳＨＵ", u"シュ", 0},
    {u"ＳＨＵ％", u"シュ", D},
    {u"ＳＩ", u"シ", 0},
    {u"ＳＩ％", u"シ", D},
    {u"ＳＹＡ", u"シャ", 0},
    {u"ＳＹＥ", u"シェ", 0},
    {u"ＳＹＯ", u"ショ", 0},
    {u"ＳＹＵ", u"シュ", 0},
    {u"ＳＹＵ％", u"シュ", D},
    {u"シ", u"シ", 0},
    {u"シ％", u"シ", D},
    {u"シェ", u"シェ", 0},
    {u"シャ", u"シャ", 0},
    {u"シュ", u"シュ", 0},
    {u"シュ％", u"シュ", D},
    {u"ショ", u"ショ", 0},
    // ch
    {u"ＣＨＡ", u"チャ", 0},
    {u"ＣＨＥ", u"チェ", 0},
    {u"ＣＨＩ", u"チ", 0},
    {u"ＣＨＩ％", u"チ", D},
    {u"ＣＨＯ", u"チョ", 0},
    {u"ＣＨＵ", u"チュ", 0},
    {u"ＣＨＵ％", u"チュ", D},
    {u"ＴＹＡ", u"チャ", 0},
    {u"ＴＹＥ", u"チェ", 0},
    {u"ＴＹＯ", u"チョ", 0},
    {u"ＴＹＵ", u"チュ", 0},
    {u"ＴＹＵ％", u"チュ", D},
    {u"チ", u"チ", 0},
    {u"チ％", u"チ", D},
    {u"チェ", u"チェ", 0},
    {u"チャ", u"チャ", 0},
    {u"チュ", u"チュ", 0},
    {u"チュ％", u"チュ", D},
    {u"チョ", u"チョ", 0},
    {u"テュ", u"テュ", 0},
    {u"テュ％", u"テュ", D},
    // ts
    {u"ＴＳＡ", u"ツァ", 0},
    {u"ＴＳＥ", u"ツェ", 0},
    {u"ＴＳＩ", u"ツィ", 0},
    {u"ＴＳＯ", u"ツォ", 0},
    {u"ＴＳＵ", u"ツ", 0},
    {u"ＴＳＵ％", u"ツ", D},
    {u"ツ", u"ツ", 0},
    {u"ツ％", u"ツ", D},
    {u"ツァ", u"ツァ", 0},
    {u"ツィ", u"ツィ", 0},
    {u"ツェ", u"ツェ", 0},
    {u"ツォ", u"ツォ", 0},
    // k
    {u"ＫＡ", u"カ", 0},
    {u"ＫＥ", u"ケ", 0},
    {u"ＫＩ", u"キ", 0},
    {u"ＫＩ％", u"キ", D},
    {u"ＫＯ", u"コ", 0},
    {u"ＫＵ", u"ク", 0},
    {u"ＫＵ％", u"ク", D},
    {u"カ", u"カ", 0},
    {u"キ", u"キ", 0},
    {u"キ％", u"キ", D},
    {u"ク", u"ク", 0},
    {u"ク％", u"ク", D},
    {u"ケ", u"ケ", 0},
    {u"コ", u"コ", 0},
    {u"ヵ", u"ヵ", 0},
    {u"ヶ", u"ヶ", 0},
    // p
    {u"ＰＡ", u"パ", 0},
    {u"ＰＥ", u"ペ", 0},
    {u"ＰＩ", u"ピ", 0},
    {u"ＰＩ％", u"ピ", D},
    {u"ＰＯ", u"ポ", 0},
    {u"ＰＵ", u"プ", 0},
    {u"ＰＵ％", u"プ", D},
    {u"パ", u"パ", 0},
    {u"ピ", u"ピ", 0},
    {u"ピ％", u"ピ", D},
    {u"プ", u"プ", 0},
    {u"プ％", u"プ", D},
    {u"ペ", u"ペ", 0},
    {u"ポ", u"ポ", 0},
    // no consonant: vowels, long vowel, geminate, moraic nasal
    {u"ー", u"ー", kMoraLong},
    {u"－", u"ー", kMoraLong},
    {u"Ａ", u"ア", 0},
    {u"Ｅ", u"エ", 0},
    {u"Ｉ", u"イ", 0},
    {u"Ｎ", u"ン", kMoraNasal},
    {u"Ｎ；", u"ン", kMoraNasal},
    {u"Ｏ", u"オ", 0},
    {u"Ｑ", u"ッ", kMoraGeminate},
    {u"Ｕ", u"ウ", 0},
    {u"ァ", u"ア", 0},
    {u"ア", u"ア", 0},
    {u"ィ", u"イ", 0},
    {u"イ", u"イ", 0},
    {u"ゥ", u"ウ", 0},
    {u"ウ", u"ウ", 0},
    {u"ェ", u"エ", 0},
    {u"エ", u"エ", 0},
    {u"ォ", u"オ", 0},
    {u"オ", u"オ", 0},
    {u"ッ", u"ッ", kMoraGeminate},
    {u"ヲ", u"ヲ", 0},
    {u"ン", u"ン", kMoraNasal},
};
static_assert(sizeof(kMorae) / sizeof(kMorae[0]) == 365, "the reader's full spelling inventory");

// The writer's spelling of each nasal g mora.
struct NasalForm {
    const char16_t* kana;
    const char16_t* engine;
};
constexpr NasalForm kNasalForms[] = {
    {u"カ゜", u"ガ＆"},     {u"キ゜", u"ギ＆"},     {u"ク゜", u"グ＆"},
    {u"ケ゜", u"ゲ＆"},     {u"コ゜", u"ゴ＆"},     {u"キ゜ェ", u"ギェ＆"},
    {u"キ゜ャ", u"ギャ＆"}, {u"キ゜ュ", u"ギュ＆"}, {u"キ゜ョ", u"ギョ＆"},
};

size_t Length(const char16_t* s) {
    return std::char_traits<char16_t>::length(s);
}

bool SpellsAt(const std::u16string& symbols, size_t pos, const char16_t* spelling, size_t n) {
    return symbols.size() - pos >= n && symbols.compare(pos, n, spelling) == 0;
}

bool IsJeitaSpelling(const MoraSpelling& m) {
    return std::char_traits<char16_t>::find(m.spelling, Length(m.spelling), u'％') == nullptr &&
           std::char_traits<char16_t>::find(m.spelling, Length(m.spelling), u'＆') == nullptr;
}

template <typename Accept>
const MoraSpelling* LongestMatch(const std::u16string& symbols, size_t pos, Accept accept) {
    const MoraSpelling* best = nullptr;
    size_t bestLength = 0;
    if (pos >= symbols.size()) return nullptr;
    const char16_t first = symbols[pos];
    for (const MoraSpelling& m : kMorae) {
        if (m.spelling[0] != first) continue;
        const size_t n = Length(m.spelling);
        if (n > bestLength && accept(m) && SpellsAt(symbols, pos, m.spelling, n)) {
            best = &m;
            bestLength = n;
        }
    }
    return best;
}

}  // namespace

const MoraSpelling* AllMoraSpellings(size_t* count) {
    *count = sizeof(kMorae) / sizeof(kMorae[0]);
    return kMorae;
}

const MoraSpelling* MatchEngineMora(const std::u16string& symbols, size_t pos) {
    return LongestMatch(symbols, pos, [](const MoraSpelling&) { return true; });
}

const MoraSpelling* MatchJeitaMora(const std::u16string& symbols, size_t pos) {
    return LongestMatch(symbols, pos, IsJeitaSpelling);
}

bool HasDevoicedForm(const std::u16string& kana) {
    const std::u16string devoiced = kana + u"％";
    for (const MoraSpelling& m : kMorae) {
        if ((m.flags & kMoraDevoiced) != 0 && devoiced == m.spelling) return true;
    }
    return false;
}

std::u16string EngineSpelling(const std::u16string& kana, bool devoiced) {
    for (const NasalForm& n : kNasalForms) {
        if (kana == n.kana) return n.engine;
    }
    if (devoiced && HasDevoicedForm(kana)) return kana + u"％";
    return kana;
}

bool IsRomajiConsonant(char16_t symbol) {
    static constexpr char16_t kLetters[] = u"ＢＣＤＦＧＨＪＫＬＭＮＰＲＳＴＶＷＸＹＺ";
    return symbol != 0 && std::char_traits<char16_t>::find(kLetters, Length(kLetters), symbol);
}

bool IsJeitaDoubledConsonant(char16_t symbol) {
    static constexpr char16_t kLetters[] = u"ＫＳＴＣＨＦＧＺＪＢＰＤ";
    return symbol != 0 && std::char_traits<char16_t>::find(kLetters, Length(kLetters), symbol);
}

}  // namespace kvxphon
