// The creation date of a wave dictionary, stored in its header as C asctime text.
#pragma once

#include <cstdint>

#include "kvxapi/kvxapi.h"

namespace kvx::api {

// Bytes of the date text in the header ("Mon Jan  5 09:03:07 2009\n").
constexpr unsigned kCreationDateBytes = 25;

// Parses the asctime text (weekday and month names compared case-sensitively, numbers read
// after optional leading spaces) into *time with milliseconds 0. False, leaving *time
// untouched, for an unknown name, a number field without digits, or a value outside its
// calendar range.
bool parseCreationDate(const uint8_t (&text)[kCreationDateBytes], SYSTEMTIME* time);

}  // namespace kvx::api
