#include "kvxapi/engine/status_mapping.h"

#include <gtest/gtest.h>

#include "kvxapi/kvxapi.h"

namespace kvx::api {
namespace {

struct Case {
    int32_t library;
    uint32_t expected;
};

TEST(StatusMapping, LinguisticCodes) {
    const Case kCases[] = {
        {0, 0},
        {-1, KVXERR_LNGUNKNOWN},
        {-2, KVXERR_INVALHANDLE},
        {-3, KVXERR_NOMEM},
        {-4, KVXERR_DICOPEN},
        {-5, KVXERR_INVALUSERDIC},
        {-6, KVXERR_LARGEDIC},
        {-7, KVXERR_STRFORM},
        {-8, KVXERR_READING},
        {-9, KVXERR_STRFORM},
        {-10, KVXERR_READING},
        {-11, KVXERR_KIND},
        {-12, KVXERR_READING},
        {-17, KVXERR_READING},
        {-18, KVXERR_WRITEFILE},
        {-19, KVXERR_NOTFOUND},
        {-20, KVXERR_ALREADYREG},
        {-21, KVXERR_INVALPARAM},
        {-22, KVXERR_BUSY},
        {-23, KVXERR_BUSY},
        {-24, KVXERR_LNGUNKNOWN},
        {-25, KVXERR_LNGUNKNOWN},
        {5, KVXERR_LNGUNKNOWN},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(mapLinguisticStatus(c.library), c.expected) << c.library;
    }
}

TEST(StatusMapping, WaveformCodes) {
    const Case kCases[] = {
        {0, 0},
        {-1, KVXERR_INVALHANDLE},
        {-2, KVXERR_BUSY},
        {-3, KVXERR_INVALPARAM},
        {-4, KVXERR_SEQUENCE},
        {-5, KVXERR_NOMEM},
        {-6, KVXERR_SYTUNKNOWN},
        {-7, KVXERR_SYTUNKNOWN},
        {-8, KVXERR_WAVEDICFORMAT},
        {-9, KVXERR_CREATEOBJECT},
        {-10, KVXERR_WAVEDICNAME},
        {-11, KVXERR_WAVEDICFORMAT},
        {-12, KVXERR_SEQUENCE},
        {-13, KVXERR_INVALMODE},
        {-14, KVXERR_SYTUNKNOWN},
        {-80, 0x0800012Du},
        {-82, 0x0800012Fu},
        {-83, KVXERR_SYTUNKNOWN},
        {-84, 0x08000130u},
        {-88, 0x08000134u},
        {-89, KVXERR_SYTUNKNOWN},
        {1, KVXERR_SYTUNKNOWN},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(mapWaveformStatus(c.library), c.expected) << c.library;
    }
}

}  // namespace
}  // namespace kvx::api
