// Creation, deletion and identity of engines.
#include "kvxapi/engine/engine_factory.h"
#include "kvxapi/exports/export_frame.h"
#include "kvxapi/framework/text_conversion.h"

using namespace kvx::api;

extern "C" {

KVX_API uint32_t KVX_CDECL KVX_createA(KVX_HANDLE* handle, KVX_CREATEPARAMA* param) {
    return guarded([&] { return createEngine(handle, param, linkedLibraries()); });
}

KVX_API uint32_t KVX_CDECL KVX_createW(KVX_HANDLE* handle, KVX_CREATEPARAMW* param) {
    return guarded([&]() -> uint32_t {
        if (param == nullptr) return failWith(KVXERR_INVALPARAM);
        KVX_CREATEPARAMA narrow = {};
        ProcessHeapPtr<char> systemPath, wavePath, userPaths[KVX_USERDIC_MAX];
        uint32_t error = widePathToMultiByte(param->systemDictionary, &systemPath);
        for (int i = 0; error == 0 && i < KVX_USERDIC_MAX; ++i) {
            error = widePathToMultiByte(param->userDictionaries[i], &userPaths[i]);
        }
        if (error == 0) error = widePathToMultiByte(param->waveDictionary, &wavePath);
        if (error != 0) return failWith(error);
        narrow.components = param->components;
        narrow.linguisticType = param->linguisticType;
        narrow.systemDictionary = systemPath.get();
        for (int i = 0; i < KVX_USERDIC_MAX; ++i) narrow.userDictionaries[i] = userPaths[i].get();
        narrow.dictionaryStatus = param->dictionaryStatus;
        narrow.waveformType = param->waveformType;
        narrow.waveDictionary = wavePath.get();
        narrow.outputFormat = param->outputFormat;
        narrow.notifyTarget = param->notifyTarget;
        narrow.userData = param->userData;
        narrow.notifyMode = param->notifyMode;
        narrow.messageBase = param->messageBase;
        uint32_t result = createEngine(handle, &narrow, linkedLibraries());
        param->dictionaryStatus = narrow.dictionaryStatus;
        return result;
    });
}

KVX_API uint32_t KVX_CDECL KVX_delete(KVX_HANDLE handle) {
    return guarded([&] { return deleteEngine(handle); });
}

KVX_API uint32_t KVX_CDECL KVX_getInstance(KVX_HANDLE handle, int32_t* userData) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        if (userData == nullptr) return failWith(KVXERR_INVALPARAM);
        *userData = KvxEngine::fromHandle(handle)->userData();
        return 0;
    });
}

KVX_API uint32_t KVX_CDECL KVX_getVersion(void) {
    return KVX_VERSION;
}

}  // extern "C"
