/* kvxwave: phonetic symbol string to audio.
 *
 * Plain C interface, cdecl. A handle is created over one wave dictionary file, given voice
 * properties, prepared with one utterance (a phonetic symbol string, Shift_JIS in the A form,
 * UTF-16 in the W form) and then asked for audio with SYT2_generate until it returns 0.
 * Every function returns 0, 1 (SYT2_generate: more audio remains) or a negative code below,
 * unless said otherwise; nothing is thrown.
 *
 * The mark list given to prepare and returned in BoundInfo uses the divided-text node of
 * kvxlang (Lng2DivText / Lng2DivTextW): the linguistic library produces exactly such a list
 * beside the phonetic string, and the host interface passes it on unchanged. Only the type is
 * shared; kvxwave does not link kvxlang. */
#ifndef KVXWAVE_KVXWAVE_H
#define KVXWAVE_KVXWAVE_H

#include <stdint.h>

#include "kvxlang/kvxlang.h"

#if defined(_WIN32)
#define SYT2_CALL __cdecl
#if defined(KVXWAVE_BUILD)
#define SYT2_API __declspec(dllexport)
#else
#define SYT2_API __declspec(dllimport)
#endif
#else
#define SYT2_CALL
#define SYT2_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef LNG2_WCHAR SYT2_WCHAR;
typedef void* SYT2_HANDLE;

/* Status codes. */
#define SYTERR_NOERR 0
#define SYTRET_CONTINUE 1
#define SYT2RET_INVALHANDLE (-1)
#define SYTERR_BUSY (-2)
#define SYT2RET_INVALPARAM (-3)
#define SYTERR_NOTSTARTED (-4)
#define SYTERR_NOMEM (-5)
#define SYTERR_NOQUEUE (-6)
#define SYTERR_WAVLIBERR (-7)
#define SYTERR_WDICFMRERROR (-8)
#define SYTERR_WDICSHAREERROR (-9)
#define SYTERR_INVALWDICNAME (-10)
#define SYTERR_WAVNOTSUPPORTED (-11)
#define SYTERR_SEQUENCE (-12)
#define SYTERR_INVALMODE (-13)
#define SYTERR_TEIKEI (-14)

/* Integer properties (SYT2_getProperty / SYT2_setProperty). */
#define SYT2PROP_PITCH 0           /* mode 0: level 1..5; mode 1: step -10..10 */
#define SYT2PROP_SPEED 1           /* mode 0: level 0..9; mode 1: step -10..10 */
#define SYT2PROP_SPEEDRANGE 2      /* mode 0 only: 0..9 */
#define SYT2PROP_VOLUME 3          /* 0..9 */
#define SYT2PROP_INTONATION 4      /* 0..3 */
#define SYT2PROP_TONE 5            /* 0..1 */
#define SYT2PROP_PITCH_MIN 6       /* read-only */
#define SYT2PROP_PITCH_MAX 7       /* read-only */
#define SYT2PROP_SPEED_MIN 8       /* read-only */
#define SYT2PROP_SPEED_MAX 9       /* read-only */
#define SYT2PROP_SPEEDRANGE_MIN 10 /* read-only */
#define SYT2PROP_SPEEDRANGE_MAX 11 /* read-only */
#define SYT2PROP_VOLUME_MIN 12     /* read-only */
#define SYT2PROP_VOLUME_MAX 13     /* read-only */
#define SYT2PROP_INTONATION_MIN 14 /* read-only */
#define SYT2PROP_INTONATION_MAX 15 /* read-only */
#define SYT2PROP_VOICETYPE 16      /* 1 or 2, from the dictionary; a set is ignored */
#define SYT2PROP_PARAMMODE 17      /* 0 or 1 */
#define SYT2PROP_REGISTER 18       /* mode 1 only: 0..1 */
#define SYT2PROP_SAMPLERATE 19     /* read-only, Hz */
#define SYT2PROP_OUTPUTFORMAT 20   /* 0 16-bit PCM, 1 mu-law, 2 IMA ADPCM; not while prepared */

/* Real properties (SYT2_getProperty2 / SYT2_setProperty2). */
#define SYT2PROP2_PITCH 0 /* Hz */
#define SYT2PROP2_SPEED 1 /* morae per second */
#define SYT2PROP2_PITCH_MIN 2
#define SYT2PROP2_PITCH_MAX 3
#define SYT2PROP2_SPEED_MIN 4
#define SYT2PROP2_SPEED_MAX 5
#define SYT2PROP2_WAVEMAKERATIO 6 /* stored limited to 0.5..2.0 */
#define SYT2PROP2_ECHORATIO 7     /* 0 <= value < 1 */

#define SYT2FORMAT_PCM16 0
#define SYT2FORMAT_MULAW 1
#define SYT2FORMAT_IMAADPCM 2

/* Boundary information of a marked generation. The arrays, the string and the list are
 * allocated by the library and released only by SYT2_freeBoundInfo. */
typedef struct BoundInfo {
    uint32_t wordMarkCount;
    uint32_t* wordMarks; /* byte offsets of the word marks in the generate buffers */
    uint32_t sentenceMarkCount;
    uint32_t* sentenceMarks; /* byte offsets of the sentence marks */
    uint32_t phonemeCount;
    uint32_t* phonemeDurations; /* ms per two-byte character of phonemes */
    char* phonemes;             /* JEITA notation, NUL-terminated */
    Lng2DivText* marks;         /* one copy of a mark node per word mark */
} BoundInfo;

SYT2_API int32_t SYT2_CALL SYT2_createA(SYT2_HANDLE* handle, const char* path);
SYT2_API int32_t SYT2_CALL SYT2_createW(SYT2_HANDLE* handle, const SYT2_WCHAR* path);
SYT2_API int32_t SYT2_CALL SYT2_destroy(SYT2_HANDLE handle);
SYT2_API int32_t SYT2_CALL SYT2_prepareA(SYT2_HANDLE handle, const char* text, uint32_t length,
                                         int32_t markMode, const Lng2DivText* marks);
SYT2_API int32_t SYT2_CALL SYT2_prepareW(SYT2_HANDLE handle, const SYT2_WCHAR* text,
                                         uint32_t length, int32_t markMode,
                                         const Lng2DivTextW* marks);
SYT2_API int32_t SYT2_CALL SYT2_generate(SYT2_HANDLE handle, void* buffer, uint32_t size,
                                         uint32_t* written, BoundInfo* bound);
SYT2_API int32_t SYT2_CALL SYT2_stop(SYT2_HANDLE handle);
/* Returns a pointer just past the first unit end within length bytes (and its byte count),
 * or null with a count of 0. */
SYT2_API const char* SYT2_CALL SYT2_getParagraph(const char* text, uint32_t length,
                                                 uint32_t* consumed);
SYT2_API void SYT2_CALL SYT2_freeBoundInfo(BoundInfo* bound);
SYT2_API int32_t SYT2_CALL SYT2_getProperty(SYT2_HANDLE handle, int32_t id, int32_t* value);
SYT2_API int32_t SYT2_CALL SYT2_setProperty(SYT2_HANDLE handle, int32_t id, int32_t value);
SYT2_API int32_t SYT2_CALL SYT2_getProperty2(SYT2_HANDLE handle, int32_t id, double* value);
SYT2_API int32_t SYT2_CALL SYT2_setProperty2(SYT2_HANDLE handle, int32_t id, double value);
SYT2_API const char* SYT2_CALL SYT2_getErrorStrA(int32_t status);
SYT2_API const SYT2_WCHAR* SYT2_CALL SYT2_getErrorStrW(int32_t status);

#ifdef __cplusplus
}
#endif

#endif
