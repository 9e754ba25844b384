// The vibration device libraries: vibrella drives the device, vibrella2 reads it.
//
// Every call finds the device afresh (HID vendor 0xFFFE, product 0x0005, the first one the
// system lists), does its one report and closes it again; nothing is kept between calls.
// Each returns 1 when the device was found and 0 when it was not.
#ifndef VIBRELLA_VIBRELLA_H
#define VIBRELLA_VIBRELLA_H

#if defined(_WIN32)
#define VIBRELLA_CALL __cdecl
#if defined(VIBRELLA_BUILD)
#define VIBRELLA_API __declspec(dllexport)
#else
#define VIBRELLA_API __declspec(dllimport)
#endif
#else
#define VIBRELLA_CALL
#define VIBRELLA_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// vibrella: each argument reaches the device as its low 8 bits.
VIBRELLA_API unsigned char VIBRELLA_CALL FindTheVibrella(void);
VIBRELLA_API unsigned char VIBRELLA_CALL ChangeDuty(int duty);
VIBRELLA_API unsigned char VIBRELLA_CALL StartVibration(int a, int b, int c);
// Sends the first `length` bytes of data (none when length, as a signed byte, is 0 or
// negative); at most 60 of them reach the device.
VIBRELLA_API unsigned char VIBRELLA_CALL PatterRegistration(int slot, int length,
                                                            const unsigned char* data);
VIBRELLA_API unsigned char VIBRELLA_CALL ClearInformation(int which);
VIBRELLA_API unsigned char VIBRELLA_CALL ClearError(void);
VIBRELLA_API unsigned char VIBRELLA_CALL StopVibration(void);

// vibrella2: reads one input report and hands over its 8 data bytes (report bytes 1 ... 8).
// When the device is not found, out is left as it was. Bytes a short or failed read did not
// deliver are given as 0.
VIBRELLA_API unsigned char VIBRELLA_CALL ReadToDevice(unsigned char out[8]);

#ifdef __cplusplus
}
#endif

#endif
