/* kvxapi: Japanese text-to-speech for host applications.
 *
 * Plain C interface. One engine per KVX_HANDLE, created by KVX_createA/W and destroyed by
 * KVX_delete. A forms take Shift_JIS (code page 932) text, W forms UTF-16 (byte lengths in W
 * records count UTF-16 bytes). Every function returns 0 or a KVXERR_ code unless said
 * otherwise; the code of the last failure is also kept per calling thread. Nothing is thrown
 * across this interface. */
#ifndef KVXAPI_KVXAPI_H
#define KVXAPI_KVXAPI_H

#include <stdint.h>

#if defined(_WIN32)
#include <windows.h>
#include <mmsystem.h>
typedef wchar_t KVX_WCHAR; /* UTF-16 code unit */
typedef HWND KVX_HWND;
#if defined(KVXAPI_BUILD)
#define KVX_API __declspec(dllexport)
#else
#define KVX_API __declspec(dllimport)
#endif
#define KVX_CDECL __cdecl
#define KVX_CALLBACK_CC __stdcall
#else
#if !defined(__cplusplus)
#include <uchar.h>
#endif
typedef char16_t KVX_WCHAR; /* UTF-16 code unit */
typedef void* KVX_HWND;     /* window of the platform's message layer */
#define KVX_API __attribute__((visibility("default")))
#define KVX_CDECL
#define KVX_CALLBACK_CC
#endif

#if !defined(_WIN32)
/* The Win32 wave format record, byte for byte (18 bytes, no padding). */
#ifndef _WAVEFORMATEX_
#define _WAVEFORMATEX_
#pragma pack(push, 1)
typedef struct tWAVEFORMATEX {
    uint16_t wFormatTag;
    uint16_t nChannels;
    uint32_t nSamplesPerSec;
    uint32_t nAvgBytesPerSec;
    uint16_t nBlockAlign;
    uint16_t wBitsPerSample;
    uint16_t cbSize;
} WAVEFORMATEX;
#pragma pack(pop)
#endif
/* The Win32 calendar time record. */
#ifndef _SYSTEMTIME_
#define _SYSTEMTIME_
typedef struct _SYSTEMTIME {
    uint16_t wYear;
    uint16_t wMonth;
    uint16_t wDayOfWeek;
    uint16_t wDay;
    uint16_t wHour;
    uint16_t wMinute;
    uint16_t wSecond;
    uint16_t wMilliseconds;
} SYSTEMTIME;
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Status codes ---------------------------------------------------------------------- */
#define KVXERR_SUCCESS 0x00000000u
#define KVXERR_SYSTEM 0x08000001u
#define KVXERR_NOMEM 0x08000002u
#define KVXERR_CREATEOBJECT 0x08000003u
#define KVXERR_INVALHANDLE 0x08000004u
#define KVXERR_INVALPARAM 0x08000005u
#define KVXERR_TIMEOUT 0x08000009u
#define KVXERR_BUSY 0x0800000Au
#define KVXERR_QUEUEFULL 0x0800000Bu
#define KVXERR_SEQUENCE 0x0800000Du
#define KVXERR_TERMINATED 0x0800000Eu
#define KVXERR_STOPPED 0x08000011u
#define KVXERR_RESET 0x08000012u
#define KVXERR_OPENFILE 0x08000013u
#define KVXERR_WRITEFILE 0x08000014u
#define KVXERR_READFILE 0x08000015u
#define KVXERR_NOTFOUND 0x08000016u
#define KVXERR_ALREADYREG 0x08000017u
#define KVXERR_WAVEFORMAT 0x08000018u
#define KVXERR_INVALMODE 0x08000019u
#define KVXERR_DICOPEN 0x08000065u
#define KVXERR_LARGEDIC 0x08000066u
#define KVXERR_INVALUSERDIC 0x08000067u
#define KVXERR_STRFORM 0x08000068u
#define KVXERR_READING 0x08000069u
#define KVXERR_KIND 0x0800006Au
#define KVXERR_LNGUNKNOWN 0x080000C7u
#define KVXERR_WAVEDICNAME 0x080000C9u
#define KVXERR_WAVEDICFORMAT 0x080000CAu
#define KVXERR_SYTUNKNOWN 0x0800012Bu
/* 0x0800012D..0x08000134: waveform library codes passed through unnamed. */
#define KVXERR_UNEXPECTED 0xFFFFFFFFu
#define KVXERR_ABANDONED 0xEFFFFFFFu

/* ---- Creation ---------------------------------------------------------------------------- */
#define KVX_VERSION 0x00400000u

/* KVX_CREATEPARAM.components */
#define KVXCOMP_LINGUISTIC 0x1u
#define KVXCOMP_WAVEFORM 0x2u
#define KVXCOMP_ALL 0x3u /* also what 0 selects */

/* KVX_CREATEPARAM.notifyMode */
#define KVXMODE_SYNC 0u     /* no worker thread; synchronous calls only */
#define KVXMODE_CALLBACK 1u /* notifications by callback */
#define KVXMODE_MESSAGE 2u  /* notifications by posted window message */

/* KVX_CREATEPARAM.messageBase: 0 selects the default; otherwise within MIN..MAX. */
#define KVX_MESSAGEBASE_DEFAULT 0x1900u
#define KVX_MESSAGEBASE_MIN 0x0400u
#define KVX_MESSAGEBASE_MAX 0x7B7Fu

#define KVX_USERDIC_MAX 15

/* An engine; opaque to the host. */
typedef struct KvxEngineHandle* KVX_HANDLE;

/* Notification callback: (engine, KVXNOTIFY_ code, user data, parameter 1, parameter 2).
 * Parameter 1 may carry an address (KVXNOTIFY_WAVEBUFFER). The result is ignored. */
typedef int32_t(KVX_CALLBACK_CC* KVX_CALLBACK)(KVX_HANDLE engine, uint32_t code, int32_t userData,
                                               uintptr_t param1, uintptr_t param2);

/* Where notifications go: the callback in KVXMODE_CALLBACK, the window in KVXMODE_MESSAGE. */
typedef union KVX_NOTIFYTARGET {
    KVX_CALLBACK callback;
    KVX_HWND window;
} KVX_NOTIFYTARGET;

typedef struct KVX_CREATEPARAMA {
    uint32_t components;     /* KVXCOMP_ bits; 0 is taken as KVXCOMP_ALL and written back */
    int32_t linguisticType;  /* 0, 1 or 2 */
    const char* systemDictionary;
    const char* userDictionaries[KVX_USERDIC_MAX]; /* a null entry ends the list */
    uint32_t dictionaryStatus;                     /* out: load-status bits of the dictionaries */
    int32_t waveformType;                          /* 0 is taken as 3 and written back */
    const char* waveDictionary;
    const WAVEFORMATEX* outputFormat; /* null: the wave dictionary's own format */
    KVX_NOTIFYTARGET notifyTarget;
    int32_t userData; /* handed back in callbacks and by KVX_getInstance */
    uint32_t notifyMode;
    uint32_t messageBase; /* first window message number in KVXMODE_MESSAGE */
} KVX_CREATEPARAMA;

typedef struct KVX_CREATEPARAMW {
    uint32_t components;
    int32_t linguisticType;
    const KVX_WCHAR* systemDictionary;
    const KVX_WCHAR* userDictionaries[KVX_USERDIC_MAX];
    uint32_t dictionaryStatus;
    int32_t waveformType;
    const KVX_WCHAR* waveDictionary;
    const WAVEFORMATEX* outputFormat;
    KVX_NOTIFYTARGET notifyTarget;
    int32_t userData;
    uint32_t notifyMode;
    uint32_t messageBase;
} KVX_CREATEPARAMW;

/* ---- Notifications ----------------------------------------------------------------------- */
#define KVXNOTIFY_STARTED 1u     /* the worker runs */
#define KVXNOTIFY_TERMINATING 2u /* the engine is being deleted */
#define KVXNOTIFY_RESETDONE 3u
#define KVXNOTIFY_STOPDONE 4u
#define KVXNOTIFY_WAVEBUFFER 5u /* param1: the KVX_WAVEBUFFER handed back */
#define KVXNOTIFY_TEXTDONE 6u   /* param1: the item id */
#define KVXNOTIFY_ERROR 0x80u   /* param1: the KVXERR_ code */

/* ---- Text records ------------------------------------------------------------------------ */
/* KVX_TEXTBUFFER.attributes */
#define KVXATTR_HEAD 0x1u   /* starts a text */
#define KVXATTR_MIDDLE 0x2u /* continues a text */
#define KVXATTR_TAIL 0x4u   /* ends a text */
#define KVXATTR_OTHER 0x8u  /* accepted, no further effect */

/* KVX_TEXTBUFFER.kind: source in the high byte, content in the low byte */
#define KVXSRC_MEMORY 0x01000000u /* data holds the bytes */
#define KVXSRC_FILE 0x02000000u   /* data holds the NUL-terminated path of a file */
#define KVXKIND_TEXT 0x01u        /* Japanese text */
#define KVXKIND_PHONETIC 0x02u    /* phonetic symbol string */

typedef struct KVX_TEXTBUFFERA {
    char* data;
    uint32_t length; /* bytes (for a file source: of the path) */
    uint32_t attributes;
    uint32_t kind;
} KVX_TEXTBUFFERA;

typedef struct KVX_TEXTBUFFERW {
    KVX_WCHAR* data;
    uint32_t length; /* bytes, two per UTF-16 unit */
    uint32_t attributes;
    uint32_t kind;
} KVX_TEXTBUFFERW;

/* ---- Wave buffers ------------------------------------------------------------------------ */
/* KVX_WAVEBUFFER.chunkFlags */
#define KVXCHUNK_ITEMEND 0x4u /* the chunk ends at the last byte of the item */
/* KVX_WAVEBUFFER.bufferStatus */
#define KVXBUF_FIRST 0x1u /* first buffer of a chunk */
#define KVXBUF_NEXT 0x2u  /* a later buffer of a chunk */
#define KVXBUF_LAST 0x4u  /* last buffer of the chunk */
#define KVXBUF_MORE 0x8u  /* more buffers of the chunk follow */
#define KVX_WAVEBUFFER_MAX 64

/* A buffer lent by the host; the engine writes the fields after `user`. */
typedef struct KVX_WAVEBUFFER {
    void* data;
    uint32_t size;    /* capacity in bytes */
    uint32_t written; /* bytes of audio placed in data */
    uint32_t user;    /* the host's own; never touched */
    uint32_t itemId;
    uint32_t textOffset; /* byte offset in the item's text where the spoken chunk begins */
    uint32_t chunkFlags;
    uint32_t bufferStatus;
    uint32_t error; /* 0 or the code that ended the chunk */
} KVX_WAVEBUFFER;

/* ---- Divided text and boundary information ----------------------------------------------- */
#define KVXDIV_SENTENCE 0x1u /* a sentence ends with this piece */
#define KVXDIV_WORD 0x2u     /* a word ends with this piece */
#define KVXDIVMODE_MAX 3u

typedef struct KVX_DIVTEXTA {
    char* text;
    uint32_t kind;
    struct KVX_DIVTEXTA* next;
} KVX_DIVTEXTA;

typedef struct KVX_DIVTEXTW {
    KVX_WCHAR* text;
    uint32_t kind;
    struct KVX_DIVTEXTW* next;
} KVX_DIVTEXTW;

/* Boundary information of a marked generation; released with KVX_PcmGenerateFree. */
typedef struct KVX_BOUNDINFO {
    uint32_t wordMarkCount;
    uint32_t* wordMarks; /* byte offsets in the output */
    uint32_t sentenceMarkCount;
    uint32_t* sentenceMarks;
    uint32_t phonemeCount;
    uint32_t* phonemeDurations; /* milliseconds, one per two-byte phoneme character */
    char* phonemes;             /* JEITA notation */
    KVX_DIVTEXTA* marks;
} KVX_BOUNDINFO;

/* ---- Dictionaries and words -------------------------------------------------------------- */
#define KVX_DICSTATUS_PATH 260
#define KVX_DICSTATUS_SIZE 4420u /* sizeof(KVX_DICSTATUSA) */

typedef struct KVX_DICSTATUSA {
    char waveDictionary[KVX_DICSTATUS_PATH];
    char systemDictionary[KVX_DICSTATUS_PATH];
    char userDictionaries[KVX_USERDIC_MAX][KVX_DICSTATUS_PATH];
} KVX_DICSTATUSA;

typedef struct KVX_DICSTATUSW {
    KVX_WCHAR waveDictionary[KVX_DICSTATUS_PATH];
    KVX_WCHAR systemDictionary[KVX_DICSTATUS_PATH];
    KVX_WCHAR userDictionaries[KVX_USERDIC_MAX][KVX_DICSTATUS_PATH];
} KVX_DICSTATUSW;

/* The user dictionary of a word operation: 1..15 names an open user dictionary of the engine,
 * anything else is the address of a dictionary path. */
#define KVX_USERDIC(n) ((const char*)(uintptr_t)(n))
#define KVX_USERDICW(n) ((const KVX_WCHAR*)(uintptr_t)(n))

#define KVX_WORDCLASS_MAX 16
#define KVX_WORDCLASS_OTHER 0xFFFFu /* a listed word whose class is outside 0..16 */

typedef struct KVX_WORDA {
    const char* surface;
    const char* reading; /* katakana, optional accent mark */
    int32_t wordClass;   /* 0..16 */
} KVX_WORDA;

typedef struct KVX_WORDW {
    const KVX_WCHAR* surface;
    const KVX_WCHAR* reading;
    int32_t wordClass;
} KVX_WORDW;

typedef struct KVX_WORDLISTA {
    char* surface;
    char* reading;
    uint32_t wordClass;
    struct KVX_WORDLISTA* next;
} KVX_WORDLISTA;

typedef struct KVX_WORDLISTW {
    KVX_WCHAR* surface;
    KVX_WCHAR* reading;
    uint32_t wordClass;
    struct KVX_WORDLISTW* next;
} KVX_WORDLISTW;

/* ---- Wave formats ------------------------------------------------------------------------ */
#define KVXTAG_PCM 1   /* 16- or 8-bit linear PCM */
#define KVXTAG_MULAW 7 /* G.711 mu-law */

/* Format flags: one per rate, channel count and sample size (M mono, S stereo). */
#define KVXFMT_11M08 0x00000001u
#define KVXFMT_11S08 0x00000002u
#define KVXFMT_11M16 0x00000004u
#define KVXFMT_11S16 0x00000008u
#define KVXFMT_22M08 0x00000010u
#define KVXFMT_22S08 0x00000020u
#define KVXFMT_22M16 0x00000040u
#define KVXFMT_22S16 0x00000080u
#define KVXFMT_44M08 0x00000100u
#define KVXFMT_44S08 0x00000200u
#define KVXFMT_44M16 0x00000400u
#define KVXFMT_44S16 0x00000800u
#define KVXFMT_08M08 0x01000000u
#define KVXFMT_08S08 0x02000000u
#define KVXFMT_08M16 0x04000000u
#define KVXFMT_08S16 0x08000000u
#define KVXFMT_16M08 0x10000000u
#define KVXFMT_16S08 0x20000000u
#define KVXFMT_16M16 0x40000000u
#define KVXFMT_16S16 0x80000000u

/* What a wave dictionary holds. */
typedef struct KVX_WAVEDICINFO {
    uint32_t identifier; /* 0x80 */
    uint32_t voiceFlags;
    uint32_t version; /* version in bits 0-7, level in bits 16-23 */
    SYSTEMTIME created;
    WAVEFORMATEX nativeFormat;
    uint32_t reserved;
} KVX_WAVEDICINFO;

/* KVX_getPitchByFrequency selector */
#define KVXPITCH_CURRENT 0
#define KVXPITCH_BASE 1

/* ---- Functions --------------------------------------------------------------------------- */

/* Engine */
KVX_API uint32_t KVX_CDECL KVX_createA(KVX_HANDLE* handle, KVX_CREATEPARAMA* param);
KVX_API uint32_t KVX_CDECL KVX_createW(KVX_HANDLE* handle, KVX_CREATEPARAMW* param);
KVX_API uint32_t KVX_CDECL KVX_delete(KVX_HANDLE handle);
KVX_API uint32_t KVX_CDECL KVX_getInstance(KVX_HANDLE handle, int32_t* userData);
KVX_API uint32_t KVX_CDECL KVX_getVersion(void);

/* Queued speech */
KVX_API uint32_t KVX_CDECL KVX_addTextBufferA(KVX_HANDLE handle, uint32_t itemId,
                                              const KVX_TEXTBUFFERA* text);
KVX_API uint32_t KVX_CDECL KVX_addTextBufferW(KVX_HANDLE handle, uint32_t itemId,
                                              const KVX_TEXTBUFFERW* text);
KVX_API uint32_t KVX_CDECL KVX_addHamekomiBuffer(KVX_HANDLE handle, uint32_t itemId,
                                                 int32_t reserved, const KVX_TEXTBUFFERA* text);
KVX_API uint32_t KVX_CDECL KVX_addWaveBuffer(KVX_HANDLE handle, KVX_WAVEBUFFER* buffer);
KVX_API uint32_t KVX_CDECL KVX_removeWaveBuffer(KVX_HANDLE handle, KVX_WAVEBUFFER** buffer);
KVX_API uint32_t KVX_CDECL KVX_removeWaveBufferAll(KVX_HANDLE handle);
KVX_API uint32_t KVX_CDECL KVX_reset(KVX_HANDLE handle);
KVX_API uint32_t KVX_CDECL KVX_pause(KVX_HANDLE handle);
KVX_API uint32_t KVX_CDECL KVX_restart(KVX_HANDLE handle);
KVX_API uint32_t KVX_CDECL KVX_stop(KVX_HANDLE handle);

/* Phonetic conversion; output data is on the process heap (HeapFree). */
KVX_API uint32_t KVX_CDECL KVX_convertToPhoneticStringA(KVX_HANDLE handle,
                                                        const KVX_TEXTBUFFERA* input,
                                                        KVX_TEXTBUFFERA* output,
                                                        uint32_t* consumed);
KVX_API uint32_t KVX_CDECL KVX_convertToPhoneticStringW(KVX_HANDLE handle,
                                                        const KVX_TEXTBUFFERW* input,
                                                        KVX_TEXTBUFFERW* output,
                                                        uint32_t* consumed);
KVX_API uint32_t KVX_CDECL KVX_PhonemeConvertA(KVX_HANDLE handle, const KVX_TEXTBUFFERA* input,
                                               KVX_TEXTBUFFERA* output, uint32_t* consumed,
                                               KVX_DIVTEXTA** divided, uint32_t divideMode);
KVX_API uint32_t KVX_CDECL KVX_PhonemeConvertW(KVX_HANDLE handle, const KVX_TEXTBUFFERW* input,
                                               KVX_TEXTBUFFERW* output, uint32_t* consumed,
                                               KVX_DIVTEXTW** divided, uint32_t divideMode);
KVX_API void KVX_CDECL KVX_DividedTextFreeA(KVX_DIVTEXTA* list);
KVX_API void KVX_CDECL KVX_DividedTextFreeW(KVX_DIVTEXTW* list);
KVX_API uint32_t KVX_CDECL KVX_PhonemeConvVX2JEITA(const char* phonetic, char** jeita);
KVX_API uint32_t KVX_CDECL KVX_PhonemeConvJEITA2VX(const char* jeita, char** phonetic);
KVX_API int32_t KVX_CDECL KVX_PhonemeConvFree(char* result);

/* Reading modes */
KVX_API uint32_t KVX_CDECL KVX_getNumericMode(KVX_HANDLE handle, int32_t* mode);
KVX_API uint32_t KVX_CDECL KVX_getSignMode(KVX_HANDLE handle, int32_t* mode);
KVX_API uint32_t KVX_CDECL KVX_getSeparateMode(KVX_HANDLE handle, int32_t* mode);
KVX_API uint32_t KVX_CDECL KVX_getTextCommandMode(KVX_HANDLE handle, int32_t* mode);
KVX_API uint32_t KVX_CDECL KVX_setNumericMode(KVX_HANDLE handle, int32_t mode);
KVX_API uint32_t KVX_CDECL KVX_setSignMode(KVX_HANDLE handle, int32_t mode);
KVX_API uint32_t KVX_CDECL KVX_setSeparateMode(KVX_HANDLE handle, int32_t mode);
KVX_API uint32_t KVX_CDECL KVX_setTextCommandMode(KVX_HANDLE handle, int32_t mode);

/* Dictionary status */
KVX_API uint32_t KVX_CDECL KVX_getDictStatusA(KVX_HANDLE handle, KVX_DICSTATUSA* status,
                                              uint32_t size);
KVX_API uint32_t KVX_CDECL KVX_getDictStatusW(KVX_HANDLE handle, KVX_DICSTATUSW* status);

/* Wave formats and wave dictionaries (no engine needed) */
KVX_API uint32_t KVX_CDECL KVX_getWaveDicInfoA(const char* path, KVX_WAVEDICINFO* info);
KVX_API uint32_t KVX_CDECL KVX_getWaveDicInfoW(const KVX_WCHAR* path, KVX_WAVEDICINFO* info);
KVX_API uint32_t KVX_CDECL KVX_getWaveOutCapsA(const char* path, int32_t formatTag,
                                               int32_t* voiceFlags, int32_t* formatFlag);
KVX_API uint32_t KVX_CDECL KVX_getWaveOutCapsW(const KVX_WCHAR* path, int32_t formatTag,
                                               int32_t* voiceFlags, int32_t* formatFlag);
KVX_API uint32_t KVX_CDECL KVX_createWaveFormat(int32_t formatTag, uint32_t formatFlag,
                                                WAVEFORMATEX** format);
KVX_API uint32_t KVX_CDECL KVX_freeWaveFormat(WAVEFORMATEX* format);
KVX_API uint32_t KVX_CDECL KVX_getWaveFormat(KVX_HANDLE handle, WAVEFORMATEX** format);

/* Synchronous generation */
KVX_API uint32_t KVX_CDECL KVX_generatePcmStartA(KVX_HANDLE handle, const char* phonetic,
                                                 uint32_t length);
KVX_API uint32_t KVX_CDECL KVX_generatePcmStartW(KVX_HANDLE handle, const KVX_WCHAR* phonetic);
/* 0 when the utterance is complete, 1 when more follows, else a KVXERR_ code. */
KVX_API uint32_t KVX_CDECL KVX_generatePcm(KVX_HANDLE handle, void* buffer, uint32_t size,
                                           uint32_t* written);
KVX_API uint32_t KVX_CDECL KVX_generatePcmStop(KVX_HANDLE handle);
KVX_API uint32_t KVX_CDECL KVX_PcmGenerateStartA(KVX_HANDLE handle, const char* phonetic,
                                                 uint32_t length, KVX_DIVTEXTA* marks);
KVX_API uint32_t KVX_CDECL KVX_PcmGenerateStartW(KVX_HANDLE handle, const KVX_WCHAR* phonetic,
                                                 uint32_t ignored, KVX_DIVTEXTW* marks);
KVX_API uint32_t KVX_CDECL KVX_PcmGenerate(KVX_HANDLE handle, void* buffer, uint32_t size,
                                           uint32_t* written, KVX_BOUNDINFO* boundary);
KVX_API uint32_t KVX_CDECL KVX_PcmGenerateStop(KVX_HANDLE handle);
KVX_API void KVX_CDECL KVX_PcmGenerateFree(KVX_BOUNDINFO* boundary);

/* Voice settings */
KVX_API uint32_t KVX_CDECL KVX_ModeGet(KVX_HANDLE handle, int32_t* mode);
KVX_API uint32_t KVX_CDECL KVX_ModeSet(KVX_HANDLE handle, int32_t mode);
KVX_API uint32_t KVX_CDECL KVX_getVoiceType(KVX_HANDLE handle, int32_t* value);
KVX_API uint32_t KVX_CDECL KVX_getSpeed(KVX_HANDLE handle, int32_t* value);
KVX_API uint32_t KVX_CDECL KVX_getSpeedRate(KVX_HANDLE handle, int32_t* value);
KVX_API uint32_t KVX_CDECL KVX_getPitch(KVX_HANDLE handle, int32_t* value);
KVX_API uint32_t KVX_CDECL KVX_getVolume(KVX_HANDLE handle, int32_t* value);
KVX_API uint32_t KVX_CDECL KVX_getTone(KVX_HANDLE handle, int32_t* value);
KVX_API uint32_t KVX_CDECL KVX_getEmphasis(KVX_HANDLE handle, int32_t* value);
KVX_API uint32_t KVX_CDECL KVX_getIntonation(KVX_HANDLE handle, int32_t* value);
KVX_API uint32_t KVX_CDECL KVX_setVoiceType(KVX_HANDLE handle, int32_t value);
KVX_API uint32_t KVX_CDECL KVX_setSpeed(KVX_HANDLE handle, int32_t value);
KVX_API uint32_t KVX_CDECL KVX_setSpeedRate(KVX_HANDLE handle, int32_t value);
KVX_API uint32_t KVX_CDECL KVX_setPitch(KVX_HANDLE handle, int32_t value);
KVX_API uint32_t KVX_CDECL KVX_setVolume(KVX_HANDLE handle, int32_t value);
KVX_API uint32_t KVX_CDECL KVX_setTone(KVX_HANDLE handle, int32_t value);
KVX_API uint32_t KVX_CDECL KVX_setEmphasis(KVX_HANDLE handle, int32_t value);
KVX_API uint32_t KVX_CDECL KVX_setIntonation(KVX_HANDLE handle, int32_t value);
KVX_API uint32_t KVX_CDECL KVX_getEchoRatio(KVX_HANDLE handle, double* ratio);
KVX_API uint32_t KVX_CDECL KVX_getWaveMakeRatio(KVX_HANDLE handle, double* ratio);
KVX_API uint32_t KVX_CDECL KVX_setEchoRatio(KVX_HANDLE handle, double ratio);
KVX_API uint32_t KVX_CDECL KVX_setWaveMakeRatio(KVX_HANDLE handle, double ratio);
KVX_API uint32_t KVX_CDECL KVX_getPitchByFrequency(KVX_HANDLE handle, uint32_t* frequency,
                                                   int32_t selector);
KVX_API uint32_t KVX_CDECL KVX_setPitchByFrequency(KVX_HANDLE handle, uint32_t frequency);
KVX_API uint32_t KVX_CDECL KVX_getPitchRange(KVX_HANDLE handle, uint32_t* lowest,
                                             uint32_t* highest);

/* User dictionaries and the lexicon */
KVX_API uint32_t KVX_CDECL KVX_changeUserLngDicA(KVX_HANDLE handle, uint32_t count,
                                                 const char** paths, int32_t* status);
KVX_API uint32_t KVX_CDECL KVX_changeUserLngDicW(KVX_HANDLE handle, uint32_t count,
                                                 const KVX_WCHAR** paths, int32_t* status);
KVX_API uint32_t KVX_CDECL KVX_registWordA(KVX_HANDLE handle, const char* dictionary,
                                           const KVX_WORDA* word);
KVX_API uint32_t KVX_CDECL KVX_registWordW(KVX_HANDLE handle, const KVX_WCHAR* dictionary,
                                           const KVX_WORDW* word);
KVX_API uint32_t KVX_CDECL KVX_eraseWordA(KVX_HANDLE handle, const char* dictionary,
                                          const KVX_WORDA* word);
KVX_API uint32_t KVX_CDECL KVX_eraseWordW(KVX_HANDLE handle, const KVX_WCHAR* dictionary,
                                          const KVX_WORDW* word);
KVX_API uint32_t KVX_CDECL KVX_findWordA(KVX_HANDLE handle, const char* dictionary,
                                         const KVX_WORDA* word, KVX_WORDLISTA** list,
                                         int32_t* count);
KVX_API uint32_t KVX_CDECL KVX_findWordW(KVX_HANDLE handle, const KVX_WCHAR* dictionary,
                                         const KVX_WORDW* word, KVX_WORDLISTW** list,
                                         int32_t* count);
KVX_API void KVX_CDECL KVX_freeWordListA(KVX_WORDLISTA* list);
KVX_API void KVX_CDECL KVX_freeWordListW(KVX_WORDLISTW* list);
KVX_API uint32_t KVX_CDECL KVX_LexiconAddA(KVX_HANDLE handle, const KVX_WORDA* word);
KVX_API uint32_t KVX_CDECL KVX_LexiconAddW(KVX_HANDLE handle, const KVX_WORDW* word);
KVX_API uint32_t KVX_CDECL KVX_LexiconDelA(KVX_HANDLE handle, const KVX_WORDA* word);
KVX_API uint32_t KVX_CDECL KVX_LexiconDelW(KVX_HANDLE handle, const KVX_WORDW* word);
KVX_API uint32_t KVX_CDECL KVX_LexiconFindA(KVX_HANDLE handle, const KVX_WORDA* word,
                                            KVX_WORDLISTA** list, int32_t* count);
KVX_API uint32_t KVX_CDECL KVX_LexiconFindW(KVX_HANDLE handle, const KVX_WORDW* word,
                                            KVX_WORDLISTW** list, int32_t* count);
KVX_API void KVX_CDECL KVX_LexiconFreeA(KVX_WORDLISTA* list);
KVX_API void KVX_CDECL KVX_LexiconFreeW(KVX_WORDLISTW* list);

#ifdef __cplusplus
}
#endif

#endif /* KVXAPI_KVXAPI_H */
