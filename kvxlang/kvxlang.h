/* kvxlang: Japanese text to phonetic symbol string.
 *
 * Plain C interface. Text is Shift_JIS (code page 932) in the A forms and UTF-16 in the W
 * forms. Every function returns 0 or a negative LNG2RET_ code unless said otherwise. Memory
 * handed out (result strings, divided-text lists, search hits) is released with LNG2_freeMem
 * or LNG2_freeDivTextA/W. */
#ifndef KVXLANG_KVXLANG_H
#define KVXLANG_KVXLANG_H

#include <stdint.h>

#if defined(_WIN32)
#include <wchar.h>
typedef wchar_t LNG2_WCHAR; /* UTF-16 code unit */
#if defined(KVXLANG_BUILD)
#define LNG2_API __declspec(dllexport)
#else
#define LNG2_API __declspec(dllimport)
#endif
#else
#if defined(__cplusplus)
typedef char16_t LNG2_WCHAR;
#else
#include <uchar.h>
typedef char16_t LNG2_WCHAR;
#endif
#define LNG2_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Return codes. */
#define LNG2RET_NOERR 0
#define LNG2RET_UNKNOWN (-1)
#define LNG2RET_INIT (-2)
#define LNG2RET_NOMEM (-3)
#define LNG2RET_OPENFILE (-4)
#define LNG2RET_INVALUSERDIC (-5)
#define LNG2RET_LARGEDIC (-6)
#define LNG2RET_WRITESTRLEN (-7)
#define LNG2RET_READSTRLEN (-8)
#define LNG2RET_READSTRFORM (-9)
#define LNG2RET_MISSMUCH (-10)
#define LNG2RET_KIND (-11)
#define LNG2RET_ACCENTTOP (-12)
#define LNG2RET_ACCENTMULTI (-13)
#define LNG2RET_NOTKANA (-14)
#define LNG2RET_CONSONANTTOP (-15)
#define LNG2RET_MACRONTOP (-16)
#define LNG2RET_CONSONANTMACRON (-17)
#define LNG2RET_WRITEFILE (-18)
#define LNG2RET_NOTFOUND (-19)
#define LNG2RET_ALREADYREG (-20)
#define LNG2RET_INVALPARAM (-21)
#define LNG2RET_ANALYZING (-22)
#define LNG2RET_CHGINGUSR (-23)
#define LNG2RET_INVALPHONETIC (-24)

/* Property ids. */
#define LNG2PROP_NUMERICMODE 1
#define LNG2PROP_SEPARATEMODE 2
#define LNG2PROP_SIGNMODE 3
#define LNG2PROP_TEXTCOMMAND 4
#define LNG2PROP_HALFWIDTH 5

/* Analysis modes (Lng2AnalyzeRecord.mode). */
#define LNG2MODE_UNIT1 1
#define LNG2MODE_UNIT2 2
#define LNG2MODE_ALL 3

/* Divided-text kind bits and division-mode bits. */
#define LNG2DIV_SENTENCE 1 /* a sentence ends with this piece / write sentence markers */
#define LNG2DIV_WORD 2     /* a word ends with this piece / write word markers */

#define LNG2_USERDIC_MAX 15

typedef struct Lng2Handle* LNG2_HANDLE;

/* Dictionaries of a handle. A userPath member may also hold a small integer 1..15 in
 * LNG2_changeUserDicA, naming a user dictionary the handle already holds. */
typedef struct Lng2DictionarySet {
    const char* systemPath;
    const char* userPath[LNG2_USERDIC_MAX];
    uint16_t reserved;
    uint16_t failed; /* out: bit 0 system dictionary, bit i+1 userPath[i] not opened */
} Lng2DictionarySet;

typedef struct Lng2DictionarySetW {
    const LNG2_WCHAR* systemPath;
    const LNG2_WCHAR* userPath[LNG2_USERDIC_MAX];
    uint16_t reserved;
    uint16_t failed;
} Lng2DictionarySetW;

typedef struct Lng2AnalyzeRecord {
    const char* text;      /* in/out: text still to analyse; advanced past what was consumed */
    char* result;          /* out: phonetic symbol string, or null */
    uint16_t mode;         /* 1, 2: one unit per call; 3: all of text */
    uint16_t status;       /* out: 0 */
    uint32_t resultLength; /* out: bytes of result without the terminator */
} Lng2AnalyzeRecord;

typedef struct Lng2AnalyzeRecordW {
    const LNG2_WCHAR* text;
    LNG2_WCHAR* result;
    uint16_t mode;
    uint16_t status;
    uint32_t resultLength; /* not written by LNG2_analyzeW */
} Lng2AnalyzeRecordW;

/* Divided text: one node per piece of the analysed text. */
typedef struct Lng2DivText {
    char* text;
    uint32_t kind; /* LNG2DIV_WORD | LNG2DIV_SENTENCE */
    struct Lng2DivText* next;
} Lng2DivText;

typedef struct Lng2DivTextW {
    LNG2_WCHAR* text;
    uint32_t kind;
    struct Lng2DivTextW* next;
} Lng2DivTextW;

/* A user dictionary word. dictionary: 1..15 names the n-th user dictionary of the handle; any
 * other value is the address of a dictionary path used for this call alone. */
typedef struct Lng2WordRecord {
    const char* dictionary;
    const char* surface; /* up to 127 characters */
    const char* reading; /* katakana, optional accent mark, up to 32 characters */
    uint16_t wordClass;  /* 1..16 (0: any, in searches) */
    uint16_t reserved;
    uint32_t hitCount; /* out of the searches */
    void* hits;        /* out of the searches: Lng2SearchHit array, freed with LNG2_freeMem */
} Lng2WordRecord;

typedef struct Lng2WordRecordW {
    const LNG2_WCHAR* dictionary;
    const char* surface;
    const char* reading;
    uint16_t wordClass;
    uint16_t reserved;
    uint32_t hitCount;
    void* hits;
} Lng2WordRecordW;

typedef Lng2WordRecord Lng2LexiconRecord;
typedef Lng2WordRecordW Lng2LexiconRecordW;

/* One search hit (byte layout fixed: 509 + 65 bytes of text, then the 16-bit class). */
#pragma pack(push, 1)
typedef struct Lng2SearchHit {
    char surface[509];
    char reading[65];
    uint16_t wordClass;
} Lng2SearchHit;
#pragma pack(pop)

LNG2_API int32_t LNG2_createA(LNG2_HANDLE* handle, Lng2DictionarySet* set, int32_t nested);
LNG2_API int32_t LNG2_createW(LNG2_HANDLE* handle, Lng2DictionarySetW* set, int32_t nested);
LNG2_API int32_t LNG2_destroy(LNG2_HANDLE handle);
LNG2_API int32_t LNG2_analyzeA(LNG2_HANDLE handle, Lng2AnalyzeRecord* record,
                               Lng2DivText** divided, int32_t divisionMode);
LNG2_API int32_t LNG2_analyzeW(LNG2_HANDLE handle, Lng2AnalyzeRecordW* record,
                               Lng2DivTextW** divided, int32_t divisionMode);
LNG2_API int32_t LNG2_findAnalyzeUnitA(LNG2_HANDLE handle, Lng2AnalyzeRecord* record,
                                       uint32_t* length);
LNG2_API int32_t LNG2_findAnalyzeUnitW(LNG2_HANDLE handle, Lng2AnalyzeRecordW* record,
                                       uint32_t* length);
LNG2_API int32_t LNG2_reset(LNG2_HANDLE handle);
LNG2_API int32_t LNG2_changeUserDicA(LNG2_HANDLE handle, Lng2DictionarySet* set);
LNG2_API int32_t LNG2_changeUserDicW(LNG2_HANDLE handle, Lng2DictionarySetW* set);
LNG2_API int32_t LNG2_appendWordA(LNG2_HANDLE handle, Lng2WordRecord* word);
LNG2_API int32_t LNG2_appendWordW(LNG2_HANDLE handle, Lng2WordRecordW* word);
LNG2_API int32_t LNG2_deleteWordA(LNG2_HANDLE handle, Lng2WordRecord* word);
LNG2_API int32_t LNG2_deleteWordW(LNG2_HANDLE handle, Lng2WordRecordW* word);
LNG2_API int32_t LNG2_searchWordA(LNG2_HANDLE handle, Lng2WordRecord* word);
LNG2_API int32_t LNG2_searchWordW(LNG2_HANDLE handle, Lng2WordRecordW* word);
LNG2_API int32_t LNG2_getProperty(LNG2_HANDLE handle, int32_t id, int32_t* value);
LNG2_API int32_t LNG2_setProperty(LNG2_HANDLE handle, int32_t id, int32_t value);
LNG2_API int32_t LNG2_appendLexiconWordA(LNG2_HANDLE handle, Lng2LexiconRecord* word);
LNG2_API int32_t LNG2_appendLexiconWordW(LNG2_HANDLE handle, Lng2LexiconRecordW* word);
LNG2_API int32_t LNG2_deleteLexiconWordA(LNG2_HANDLE handle, Lng2LexiconRecord* word);
LNG2_API int32_t LNG2_deleteLexiconWordW(LNG2_HANDLE handle, Lng2LexiconRecordW* word);
LNG2_API int32_t LNG2_searchLexiconWordA(LNG2_HANDLE handle, Lng2LexiconRecord* word);
LNG2_API int32_t LNG2_searchLexiconWordW(LNG2_HANDLE handle, Lng2LexiconRecordW* word);
/* Returns nonzero when memory was freed; null is ignored. */
LNG2_API int32_t LNG2_freeMem(void* memory);
/* One entry point under two names: frees every node and its text; null is accepted. Returns 0. */
LNG2_API int32_t LNG2_freeDivTextA(Lng2DivText* list);
LNG2_API int32_t LNG2_freeDivTextW(Lng2DivTextW* list);
LNG2_API const char* LNG2_getErrorStrA(int32_t code);
LNG2_API const LNG2_WCHAR* LNG2_getErrorStrW(int32_t code);
/* kind: 1 surface, 2 reading, 3 digits read as a number, 4 digits read one by one. */
LNG2_API int32_t LNG2_checkStringParam(const char* text, int32_t kind, uint32_t* count);

#ifdef __cplusplus
}
#endif

#endif /* KVXLANG_KVXLANG_H */
