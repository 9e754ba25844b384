/* kvxphon: conversion between the engine's phonetic symbol string and the JEITA phonetic
 * notation for Japanese speech synthesis.
 *
 * Plain C interface, cdecl. Strings are NUL-terminated Shift_JIS (code page 932). A result is
 * allocated on the process heap (HeapAlloc(GetProcessHeap(), ...)) and must be released with
 * PhonemeConvFree.
 *
 * Return codes of the conversions:
 *    0  success; *result holds the converted string (possibly empty, never null).
 *   -1  bad argument: a null source or result pointer, or (JEITA to engine only) a source
 *       that is not valid JEITA notation. *result is set to null when result is not null.
 *   -2  memory ran out. *result is set to null.
 *
 * JEITA notation written and read here (all full-width; katakana in the JEITA direction may
 * also be given half-width, and the marks as their ASCII forms, e.g. ' / | _ ?):
 *   katakana morae        as in the engine string ("キャ", "ヴァ", "ッ", "ン", "ー", "ヵ");
 *                         full-width romaji morae ("ＫＡ", "ＳＨＩ",
 *                         a doubled consonant letter for a geminate) are accepted on input.
 *   "カ゜" "キ゜" "ク゜" "ケ゜" "コ゜" "キ゜ャ" "キ゜ュ" "キ゜ョ" "キ゜ェ"   nasal g morae.
 *   "＿" before a mora    the mora's vowel is devoiced.
 *   "’" after a mora      accent nucleus (at most one per accent phrase).
 *   "／"                  accent phrase boundary without pause.
 *   "｜"                  phrase boundary;  "｜｜"  major phrase boundary.
 *   "・"                  short pause;  "、" (or "，") pause;  "。" (or "．") sentence end;
 *   "？"                  question end.
 * Any other character in a JEITA source is an error (-1).
 *
 * Engine string to JEITA (PhonemeConvVX2JEITA) reads every form the waveform library's
 * reader accepts and writes what that reader would pronounce:
 *   morae (katakana or romaji)   -> katakana; romaji become their katakana ("ＳＩ" -> "シ",
 *                                   "ＶＡ" -> "ヴァ", "ＫＫＡ" -> "ッカ").
 *   "ガ＆" ... "ギョ＆", "カ゜"...  -> "カ゜" ... "キ゜ョ" (nasal g).
 *   "キ％", "ＫＩ％" ...          -> "＿キ" (devoicing; "％" after a mora that has no
 *                                   devoiced form is ignored, as the reader ignores it).
 *   "’" "＊" "”"                 -> "’" (the three accent-phrase kinds become one).
 *   "　" (and "＿")               -> "／"   "／" -> "｜"   "／／" -> "｜｜"
 *   "・" "："                     -> "・"   "，" "、" -> "、"   "．" "。" -> "。"   "？" -> "？"
 * Dropped, because JEITA has no such symbols: the commands at the head of a reading unit
 * (Ｍ Ｆ Ｓ Ｖ Ｔ Ｉ Ｌ Ｐ with their digits), fixed sounds ("＃" and digits; a fixed sound
 * inside a unit leaves the pause the reader makes there, "、"), pause values ("＠" and
 * digits, including "＠０"), word and sentence markers ("＄Ｗ", "＄Ｓ"), the phrase opener
 * "＜", morae the reader drops (a geminate or long vowel that opens a phrase, a long vowel
 * right after a geminate), repeated accent marks of one phrase, and anything the reader does
 * not recognise. Such input is not an error: the conversion never fails on content.
 *
 * JEITA to engine string (PhonemeConvJEITA2VX) writes the writer's forms: nasal g morae as
 * "ガ＆"-forms, devoiced morae with "％" (only where the engine has a devoiced form), every
 * accent as "’", and the boundary marks above in reverse ("／" -> "　", "｜" -> "／",
 * "｜｜" -> "／／", "・" -> "・", "、" -> "，", "。" -> "．", "？" -> "？").
 *
 * Engine to JEITA and back is exact for strings of the engine's writer except for: accent
 * marks "＊" and "”" (come back as "’"), the dropped symbols above, "－" (comes back as
 * "ー"), small vowels and small ャ ュ ョ standing alone (come back full-size, as JEITA
 * writes them so that they cannot join the kana before them), "カ゜"-forms (come back as
 * "ガ＆"-forms), "、" "。" "：" (come back as "，" "．" "・"), romaji (comes back as katakana) and
 * runs of "　" (come back as one). */
#ifndef KVXPHON_KVXPHON_H
#define KVXPHON_KVXPHON_H

#include <stdint.h>

#if defined(_WIN32)
#define KVXPHON_CALL __cdecl
#if defined(KVXPHON_BUILD)
#define KVXPHON_API __declspec(dllexport)
#else
#define KVXPHON_API __declspec(dllimport)
#endif
#else
#define KVXPHON_CALL
#define KVXPHON_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define KVXPHON_OK 0
#define KVXPHON_INVALID (-1)
#define KVXPHON_NOMEM (-2)

/* Engine phonetic symbol string -> JEITA notation. Fails only on null arguments or memory. */
KVXPHON_API int32_t KVXPHON_CALL PhonemeConvVX2JEITA(const char* source, char** result);

/* JEITA notation -> engine phonetic symbol string. */
KVXPHON_API int32_t KVXPHON_CALL PhonemeConvJEITA2VX(const char* source, char** result);

/* Releases a result of the two conversions. 0 when it was released; -1 for a null pointer
 * (nothing to release) or a block the process heap refuses. */
KVXPHON_API int32_t KVXPHON_CALL PhonemeConvFree(char* result);

#ifdef __cplusplus
}
#endif

#endif
