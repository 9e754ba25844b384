// Generation on the waveform component: one utterance at a time, plain or with marks, under
// the state lock and the (tried) generation lock.
#include <cstddef>

#include "kvxapi/framework/last_error.h"
#include "kvxapi/waveform/waveform.h"

namespace kvx::api {
namespace {

// The host's divided-text nodes and boundary records are the library's, field for field, so
// the divided text of a conversion can be passed on unchanged.
static_assert(sizeof(KVX_DIVTEXTA) == sizeof(Lng2DivText), "divided-text node layout");
static_assert(offsetof(KVX_DIVTEXTA, text) == offsetof(Lng2DivText, text), "node text");
static_assert(offsetof(KVX_DIVTEXTA, kind) == offsetof(Lng2DivText, kind), "node kind");
static_assert(offsetof(KVX_DIVTEXTA, next) == offsetof(Lng2DivText, next), "node link");
static_assert(sizeof(KVX_BOUNDINFO) == sizeof(BoundInfo), "boundary record layout");
static_assert(offsetof(KVX_BOUNDINFO, phonemes) == offsetof(BoundInfo, phonemes),
              "boundary phonemes");
static_assert(offsetof(KVX_BOUNDINFO, marks) == offsetof(BoundInfo, marks), "boundary marks");

bool admits(KvxWaveform::Family family, KvxWaveform::Utterance open) {
    switch (family) {
        case KvxWaveform::Family::kPlain:
            return open != KvxWaveform::Utterance::kMarked;
        case KvxWaveform::Family::kMarked:
            return open != KvxWaveform::Utterance::kPlain;
        default:
            return true;
    }
}

}  // namespace

bool KvxWaveform::prepare(const char* string, uint32_t length, int32_t marked,
                          const KVX_DIVTEXTA* marks) {
    if (marked != 0 && marked != 1) return fail(KVXERR_INVALPARAM);
    if (!lockState()) return false;
    bool ok = requireHandle();
    if (ok && string == nullptr) ok = fail(KVXERR_INVALPARAM);
    if (ok && library_->prepare == nullptr) ok = fail(KVXERR_INVALHANDLE);
    if (ok && tryGenerationLock()) {
        if (utterance_ != Utterance::kNone) {
            ok = fail(KVXERR_SEQUENCE);
        } else {
            const Lng2DivText* list =
                marked != 0 ? reinterpret_cast<const Lng2DivText*>(marks) : nullptr;
            int32_t result = library_->prepare(handle_, string, length, marked, list);
            if (result != 0) {
                ok = failWithLibrary(result);
            } else {
                utterance_ = marked != 0 ? Utterance::kMarked : Utterance::kPlain;
            }
        }
        unlockGeneration();
    } else {
        ok = false;
    }
    unlockState();
    return ok;
}

bool KvxWaveform::generate(void* buffer, uint32_t size, uint32_t* written, bool* more,
                           KVX_BOUNDINFO* boundInfo, Family family) {
    if (!lockState()) return false;
    bool ok = requireHandle();
    // Generating for the other family's utterance is out of order whatever the arguments.
    if (ok && !admits(family, utterance_)) ok = fail(KVXERR_SEQUENCE);
    if (ok && (buffer == nullptr || written == nullptr || more == nullptr || size == 0)) {
        ok = fail(KVXERR_INVALPARAM);
    }
    if (ok && library_->generate == nullptr) ok = fail(KVXERR_INVALHANDLE);
    if (ok && tryGenerationLock()) {
        if (utterance_ == Utterance::kNone) {
            ok = fail(KVXERR_SEQUENCE);
        } else {
            // Boundary information belongs to marked utterances only.
            BoundInfo* bound = utterance_ == Utterance::kMarked
                                   ? reinterpret_cast<BoundInfo*>(boundInfo)
                                   : nullptr;
            uint32_t count = 0;
            int32_t result = library_->generate(handle_, buffer, size, &count, bound);
            if (result == SYTERR_NOERR || result == SYTRET_CONTINUE) {
                *written = count;
                *more = result == SYTRET_CONTINUE;
            } else {
                ok = failWithLibrary(result);
            }
        }
        unlockGeneration();
    } else {
        ok = false;
    }
    unlockState();
    return ok;
}

bool KvxWaveform::stop(Family family) {
    if (!lockState()) return false;
    bool ok = stopLocked(family);
    unlockState();
    return ok;
}

bool KvxWaveform::stopLocked(Family family) {
    if (!requireHandle()) return false;
    if (!tryGenerationLock()) return false;
    bool ok = true;
    if (!admits(family, utterance_)) {
        ok = fail(KVXERR_SEQUENCE);
    } else if (utterance_ != Utterance::kNone) {
        int32_t result = library_->stop != nullptr ? library_->stop(handle_) : SYTERR_NOERR;
        if (result != 0) {
            ok = failWithLibrary(result);
        } else {
            utterance_ = Utterance::kNone;
        }
    }
    unlockGeneration();
    return ok;
}

}  // namespace kvx::api
