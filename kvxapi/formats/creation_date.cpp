#include "kvxapi/formats/creation_date.h"

#include <cstring>
#include <initializer_list>

namespace kvx::api {
namespace {

const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Index of the three-letter name at text among names, or -1.
template <size_t N>
int findName(const char* text, const char* const (&names)[N]) {
    for (size_t i = 0; i < N; ++i) {
        if (std::strcmp(text, names[i]) == 0) return static_cast<int>(i);
    }
    return -1;
}

// A decimal field: leading spaces, then at least one digit; reading stops at the first
// non-digit. The fields are at most four characters, so the value cannot overflow.
bool readNumber(const char* text, int low, int high, uint16_t* value) {
    while (*text == ' ') ++text;
    if (*text < '0' || *text > '9') return false;
    int number = 0;
    while (*text >= '0' && *text <= '9') number = number * 10 + (*text++ - '0');
    if (number < low || number > high) return false;
    *value = static_cast<uint16_t>(number);
    return true;
}

}  // namespace

bool parseCreationDate(const uint8_t (&text)[kCreationDateBytes], SYSTEMTIME* time) {
    // Cut the fixed-width text into its fields: "Www Mmm dd hh:mm:ss yyyy\n".
    char fields[kCreationDateBytes];
    std::memcpy(fields, text, sizeof(fields));
    for (unsigned end : {3u, 7u, 10u, 13u, 16u, 19u, 24u}) fields[end] = '\0';

    int weekday = findName(fields, kWeekdays);
    int month = findName(fields + 4, kMonths);
    if (weekday < 0 || month < 0) return false;
    SYSTEMTIME parsed = {};
    parsed.wDayOfWeek = static_cast<uint16_t>(weekday);
    parsed.wMonth = static_cast<uint16_t>(month + 1);
    if (!readNumber(fields + 8, 1, 31, &parsed.wDay) ||
        !readNumber(fields + 11, 0, 23, &parsed.wHour) ||
        !readNumber(fields + 14, 0, 59, &parsed.wMinute) ||
        !readNumber(fields + 17, 0, 59, &parsed.wSecond) ||
        !readNumber(fields + 20, 0, 9999, &parsed.wYear)) {
        return false;
    }
    *time = parsed;
    return true;
}

}  // namespace kvx::api
