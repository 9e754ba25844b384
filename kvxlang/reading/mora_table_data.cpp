// The mora forms of the phonetic symbol string, grouped in code order by their first character.
// Forms marked as replaced in kMoraNormalisation are recognised in readings but never written.
#include "kvxlang/reading/mora_table.h"

namespace kvxlang {

const MoraEntry kMoraTable[kMoraCount] = {
    /*   0 ー */ {{0x815B, 0x0000, 0x0000}, kConsonantNone, kVowelLong},
    /*   1 － */ {{0x817C, 0x0000, 0x0000}, kConsonantNone, kVowelLong},
    /*   2 ァ */ {{0x8340, 0x0000, 0x0000}, kConsonantNone, kVowelA},
    /*   3 ア */ {{0x8341, 0x0000, 0x0000}, kConsonantNone, kVowelA},
    /*   4 ィ */ {{0x8342, 0x0000, 0x0000}, kConsonantNone, kVowelI},
    /*   5 イ */ {{0x8343, 0x0000, 0x0000}, kConsonantNone, kVowelI},
    /*   6 ゥ */ {{0x8344, 0x0000, 0x0000}, kConsonantNone, kVowelU},
    /*   7 ウ */ {{0x8345, 0x0000, 0x0000}, kConsonantNone, kVowelU},
    /*   8 ウェ */ {{0x8345, 0x8346, 0x0000}, kConsonantW, kVowelE},
    /*   9 ウィ */ {{0x8345, 0x8342, 0x0000}, kConsonantW, kVowelI},
    /*  10 ウォ */ {{0x8345, 0x8348, 0x0000}, kConsonantW, kVowelO},
    /*  11 ェ */ {{0x8346, 0x0000, 0x0000}, kConsonantNone, kVowelE},
    /*  12 エ */ {{0x8347, 0x0000, 0x0000}, kConsonantNone, kVowelE},
    /*  13 ォ */ {{0x8348, 0x0000, 0x0000}, kConsonantNone, kVowelO},
    /*  14 オ */ {{0x8349, 0x0000, 0x0000}, kConsonantNone, kVowelO},
    /*  15 カ */ {{0x834A, 0x0000, 0x0000}, kConsonantK, kVowelA},
    /*  16 カ゜ */ {{0x834A, 0x814B, 0x0000}, kConsonantNasalG, kVowelA},
    /*  17 ガ */ {{0x834B, 0x0000, 0x0000}, kConsonantG, kVowelA},
    /*  18 ガ＆ */ {{0x834B, 0x8195, 0x0000}, kConsonantNasalG, kVowelA},
    /*  19 キ */ {{0x834C, 0x0000, 0x0000}, kConsonantK, kVowelI},
    /*  20 キ゜ */ {{0x834C, 0x814B, 0x0000}, kConsonantNasalG, kVowelI},
    /*  21 キ゜ェ */ {{0x834C, 0x814B, 0x8346}, kConsonantNasalGy, kVowelE},
    /*  22 キ゜ャ */ {{0x834C, 0x814B, 0x8383}, kConsonantNasalGy, kVowelA},
    /*  23 キ゜ュ */ {{0x834C, 0x814B, 0x8385}, kConsonantNasalGy, kVowelU},
    /*  24 キ゜ョ */ {{0x834C, 0x814B, 0x8387}, kConsonantNasalGy, kVowelO},
    /*  25 キ％ */ {{0x834C, 0x8193, 0x0000}, kConsonantK, kVowelDevoicedI},
    /*  26 キェ */ {{0x834C, 0x8346, 0x0000}, kConsonantKy, kVowelE},
    /*  27 キャ */ {{0x834C, 0x8383, 0x0000}, kConsonantKy, kVowelA},
    /*  28 キュ */ {{0x834C, 0x8385, 0x0000}, kConsonantKy, kVowelU},
    /*  29 キョ */ {{0x834C, 0x8387, 0x0000}, kConsonantKy, kVowelO},
    /*  30 ギ */ {{0x834D, 0x0000, 0x0000}, kConsonantG, kVowelI},
    /*  31 ギ＆ */ {{0x834D, 0x8195, 0x0000}, kConsonantNasalG, kVowelI},
    /*  32 ギェ */ {{0x834D, 0x8346, 0x0000}, kConsonantGy, kVowelE},
    /*  33 ギェ＆ */ {{0x834D, 0x8346, 0x8195}, kConsonantNasalGy, kVowelE},
    /*  34 ギャ */ {{0x834D, 0x8383, 0x0000}, kConsonantGy, kVowelA},
    /*  35 ギャ＆ */ {{0x834D, 0x8383, 0x8195}, kConsonantNasalGy, kVowelA},
    /*  36 ギュ */ {{0x834D, 0x8385, 0x0000}, kConsonantGy, kVowelU},
    /*  37 ギュ＆ */ {{0x834D, 0x8385, 0x8195}, kConsonantNasalGy, kVowelU},
    /*  38 ギョ */ {{0x834D, 0x8387, 0x0000}, kConsonantGy, kVowelO},
    /*  39 ギョ＆ */ {{0x834D, 0x8387, 0x8195}, kConsonantNasalGy, kVowelO},
    /*  40 ク */ {{0x834E, 0x0000, 0x0000}, kConsonantK, kVowelU},
    /*  41 ク゜ */ {{0x834E, 0x814B, 0x0000}, kConsonantNasalG, kVowelU},
    /*  42 ク％ */ {{0x834E, 0x8193, 0x0000}, kConsonantK, kVowelDevoicedU},
    /*  43 グ */ {{0x834F, 0x0000, 0x0000}, kConsonantG, kVowelU},
    /*  44 グ＆ */ {{0x834F, 0x8195, 0x0000}, kConsonantNasalG, kVowelU},
    /*  45 ケ */ {{0x8350, 0x0000, 0x0000}, kConsonantK, kVowelE},
    /*  46 ケ゜ */ {{0x8350, 0x814B, 0x0000}, kConsonantNasalG, kVowelE},
    /*  47 ゲ */ {{0x8351, 0x0000, 0x0000}, kConsonantG, kVowelE},
    /*  48 ゲ＆ */ {{0x8351, 0x8195, 0x0000}, kConsonantNasalG, kVowelE},
    /*  49 コ */ {{0x8352, 0x0000, 0x0000}, kConsonantK, kVowelO},
    /*  50 コ゜ */ {{0x8352, 0x814B, 0x0000}, kConsonantNasalG, kVowelO},
    /*  51 ゴ */ {{0x8353, 0x0000, 0x0000}, kConsonantG, kVowelO},
    /*  52 ゴ＆ */ {{0x8353, 0x8195, 0x0000}, kConsonantNasalG, kVowelO},
    /*  53 サ */ {{0x8354, 0x0000, 0x0000}, kConsonantS, kVowelA},
    /*  54 ザ */ {{0x8355, 0x0000, 0x0000}, kConsonantZ, kVowelA},
    /*  55 シ */ {{0x8356, 0x0000, 0x0000}, kConsonantSh, kVowelI},
    /*  56 シ％ */ {{0x8356, 0x8193, 0x0000}, kConsonantSh, kVowelDevoicedI},
    /*  57 シェ */ {{0x8356, 0x8346, 0x0000}, kConsonantSh, kVowelE},
    /*  58 シャ */ {{0x8356, 0x8383, 0x0000}, kConsonantSh, kVowelA},
    /*  59 シュ */ {{0x8356, 0x8385, 0x0000}, kConsonantSh, kVowelU},
    /*  60 シュ％ */ {{0x8356, 0x8385, 0x8193}, kConsonantSh, kVowelDevoicedU},
    /*  61 ショ */ {{0x8356, 0x8387, 0x0000}, kConsonantSh, kVowelO},
    /*  62 ジ */ {{0x8357, 0x0000, 0x0000}, kConsonantJ, kVowelI},
    /*  63 ジェ */ {{0x8357, 0x8346, 0x0000}, kConsonantJ, kVowelE},
    /*  64 ジャ */ {{0x8357, 0x8383, 0x0000}, kConsonantJ, kVowelA},
    /*  65 ジュ */ {{0x8357, 0x8385, 0x0000}, kConsonantJ, kVowelU},
    /*  66 ジョ */ {{0x8357, 0x8387, 0x0000}, kConsonantJ, kVowelO},
    /*  67 ス */ {{0x8358, 0x0000, 0x0000}, kConsonantS, kVowelU},
    /*  68 ス％ */ {{0x8358, 0x8193, 0x0000}, kConsonantS, kVowelDevoicedU},
    /*  69 ズ */ {{0x8359, 0x0000, 0x0000}, kConsonantZ, kVowelU},
    /*  70 セ */ {{0x835A, 0x0000, 0x0000}, kConsonantS, kVowelE},
    /*  71 ゼ */ {{0x835B, 0x0000, 0x0000}, kConsonantZ, kVowelE},
    /*  72 ソ */ {{0x835C, 0x0000, 0x0000}, kConsonantS, kVowelO},
    /*  73 ゾ */ {{0x835D, 0x0000, 0x0000}, kConsonantZ, kVowelO},
    /*  74 タ */ {{0x835E, 0x0000, 0x0000}, kConsonantT, kVowelA},
    /*  75 ダ */ {{0x835F, 0x0000, 0x0000}, kConsonantD, kVowelA},
    /*  76 チ */ {{0x8360, 0x0000, 0x0000}, kConsonantCh, kVowelI},
    /*  77 チ％ */ {{0x8360, 0x8193, 0x0000}, kConsonantCh, kVowelDevoicedI},
    /*  78 チェ */ {{0x8360, 0x8346, 0x0000}, kConsonantCh, kVowelE},
    /*  79 チャ */ {{0x8360, 0x8383, 0x0000}, kConsonantCh, kVowelA},
    /*  80 チュ */ {{0x8360, 0x8385, 0x0000}, kConsonantCh, kVowelU},
    /*  81 チュ％ */ {{0x8360, 0x8385, 0x8193}, kConsonantCh, kVowelDevoicedU},
    /*  82 チョ */ {{0x8360, 0x8387, 0x0000}, kConsonantCh, kVowelO},
    /*  83 ヂ */ {{0x8361, 0x0000, 0x0000}, kConsonantJ, kVowelI},
    /*  84 ヂェ */ {{0x8361, 0x8346, 0x0000}, kConsonantJ, kVowelE},
    /*  85 ヂャ */ {{0x8361, 0x8383, 0x0000}, kConsonantJ, kVowelA},
    /*  86 ヂュ */ {{0x8361, 0x8385, 0x0000}, kConsonantJ, kVowelU},
    /*  87 ヂョ */ {{0x8361, 0x8387, 0x0000}, kConsonantJ, kVowelO},
    /*  88 ッ */ {{0x8362, 0x0000, 0x0000}, kConsonantNone, kVowelGeminate},
    /*  89 ツ */ {{0x8363, 0x0000, 0x0000}, kConsonantTs, kVowelU},
    /*  90 ツ％ */ {{0x8363, 0x8193, 0x0000}, kConsonantTs, kVowelDevoicedU},
    /*  91 ツァ */ {{0x8363, 0x8340, 0x0000}, kConsonantTs, kVowelA},
    /*  92 ツィ */ {{0x8363, 0x8342, 0x0000}, kConsonantTs, kVowelI},
    /*  93 ツェ */ {{0x8363, 0x8346, 0x0000}, kConsonantTs, kVowelE},
    /*  94 ツォ */ {{0x8363, 0x8348, 0x0000}, kConsonantTs, kVowelO},
    /*  95 ヅ */ {{0x8364, 0x0000, 0x0000}, kConsonantZ, kVowelU},
    /*  96 テ */ {{0x8365, 0x0000, 0x0000}, kConsonantT, kVowelE},
    /*  97 ティ */ {{0x8365, 0x8342, 0x0000}, kConsonantT, kVowelI},
    /*  98 テュ */ {{0x8365, 0x8385, 0x0000}, kConsonantCh, kVowelU},
    /*  99 テュ％ */ {{0x8365, 0x8385, 0x8193}, kConsonantCh, kVowelDevoicedU},
    /* 100 デ */ {{0x8366, 0x0000, 0x0000}, kConsonantD, kVowelE},
    /* 101 ディ */ {{0x8366, 0x8342, 0x0000}, kConsonantD, kVowelI},
    /* 102 デュ */ {{0x8366, 0x8385, 0x0000}, kConsonantDy, kVowelU},
    /* 103 ト */ {{0x8367, 0x0000, 0x0000}, kConsonantT, kVowelO},
    /* 104 トゥ */ {{0x8367, 0x8344, 0x0000}, kConsonantT, kVowelU},
    /* 105 ド */ {{0x8368, 0x0000, 0x0000}, kConsonantD, kVowelO},
    /* 106 ドゥ */ {{0x8368, 0x8344, 0x0000}, kConsonantD, kVowelU},
    /* 107 ナ */ {{0x8369, 0x0000, 0x0000}, kConsonantN, kVowelA},
    /* 108 ニ */ {{0x836A, 0x0000, 0x0000}, kConsonantN, kVowelI},
    /* 109 ニェ */ {{0x836A, 0x8346, 0x0000}, kConsonantNy, kVowelE},
    /* 110 ニャ */ {{0x836A, 0x8383, 0x0000}, kConsonantNy, kVowelA},
    /* 111 ニュ */ {{0x836A, 0x8385, 0x0000}, kConsonantNy, kVowelU},
    /* 112 ニョ */ {{0x836A, 0x8387, 0x0000}, kConsonantNy, kVowelO},
    /* 113 ヌ */ {{0x836B, 0x0000, 0x0000}, kConsonantN, kVowelU},
    /* 114 ネ */ {{0x836C, 0x0000, 0x0000}, kConsonantN, kVowelE},
    /* 115 ノ */ {{0x836D, 0x0000, 0x0000}, kConsonantN, kVowelO},
    /* 116 ハ */ {{0x836E, 0x0000, 0x0000}, kConsonantH, kVowelA},
    /* 117 バ */ {{0x836F, 0x0000, 0x0000}, kConsonantB, kVowelA},
    /* 118 パ */ {{0x8370, 0x0000, 0x0000}, kConsonantP, kVowelA},
    /* 119 ヒ */ {{0x8371, 0x0000, 0x0000}, kConsonantH, kVowelI},
    /* 120 ヒ％ */ {{0x8371, 0x8193, 0x0000}, kConsonantH, kVowelDevoicedI},
    /* 121 ヒェ */ {{0x8371, 0x8346, 0x0000}, kConsonantHy, kVowelE},
    /* 122 ヒャ */ {{0x8371, 0x8383, 0x0000}, kConsonantHy, kVowelA},
    /* 123 ヒュ */ {{0x8371, 0x8385, 0x0000}, kConsonantHy, kVowelU},
    /* 124 ヒョ */ {{0x8371, 0x8387, 0x0000}, kConsonantHy, kVowelO},
    /* 125 ビ */ {{0x8372, 0x0000, 0x0000}, kConsonantB, kVowelI},
    /* 126 ビェ */ {{0x8372, 0x8346, 0x0000}, kConsonantBy, kVowelE},
    /* 127 ビャ */ {{0x8372, 0x8383, 0x0000}, kConsonantBy, kVowelA},
    /* 128 ビュ */ {{0x8372, 0x8385, 0x0000}, kConsonantBy, kVowelU},
    /* 129 ビョ */ {{0x8372, 0x8387, 0x0000}, kConsonantBy, kVowelO},
    /* 130 ピ */ {{0x8373, 0x0000, 0x0000}, kConsonantP, kVowelI},
    /* 131 ピ％ */ {{0x8373, 0x8193, 0x0000}, kConsonantP, kVowelDevoicedI},
    /* 132 ピェ */ {{0x8373, 0x8346, 0x0000}, kConsonantPy, kVowelE},
    /* 133 ピャ */ {{0x8373, 0x8383, 0x0000}, kConsonantPy, kVowelA},
    /* 134 ピュ */ {{0x8373, 0x8385, 0x0000}, kConsonantPy, kVowelU},
    /* 135 ピョ */ {{0x8373, 0x8387, 0x0000}, kConsonantPy, kVowelO},
    /* 136 フ */ {{0x8374, 0x0000, 0x0000}, kConsonantH, kVowelU},
    /* 137 フ％ */ {{0x8374, 0x8193, 0x0000}, kConsonantH, kVowelDevoicedU},
    /* 138 ファ */ {{0x8374, 0x8340, 0x0000}, kConsonantF, kVowelA},
    /* 139 フィ */ {{0x8374, 0x8342, 0x0000}, kConsonantF, kVowelI},
    /* 140 フェ */ {{0x8374, 0x8346, 0x0000}, kConsonantF, kVowelE},
    /* 141 フォ */ {{0x8374, 0x8348, 0x0000}, kConsonantF, kVowelO},
    /* 142 フュ */ {{0x8374, 0x8385, 0x0000}, kConsonantHy, kVowelU},
    /* 143 ブ */ {{0x8375, 0x0000, 0x0000}, kConsonantB, kVowelU},
    /* 144 プ */ {{0x8376, 0x0000, 0x0000}, kConsonantP, kVowelU},
    /* 145 プ％ */ {{0x8376, 0x8193, 0x0000}, kConsonantP, kVowelDevoicedU},
    /* 146 ヘ */ {{0x8377, 0x0000, 0x0000}, kConsonantH, kVowelE},
    /* 147 ベ */ {{0x8378, 0x0000, 0x0000}, kConsonantB, kVowelE},
    /* 148 ペ */ {{0x8379, 0x0000, 0x0000}, kConsonantP, kVowelE},
    /* 149 ホ */ {{0x837A, 0x0000, 0x0000}, kConsonantH, kVowelO},
    /* 150 ボ */ {{0x837B, 0x0000, 0x0000}, kConsonantB, kVowelO},
    /* 151 ポ */ {{0x837C, 0x0000, 0x0000}, kConsonantP, kVowelO},
    /* 152 マ */ {{0x837D, 0x0000, 0x0000}, kConsonantM, kVowelA},
    /* 153 ミ */ {{0x837E, 0x0000, 0x0000}, kConsonantM, kVowelI},
    /* 154 ミェ */ {{0x837E, 0x8346, 0x0000}, kConsonantMy, kVowelE},
    /* 155 ミャ */ {{0x837E, 0x8383, 0x0000}, kConsonantMy, kVowelA},
    /* 156 ミュ */ {{0x837E, 0x8385, 0x0000}, kConsonantMy, kVowelU},
    /* 157 ミョ */ {{0x837E, 0x8387, 0x0000}, kConsonantMy, kVowelO},
    /* 158 ム */ {{0x8380, 0x0000, 0x0000}, kConsonantM, kVowelU},
    /* 159 メ */ {{0x8381, 0x0000, 0x0000}, kConsonantM, kVowelE},
    /* 160 モ */ {{0x8382, 0x0000, 0x0000}, kConsonantM, kVowelO},
    /* 161 ャ */ {{0x8383, 0x0000, 0x0000}, kConsonantY, kVowelA},
    /* 162 ヤ */ {{0x8384, 0x0000, 0x0000}, kConsonantY, kVowelA},
    /* 163 ュ */ {{0x8385, 0x0000, 0x0000}, kConsonantY, kVowelU},
    /* 164 ユ */ {{0x8386, 0x0000, 0x0000}, kConsonantY, kVowelU},
    /* 165 ョ */ {{0x8387, 0x0000, 0x0000}, kConsonantY, kVowelO},
    /* 166 ヨ */ {{0x8388, 0x0000, 0x0000}, kConsonantY, kVowelO},
    /* 167 ラ */ {{0x8389, 0x0000, 0x0000}, kConsonantR, kVowelA},
    /* 168 リ */ {{0x838A, 0x0000, 0x0000}, kConsonantR, kVowelI},
    /* 169 リェ */ {{0x838A, 0x8346, 0x0000}, kConsonantRy, kVowelE},
    /* 170 リャ */ {{0x838A, 0x8383, 0x0000}, kConsonantRy, kVowelA},
    /* 171 リュ */ {{0x838A, 0x8385, 0x0000}, kConsonantRy, kVowelU},
    /* 172 リョ */ {{0x838A, 0x8387, 0x0000}, kConsonantRy, kVowelO},
    /* 173 ル */ {{0x838B, 0x0000, 0x0000}, kConsonantR, kVowelU},
    /* 174 レ */ {{0x838C, 0x0000, 0x0000}, kConsonantR, kVowelE},
    /* 175 ロ */ {{0x838D, 0x0000, 0x0000}, kConsonantR, kVowelO},
    /* 176 ヮ */ {{0x838E, 0x0000, 0x0000}, kConsonantW, kVowelA},
    /* 177 ワ */ {{0x838F, 0x0000, 0x0000}, kConsonantW, kVowelA},
    /* 178 ヲ */ {{0x8392, 0x0000, 0x0000}, kConsonantNone, kVowelO},
    /* 179 ン */ {{0x8393, 0x0000, 0x0000}, kConsonantNone, kVowelMoraicNasal},
    /* 180 ヴ */ {{0x8394, 0x0000, 0x0000}, kConsonantB, kVowelU},
    /* 181 ヴァ */ {{0x8394, 0x8340, 0x0000}, kConsonantB, kVowelA},
    /* 182 ヴィ */ {{0x8394, 0x8342, 0x0000}, kConsonantB, kVowelI},
    /* 183 ヴェ */ {{0x8394, 0x8346, 0x0000}, kConsonantB, kVowelE},
    /* 184 ヴォ */ {{0x8394, 0x8348, 0x0000}, kConsonantB, kVowelO},
    /* 185 ヴュ */ {{0x8394, 0x8385, 0x0000}, kConsonantBy, kVowelU},
    /* 186 ヵ */ {{0x8395, 0x0000, 0x0000}, kConsonantK, kVowelA},
    /* 187 ヶ */ {{0x8396, 0x0000, 0x0000}, kConsonantK, kVowelE},
};

// Small vowels and small ャュョ standing alone become full size, ヮ becomes ワ, the ヴ morae
// become バ-row morae, ヵ and ヶ become カ and ケ, the カ゜ forms become the nasal ガ＆ forms,
// テュ becomes チュ and フュ becomes ヒュ.
const uint8_t kMoraNormalisation[kMoraCount] = {
    0,   1,   3,   3,   5,   5,   7,   7,   8,   9,   10,  12,  12,  14,  14,  15,  18,  17,  18,
    19,  31,  33,  35,  37,  39,  25,  26,  27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37,
    38,  39,  40,  44,  42,  43,  44,  45,  48,  47,  48,  49,  52,  51,  52,  53,  54,  55,  56,
    57,  58,  59,  60,  61,  62,  63,  64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,
    76,  77,  78,  79,  80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  91,  92,  93,  94,
    95,  96,  97,  80,  81,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113,
    114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132,
    133, 134, 135, 136, 137, 138, 139, 140, 141, 123, 143, 144, 145, 146, 147, 148, 149, 150, 151,
    152, 153, 154, 155, 156, 157, 158, 159, 160, 162, 162, 164, 164, 166, 166, 167, 168, 169, 170,
    171, 172, 173, 174, 175, 177, 177, 178, 179, 143, 117, 125, 147, 150, 128, 15,  45,
};

// Covers ー, － and the katakana ァ..ヶ except ヰ and ヱ, which have no mora of their own.
const KanaIndexEntry kKanaIndex[kKanaIndexCount] = {
    {0x815B, 0},    // ー
    {0x817C, 1},    // －
    {0x8340, 2},    // ァ
    {0x8341, 3},    // ア
    {0x8342, 4},    // ィ
    {0x8343, 5},    // イ
    {0x8344, 6},    // ゥ
    {0x8345, 7},    // ウ
    {0x8346, 11},   // ェ
    {0x8347, 12},   // エ
    {0x8348, 13},   // ォ
    {0x8349, 14},   // オ
    {0x834A, 15},   // カ
    {0x834B, 17},   // ガ
    {0x834C, 19},   // キ
    {0x834D, 30},   // ギ
    {0x834E, 40},   // ク
    {0x834F, 43},   // グ
    {0x8350, 45},   // ケ
    {0x8351, 47},   // ゲ
    {0x8352, 49},   // コ
    {0x8353, 51},   // ゴ
    {0x8354, 53},   // サ
    {0x8355, 54},   // ザ
    {0x8356, 55},   // シ
    {0x8357, 62},   // ジ
    {0x8358, 67},   // ス
    {0x8359, 69},   // ズ
    {0x835A, 70},   // セ
    {0x835B, 71},   // ゼ
    {0x835C, 72},   // ソ
    {0x835D, 73},   // ゾ
    {0x835E, 74},   // タ
    {0x835F, 75},   // ダ
    {0x8360, 76},   // チ
    {0x8361, 83},   // ヂ
    {0x8362, 88},   // ッ
    {0x8363, 89},   // ツ
    {0x8364, 95},   // ヅ
    {0x8365, 96},   // テ
    {0x8366, 100},  // デ
    {0x8367, 103},  // ト
    {0x8368, 105},  // ド
    {0x8369, 107},  // ナ
    {0x836A, 108},  // ニ
    {0x836B, 113},  // ヌ
    {0x836C, 114},  // ネ
    {0x836D, 115},  // ノ
    {0x836E, 116},  // ハ
    {0x836F, 117},  // バ
    {0x8370, 118},  // パ
    {0x8371, 119},  // ヒ
    {0x8372, 125},  // ビ
    {0x8373, 130},  // ピ
    {0x8374, 136},  // フ
    {0x8375, 143},  // ブ
    {0x8376, 144},  // プ
    {0x8377, 146},  // ヘ
    {0x8378, 147},  // ベ
    {0x8379, 148},  // ペ
    {0x837A, 149},  // ホ
    {0x837B, 150},  // ボ
    {0x837C, 151},  // ポ
    {0x837D, 152},  // マ
    {0x837E, 153},  // ミ
    {0x8380, 158},  // ム
    {0x8381, 159},  // メ
    {0x8382, 160},  // モ
    {0x8383, 161},  // ャ
    {0x8384, 162},  // ヤ
    {0x8385, 163},  // ュ
    {0x8386, 164},  // ユ
    {0x8387, 165},  // ョ
    {0x8388, 166},  // ヨ
    {0x8389, 167},  // ラ
    {0x838A, 168},  // リ
    {0x838B, 173},  // ル
    {0x838C, 174},  // レ
    {0x838D, 175},  // ロ
    {0x838E, 176},  // ヮ
    {0x838F, 177},  // ワ
    {0x8392, 178},  // ヲ
    {0x8393, 179},  // ン
    {0x8394, 180},  // ヴ
    {0x8395, 186},  // ヵ
    {0x8396, 187},  // ヶ
};

}  // namespace kvxlang
