// The speech pipeline end to end: queued phonetic strings and text spoken by the worker into
// lent buffers, the argument rules of the queueing exports, joined items, hand-overs, and
// control from several threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <random>
#include <thread>

#include "kvxapi/engine/engine_factory.h"
#include "kvxapi/framework/last_error.h"
#include "tests/kvxapi/fake_libraries.h"
#include "tests/kvxapi/pipeline_support.h"
#include "tests/kvxapi/test_dictionaries.h"

namespace kvx::api::testing {
namespace {

// Builds a memory phonetic record that points straight into the caller's string, so the string
// must outlive every use of the record. The size counts bytes without a terminating NUL. The
// default attributes mark the record as both head and tail, a whole item on its own.
KVX_TEXTBUFFERA phoneticRecord(const std::string& text,
                               uint32_t attributes = KVXATTR_HEAD | KVXATTR_TAIL) {
    return {const_cast<char*>(text.data()), static_cast<uint32_t>(text.size()), attributes,
            KVXSRC_MEMORY | KVXKIND_PHONETIC};
}

// Like phoneticRecord but of the text kind, with the attributes always given, so a sentence can be
// queued as head, middle and tail pieces.
KVX_TEXTBUFFERA textRecord(const std::string& text, uint32_t attributes) {
    return {const_cast<char*>(text.data()), static_cast<uint32_t>(text.size()), attributes,
            KVXSRC_MEMORY | KVXKIND_TEXT};
}

// Each test's notifications reach `host_` through hearNotification, which forwards to whatever
// currentHost() holds. The unit log is cleared so that the text tests see only the units analysed
// in their own run.
class Pipeline : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(voice_.ok());
        currentHost() = &host_;
        // The unit log is shared with the worker thread, so it is cleared under its own lock.
        std::lock_guard<std::mutex> guard(unitLog().lock);
        unitLog().units.clear();
        unitLog().modes.clear();
    }
    void TearDown() override {
        // The engine is deleted while `host_` is still current, since deleting hands lent buffers
        // back through notifications (see DeleteHandsBackLentBuffersAndThenIsSilent). Tests that
        // delete the engine themselves set `handle_` to null to skip this.
        if (handle_ != nullptr) {
            EXPECT_EQ(KVX_delete(handle_), 0u);
        }
        currentHost() = nullptr;
    }

    // Creates the engine under test with the temporary system dictionary, the test voice and the
    // recording callback, and returns createEngine's error code. The handle lands in `handle_` so
    // TearDown deletes it.
    uint32_t create(uint32_t components, uint32_t mode = KVXMODE_CALLBACK) {
        KVX_CREATEPARAMA param = {};
        param.components = components;
        param.systemDictionary = dictionary_.path();
        param.waveDictionary = voice_.path();
        param.notifyMode = mode;
        param.notifyTarget.callback = &hearNotification;
        return createEngine(&handle_, &param, unitLibraries());
    }

    // The audio synchronous generation gives for a phonetic string, in pieces of `size`.
    std::vector<uint8_t> synchronous(const std::string& phonetic, uint32_t size) {
        // A separate engine on the same voice gives the reference audio without touching the
        // engine under test.
        WaveEngine engine(voice_.path());
        // Any failure to open or start yields an empty vector, which callers assert against or
        // compare with.
        if (engine.status() != 0 || KVX_generatePcmStartA(engine.get(), phonetic.c_str(), 0) != 0) {
            return {};
        }
        uint32_t last = 0;
        std::vector<uint8_t> audio = generateAll(engine.get(), size, &last);
        KVX_generatePcmStop(engine.get());
        // A nonzero value left in `last` by generateAll discards the audio and returns an empty
        // vector.
        return last == 0 ? audio : std::vector<uint8_t>();
    }

    // Buffers that live until the engine is deleted, since it may still hold them.
    BufferPool& lend(size_t count, uint32_t size) {
        // Each pool is held by unique_ptr, so the reference handed out stays valid when `pools_`
        // grows.
        pools_.push_back(std::make_unique<BufferPool>(count, size));
        return *pools_.back();
    }

    // Pools are members, so they are destroyed only after TearDown has deleted the engine that may
    // still hold their buffers.
    std::vector<std::unique_ptr<BufferPool>> pools_;
    VoiceFile voice_;
    TemporaryFile dictionary_;
    RecordingHost host_;
    KVX_HANDLE handle_ = nullptr;
};

TEST_F(Pipeline, SpeaksAPhoneticStringAsSynchronousGenerationDoes) {
    ASSERT_EQ(create(KVXCOMP_WAVEFORM), 0u);
    host_.relend = true;
    const std::string text = sjis("＃４９，＃０１，＃６４．");
    KVX_TEXTBUFFERA record = phoneticRecord(text);
    ASSERT_EQ(KVX_addHamekomiBuffer(handle_, 7, 0, &record), 0u);
    // Nothing is spoken before a buffer is lent.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The item was accepted 50 ms earlier, yet with no buffer lent the worker has had nowhere to
    // write.
    EXPECT_EQ(RecordingHost::countOf(host_.heard(), KVXNOTIFY_WAVEBUFFER), 0u);

    BufferPool& pool = lend(4, 4096);
    // Lending the four buffers is what lets the worker start speaking item 7.
    ASSERT_TRUE(pool.lendAll(handle_));
    ASSERT_TRUE(host_.waitForCount(KVXNOTIFY_TEXTDONE, 1));
    const std::vector<Heard> heard = host_.heard();
    // The reference is cut into the same 4096-byte pieces, so the joined audio can be compared
    // byte for byte.
    const std::vector<uint8_t> expected = synchronous(text, 4096);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(audioOf(heard), expected);

    // Every buffer of the item, its chunks marked first / later and last / more.
    bool chunkStart = true;
    const Heard* last = nullptr;
    for (const Heard& h : heard) {
        if (h.code != KVXNOTIFY_WAVEBUFFER) continue;
        EXPECT_EQ(h.buffer.itemId, 7u);
        EXPECT_EQ(h.buffer.error, 0u);
        // The low two bits say whether a buffer opens a chunk. A chunk opens at the first buffer
        // and again after any buffer marked LAST. For example, statuses FIRST|MORE, NEXT|MORE,
        // NEXT|LAST are followed by FIRST again.
        EXPECT_EQ(h.buffer.bufferStatus & 3u, chunkStart ? KVXBUF_FIRST : KVXBUF_NEXT);
        chunkStart = (h.buffer.bufferStatus & KVXBUF_LAST) != 0;
        EXPECT_NE(h.buffer.bufferStatus & (KVXBUF_LAST | KVXBUF_MORE), 0u);
        last = &h;
    }
    ASSERT_NE(last, nullptr);
    EXPECT_NE(last->buffer.bufferStatus & KVXBUF_LAST, 0u);
    // The item's final buffer carries exactly the item-end chunk flag and nothing else.
    EXPECT_EQ(last->buffer.chunkFlags, KVXCHUNK_ITEMEND);
    // TEXTDONE comes after all of the item's buffers, and its parameter is the item id.
    EXPECT_EQ(heard.back().code, KVXNOTIFY_TEXTDONE);
    EXPECT_EQ(heard.back().param, 7u);
}

TEST_F(Pipeline, QueueingArgumentsAreChecked) {
    ASSERT_EQ(create(KVXCOMP_WAVEFORM), 0u);
    const std::string sound = sjis("＃４９，");
    KVX_TEXTBUFFERA phonetic = phoneticRecord(sound);
    KVX_TEXTBUFFERA noAttributes = phoneticRecord(sound, 0);
    KVX_TEXTBUFFERA otherAttribute = phoneticRecord(sound, KVXATTR_OTHER);
    KVX_TEXTBUFFERA text = textRecord(sound, KVXATTR_HEAD);
    // File source: the data is a path and the size is its 20 characters. The file does not exist,
    // so opening it must fail.
    KVX_TEXTBUFFERA missingFile = {const_cast<char*>("/nonexistent/kvx.txt"), 20, KVXATTR_TAIL,
                                   KVXSRC_FILE | KVXKIND_PHONETIC};
    KVX_TEXTBUFFERA badSource = phoneticRecord(sound);
    // The phonetic kind bit is kept but the source part is replaced, which the case table expects
    // to be refused.
    badSource.kind = 0x04000000u | KVXKIND_PHONETIC;
    struct Case {
        const char* name;
        uint32_t itemId;
        const KVX_TEXTBUFFERA* record;
        uint32_t expected;
    };
    // Ids up to 0xC0000000 are accepted and one more is refused. A record with no attribute is
    // refused, while KVXATTR_OTHER alone is accepted. A text record needs the linguistic
    // component, which this waveform-only engine lacks.
    const Case kCases[] = {
        {"null record", 1, nullptr, KVXERR_INVALPARAM},
        {"highest id", 0xC0000000u, &phonetic, 0},
        {"id too high", 0xC0000001u, &phonetic, KVXERR_INVALPARAM},
        {"no attribute", 1, &noAttributes, KVXERR_INVALPARAM},
        {"attribute 8 alone", 1, &otherAttribute, 0},
        {"text without linguistic component", 1, &text, KVXERR_INVALHANDLE},
        {"unreadable file", 1, &missingFile, KVXERR_OPENFILE},
        {"unknown source", 1, &badSource, KVXERR_INVALPARAM},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Accepted items stay queued without being spoken, since no buffer has been lent yet.
        EXPECT_EQ(KVX_addTextBufferA(handle_, c.itemId, c.record), c.expected);
    }
    // KVX_addHamekomiBuffer refuses text with INVALPARAM, where KVX_addTextBufferA gave
    // INVALHANDLE for the same record.
    EXPECT_EQ(KVX_addHamekomiBuffer(handle_, 1, 0, &text), KVXERR_INVALPARAM);
    KVX_TEXTBUFFERA emptyPhonetic = phoneticRecord("");
    EXPECT_EQ(KVX_addHamekomiBuffer(handle_, 2, 0, &emptyPhonetic), 0u);
    EXPECT_EQ(KVX_addTextBufferW(handle_, 1, nullptr), KVXERR_INVALPARAM);
    // The size is in bytes: one byte is half a 16-bit character, and the expected answer is
    // KVXERR_NOMEM.
    KVX_TEXTBUFFERW shortWide = {const_cast<KVX_WCHAR*>(u"a"), 1, KVXATTR_HEAD,
                                 KVXSRC_MEMORY | KVXKIND_PHONETIC};
    EXPECT_EQ(KVX_addTextBufferW(handle_, 1, &shortWide), KVXERR_NOMEM);
    // Four 16-bit characters make a size of 8 bytes.
    KVX_TEXTBUFFERW wide = {const_cast<KVX_WCHAR*>(u"＃４９，"), 8, KVXATTR_TAIL,
                            KVXSRC_MEMORY | KVXKIND_PHONETIC};
    EXPECT_EQ(KVX_addTextBufferW(handle_, 1, &wide), 0u);

    // Buffers: null, empty or smaller than one 16-bit sample; at most 64 lent.
    BufferPool& pool = lend(KVX_WAVEBUFFER_MAX + 1, 2);
    // These are copies of the first descriptor with one field spoiled, so the pool's own
    // descriptor stays valid for lending below.
    KVX_WAVEBUFFER tooSmall = *pool.at(0);
    tooSmall.size = 1;
    KVX_WAVEBUFFER noData = *pool.at(0);
    noData.data = nullptr;
    EXPECT_EQ(KVX_addWaveBuffer(handle_, nullptr), KVXERR_INVALPARAM);
    EXPECT_EQ(KVX_addWaveBuffer(handle_, &tooSmall), KVXERR_INVALPARAM);
    EXPECT_EQ(KVX_addWaveBuffer(handle_, &noData), KVXERR_INVALPARAM);
    // The items queued above are spoken as soon as buffers come: hold the worker meanwhile.
    ASSERT_EQ(KVX_pause(handle_), 0u);
    for (size_t i = 0; i < KVX_WAVEBUFFER_MAX; ++i) {
        ASSERT_EQ(KVX_addWaveBuffer(handle_, pool.at(i)), 0u) << i;
    }
    // The 65th buffer goes over the limit of 64.
    EXPECT_EQ(KVX_addWaveBuffer(handle_, pool.at(KVX_WAVEBUFFER_MAX)), KVXERR_QUEUEFULL);
    KVX_WAVEBUFFER* taken = nullptr;
    EXPECT_EQ(KVX_removeWaveBuffer(handle_, nullptr), KVXERR_INVALPARAM);
    ASSERT_EQ(KVX_removeWaveBuffer(handle_, &taken), 0u);
    EXPECT_EQ(taken, pool.at(0));  // the oldest
    // After every buffer has been taken back, removing from the empty queue still succeeds and
    // gives null.
    EXPECT_EQ(KVX_removeWaveBufferAll(handle_), 0u);
    ASSERT_EQ(KVX_removeWaveBuffer(handle_, &taken), 0u);
    EXPECT_EQ(taken, nullptr);
    // The restart finds no buffers, so none of the queued items can be spoken. Buffers the host
    // took back are not announced.
    EXPECT_EQ(KVX_restart(handle_), 0u);
    EXPECT_EQ(RecordingHost::countOf(host_.heard(), KVXNOTIFY_WAVEBUFFER), 0u);
}

TEST_F(Pipeline, EngineWithoutWorkerQueuesNothing) {
    // In KVXMODE_SYNC there is no worker. Queueing, stop, pause and restart are refused, while
    // reset and removal still succeed.
    ASSERT_EQ(create(KVXCOMP_ALL, KVXMODE_SYNC), 0u);
    const std::string sound = sjis("＃４９，");
    KVX_TEXTBUFFERA phonetic = phoneticRecord(sound);
    BufferPool& pool = lend(1, 64);
    EXPECT_EQ(KVX_addHamekomiBuffer(handle_, 1, 0, &phonetic), KVXERR_INVALHANDLE);
    EXPECT_EQ(KVX_addWaveBuffer(handle_, pool.at(0)), KVXERR_INVALHANDLE);
    EXPECT_EQ(KVX_stop(handle_), KVXERR_INVALHANDLE);
    EXPECT_EQ(KVX_pause(handle_), KVXERR_INVALHANDLE);
    EXPECT_EQ(KVX_restart(handle_), KVXERR_INVALHANDLE);
    EXPECT_EQ(KVX_reset(handle_), 0u);
    // Preset to a non-null value, so the check proves that the call itself wrote null.
    KVX_WAVEBUFFER* taken = pool.at(0);
    EXPECT_EQ(KVX_removeWaveBuffer(handle_, &taken), 0u);
    EXPECT_EQ(taken, nullptr);
}

TEST_F(Pipeline, EmptyItemsAreDoneAtOnceAndOddBuffersGetWholeSamples) {
    ASSERT_EQ(create(KVXCOMP_WAVEFORM), 0u);
    TemporaryFile emptyFile;
    KVX_TEXTBUFFERA fromFile = {const_cast<char*>(emptyFile.path()), 0, KVXATTR_HEAD,
                                KVXSRC_FILE | KVXKIND_PHONETIC};
    // The empty file gives an item with nothing to speak, so it is done without any buffer lent.
    ASSERT_EQ(KVX_addHamekomiBuffer(handle_, 3, 0, &fromFile), 0u);
    ASSERT_TRUE(host_.waitForCount(KVXNOTIFY_TEXTDONE, 1));
    EXPECT_EQ(host_.heard().back().param, 3u);

    host_.relend = true;
    const std::string sound = sjis("＃４９，");
    KVX_TEXTBUFFERA record = phoneticRecord(sound);
    ASSERT_EQ(KVX_addHamekomiBuffer(handle_, 4, 0, &record), 0u);
    // Seven bytes hold only three whole 16-bit samples, so each buffer may carry at most 6 bytes.
    BufferPool& pool = lend(2, 7);
    ASSERT_TRUE(pool.lendAll(handle_));
    ASSERT_TRUE(host_.waitForCount(KVXNOTIFY_TEXTDONE, 2));
    std::vector<Heard> heard = host_.heard();
    // An empty phonetic string in memory stands in the queue as a single NUL, and is done
    // like any other item.
    KVX_TEXTBUFFERA empty = phoneticRecord("");
    ASSERT_EQ(KVX_addHamekomiBuffer(handle_, 5, 0, &empty), 0u);
    ASSERT_TRUE(host_.waitForCount(KVXNOTIFY_TEXTDONE, 3));
    EXPECT_EQ(host_.heard().back().param, 5u);
    // Neither the empty file, the odd buffers nor the single NUL raised an error notification.
    EXPECT_EQ(RecordingHost::countOf(host_.heard(), KVXNOTIFY_ERROR), 0u);
    for (const Heard& h : heard) {
        if (h.code == KVXNOTIFY_WAVEBUFFER) {
            ASSERT_LE(h.buffer.written, 6u);
        }
    }
    // The joined audio matches synchronous generation cut into 6-byte pieces.
    EXPECT_EQ(audioOf(heard), synchronous(sound, 6));
}

TEST_F(Pipeline, TextSplitInsideAWordIsAnalysedWhole) {
    ASSERT_EQ(create(KVXCOMP_ALL), 0u);
    host_.relend = true;
    // "今日は良い天|気です。明日も晴|れです。" queued as head, middle and tail.
    const std::string head = sjis("今日は良い天");
    const std::string middle = sjis("気です。明日も晴");
    const std::string tail = sjis("れです。");
    KVX_TEXTBUFFERA records[] = {textRecord(head, KVXATTR_HEAD), textRecord(middle, KVXATTR_MIDDLE),
                                 textRecord(tail, KVXATTR_TAIL)};
    // A text item followed by a phonetic one: never in one window.
    const std::string lone = sjis("あ");
    KVX_TEXTBUFFERA loneText = textRecord(lone, KVXATTR_HEAD);
    KVX_TEXTBUFFERA phonetic = phoneticRecord(unitSound());
    // All of it is queued before the worker looks.
    ASSERT_EQ(KVX_pause(handle_), 0u);
    for (uint32_t i = 0; i < 3; ++i) ASSERT_EQ(KVX_addTextBufferA(handle_, i + 1, &records[i]), 0u);
    ASSERT_EQ(KVX_addTextBufferA(handle_, 4, &loneText), 0u);
    ASSERT_EQ(KVX_addHamekomiBuffer(handle_, 5, 0, &phonetic), 0u);
    // Three buffers are lent and are lent again as they come back.
    BufferPool& pool = lend(3, 4096);
    ASSERT_TRUE(pool.lendAll(handle_));
    ASSERT_EQ(KVX_restart(handle_), 0u);
    ASSERT_TRUE(host_.waitForCount(KVXNOTIFY_TEXTDONE, 5));

    {
        std::lock_guard<std::mutex> guard(unitLog().lock);
        // The head, middle and tail pieces were joined and split at sentence ends, giving two
        // units. The lone text item was analysed by itself, not joined with the phonetic item
        // after it.
        EXPECT_EQ(unitLog().units, (std::vector<std::string>{sjis("今日は良い天気です。"),
                                                             sjis("明日も晴れです。"), lone}));
    }
    // Each item is done after the buffers of its last chunk, in the order queued; every
    // chunk names the item and offset where its text begins.
    struct Event {
        uint32_t code;
        uint32_t value;  // item id, or for a buffer the item id and offset
        // Only a buffer fills this; TEXTDONE events keep zero.
        uint32_t offset;
        bool operator==(const Event& other) const {
            return code == other.code && value == other.value && offset == other.offset;
        }
    };
    std::vector<Event> events;
    // Every TEXTDONE is recorded. A buffer is recorded only when it opens a chunk, meaning it
    // follows a non-buffer event or carries FIRST, so the list shows one entry per chunk.
    for (const Heard& h : host_.heard()) {
        if (h.code == KVXNOTIFY_TEXTDONE) {
            events.push_back({h.code, static_cast<uint32_t>(h.param), 0});
        } else if (h.code == KVXNOTIFY_WAVEBUFFER &&
                   (events.empty() || events.back().code != KVXNOTIFY_WAVEBUFFER ||
                    (h.buffer.bufferStatus & KVXBUF_FIRST) != 0)) {
            events.push_back({h.code, h.buffer.itemId, h.buffer.textOffset});
        }
    }
    // The second sentence begins inside item 2, right after its first four characters. Its offset
    // is their byte length in the converted middle record.
    const uint32_t afterWord = static_cast<uint32_t>(sjis("気です。").size());
    // Item 3 has no chunk of its own, since its text was spoken within item 2's second sentence.
    // It is therefore done straight after item 2.
    const std::vector<Event> expected = {
        {KVXNOTIFY_WAVEBUFFER, 1, 0},         {KVXNOTIFY_TEXTDONE, 1, 0},
        {KVXNOTIFY_WAVEBUFFER, 2, afterWord}, {KVXNOTIFY_TEXTDONE, 2, 0},
        {KVXNOTIFY_TEXTDONE, 3, 0},           {KVXNOTIFY_WAVEBUFFER, 4, 0},
        {KVXNOTIFY_TEXTDONE, 4, 0},           {KVXNOTIFY_WAVEBUFFER, 5, 0},
        {KVXNOTIFY_TEXTDONE, 5, 0},
    };
    EXPECT_EQ(events, expected);
}

TEST_F(Pipeline, LinkedLibrariesFinishTextItemsInOrder) {
    KVX_CREATEPARAMA param = {};
    param.components = KVXCOMP_ALL;
    param.systemDictionary = basicSystemDictionary();
    param.waveDictionary = voice_.path();
    param.notifyMode = KVXMODE_CALLBACK;
    param.notifyTarget.callback = &hearNotification;
    // Built through the public KVX_createA with the basic system dictionary, not the unit fakes
    // that createEngine gets.
    ASSERT_EQ(KVX_createA(&handle_, &param), 0u);
    host_.relend = true;
    BufferPool& pool = lend(2, 4096);
    ASSERT_TRUE(pool.lendAll(handle_));
    const std::string text = sjis("あいう。かき");
    // The narrow item ends in an unfinished sentence, and the wide item is marked tail only. Both
    // must still finish, in queued order.
    KVX_TEXTBUFFERA narrow = textRecord(text, KVXATTR_HEAD | KVXATTR_TAIL);
    std::u16string wide = u"さしす。せそ";
    // The wide size is in bytes, two per UTF-16 unit.
    KVX_TEXTBUFFERW wideRecord = {reinterpret_cast<KVX_WCHAR*>(&wide[0]),
                                  static_cast<uint32_t>(2 * wide.size()), KVXATTR_TAIL,
                                  KVXSRC_MEMORY | KVXKIND_TEXT};
    ASSERT_EQ(KVX_addTextBufferA(handle_, 31, &narrow), 0u);
    ASSERT_EQ(KVX_addTextBufferW(handle_, 32, &wideRecord), 0u);
    ASSERT_TRUE(host_.waitForCount(KVXNOTIFY_TEXTDONE, 2));
    std::vector<uint32_t> done;
    for (const Heard& h : host_.heard()) {
        // No error notification at any point of either item.
        EXPECT_NE(h.code, KVXNOTIFY_ERROR);
        if (h.code == KVXNOTIFY_TEXTDONE) done.push_back(static_cast<uint32_t>(h.param));
    }
    EXPECT_EQ(done, (std::vector<uint32_t>{31, 32}));
}

TEST_F(Pipeline, ResetAndStopHandBackBuffersAndAbandonTheItem) {
    ASSERT_EQ(create(KVXCOMP_WAVEFORM), 0u);
    int32_t volume = 0;
    ASSERT_EQ(KVX_getVolume(handle_, &volume), 0u);
    // A value one step away from the current volume: 5 gives 4, while 1 or 0 step up instead, to 2
    // or 1.
    const int32_t changed = volume > 1 ? volume - 1 : volume + 1;

    struct Case {
        const char* name;
        uint32_t (*control)(KVX_HANDLE);
        uint32_t error;
        uint32_t done;
        bool settingsKept;
    };
    // Reset returns settings to what they were at creation and stop keeps them. Each hands buffers
    // back with its own error code and ends with its own done notification.
    const Case kCases[] = {
        {"reset", &KVX_reset, KVXERR_RESET, KVXNOTIFY_RESETDONE, false},
        {"stop", &KVX_stop, KVXERR_STOPPED, KVXNOTIFY_STOPDONE, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(KVX_setVolume(handle_, changed), 0u);
        // One buffer for an item that needs several: the worker then waits for the next.
        const std::string sound = sjis("＃４９，＃４９，");
        KVX_TEXTBUFFERA record = phoneticRecord(sound);
        ASSERT_EQ(KVX_addHamekomiBuffer(handle_, 11, 0, &record), 0u);
        BufferPool& first = lend(1, 4096);
        // Sizes taken before lending let the wait tell a new buffer from ones heard earlier.
        size_t before = host_.heard().size();
        ASSERT_TRUE(first.lendAll(handle_));
        // The single buffer has come back full while the item still needs more, so the worker is
        // mid-item, waiting for a buffer.
        ASSERT_TRUE(host_.waitFor([&](const std::vector<Heard>& heard) {
            return heard.size() > before && heard.back().code == KVXNOTIFY_WAVEBUFFER;
        }));
        ASSERT_EQ(c.control(handle_), 0u);
        ASSERT_TRUE(host_.waitForCount(c.done, 1));

        // Idle, with buffers lent: they come back with the request's code.
        BufferPool& idle = lend(3, 4096);
        ASSERT_TRUE(idle.lendAll(handle_));
        before = host_.heard().size();
        // This time the worker is idle with three buffers lent.
        ASSERT_EQ(c.control(handle_), 0u);
        ASSERT_TRUE(host_.waitForCount(c.done, 2));
        std::vector<Heard> heard = host_.heard();
        std::vector<Heard> after(heard.begin() + static_cast<std::ptrdiff_t>(before), heard.end());
        // Three buffers in the order they were lent, then the done notification.
        ASSERT_EQ(after.size(), 4u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(after[i].code, KVXNOTIFY_WAVEBUFFER);
            EXPECT_EQ(after[i].param, reinterpret_cast<uintptr_t>(idle.at(i)));
            EXPECT_EQ(after[i].buffer.error, c.error);
            EXPECT_EQ(after[i].buffer.written, 0u);
            // These hand-backs are heard on the thread that called the control function.
            EXPECT_EQ(after[i].thread, GetCurrentThreadId());
        }
        EXPECT_EQ(after[3].code, c.done);
        // Item 11 was abandoned by the first call, so no TEXTDONE was ever heard for it.
        EXPECT_EQ(RecordingHost::countOf(heard, KVXNOTIFY_TEXTDONE), 0u);  // abandoned item
        int32_t now = 0;
        ASSERT_EQ(KVX_getVolume(handle_, &now), 0u);
        EXPECT_EQ(now, c.settingsKept ? changed : volume);
        // The original volume is restored so that the next case starts from it.
        ASSERT_EQ(KVX_setVolume(handle_, volume), 0u);
        // The worker speaks again afterwards.
        host_.relend = true;
        BufferPool& again = lend(2, 4096);
        ASSERT_EQ(KVX_addHamekomiBuffer(handle_, 12, 0, &record), 0u);
        ASSERT_TRUE(again.lendAll(handle_));
        ASSERT_TRUE(host_.waitForCount(KVXNOTIFY_TEXTDONE, 1));
        host_.relend = false;
        ASSERT_EQ(KVX_reset(handle_), 0u);  // takes the buffers back before the next case
        // The reset case has already heard two RESETDONE notifications, so this one is its third.
        // The stop case has heard none before this.
        ASSERT_TRUE(host_.waitForCount(KVXNOTIFY_RESETDONE, c.done == KVXNOTIFY_RESETDONE ? 3 : 1));
        // Clearing lets the next case count TEXTDONE and done notifications from zero again.
        host_.clear();
    }
}

TEST_F(Pipeline, MessageModePostsBuffersAndTextDone) {
    // In message mode, each notification is posted to this window with the id
    // KVX_MESSAGEBASE_DEFAULT plus the code. The handle is in wParam, and the buffer or the item
    // id is in lParam.
    HWND window = kvxCreateMessageWindow(nullptr);
    ASSERT_NE(window, nullptr);
    KVX_CREATEPARAMA param = {};
    param.components = KVXCOMP_WAVEFORM;
    param.waveDictionary = voice_.path();
    param.notifyMode = KVXMODE_MESSAGE;
    param.notifyTarget.window = window;
    ASSERT_EQ(createEngine(&handle_, &param, unitLibraries()), 0u);
    const std::string sound = sjis("＃４９，");
    KVX_TEXTBUFFERA record = phoneticRecord(sound);
    ASSERT_EQ(KVX_addHamekomiBuffer(handle_, 21, 0, &record), 0u);
    BufferPool& pool = lend(4, 4096);
    ASSERT_TRUE(pool.lendAll(handle_));
    std::vector<uint8_t> audio;
    bool done = false;
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!done && std::chrono::steady_clock::now() < deadline) {
        MSG message;
        // Only this window's messages are taken. When there is none, the loop naps 1 ms until the
        // kPatience deadline.
        if (!PeekMessageA(&message, window, 0, 0, PM_REMOVE)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        EXPECT_EQ(message.wParam, reinterpret_cast<WPARAM>(handle_));
        if (message.message == KVX_MESSAGEBASE_DEFAULT + KVXNOTIFY_WAVEBUFFER) {
            auto* buffer = reinterpret_cast<KVX_WAVEBUFFER*>(message.lParam);
            const auto* bytes = static_cast<const uint8_t*>(buffer->data);
            audio.insert(audio.end(), bytes, bytes + buffer->written);
            // No host relends here, so each returned buffer is lent again by hand to let the item
            // finish.
            ASSERT_EQ(KVX_addWaveBuffer(handle_, buffer), 0u);
        } else if (message.message == KVX_MESSAGEBASE_DEFAULT + KVXNOTIFY_TEXTDONE) {
            EXPECT_EQ(message.lParam, 21);
            done = true;
        }
    }
    EXPECT_TRUE(done);
    EXPECT_EQ(audio, synchronous(sound, 4096));
    // The engine is deleted before the window is destroyed, and `handle_` is cleared so TearDown
    // does not delete it twice.
    EXPECT_EQ(KVX_delete(handle_), 0u);
    handle_ = nullptr;
    DestroyWindow(window);
}

TEST_F(Pipeline, DeleteHandsBackLentBuffersAndThenIsSilent) {
    ASSERT_EQ(create(KVXCOMP_WAVEFORM), 0u);
    BufferPool& pool = lend(3, 4096);
    ASSERT_TRUE(pool.lendAll(handle_));
    ASSERT_EQ(KVX_delete(handle_), 0u);
    handle_ = nullptr;
    // Read right after KVX_delete returns: every notification from the delete has already been
    // delivered by then.
    std::vector<Heard> heard = host_.heard();
    ASSERT_EQ(heard.size(), 5u);  // started, terminating, three buffers
    EXPECT_EQ(heard[1].code, KVXNOTIFY_TERMINATING);
    for (size_t i = 2; i < 5; ++i) {
        EXPECT_EQ(heard[i].code, KVXNOTIFY_WAVEBUFFER);
        EXPECT_EQ(heard[i].buffer.error, KVXERR_TERMINATED);
        EXPECT_EQ(heard[i].buffer.written, 0u);
    }
}

// An engine whose worker can be held at the start of a reset hand-over.
class HeldEngine : public KvxEngine {
  public:
    using KvxEngine::KvxEngine;
    // Counts every onReset call, whether held or not.
    std::atomic<int> entered{0};
    // One-shot: exchange(false) makes only the next onReset wait.
    std::atomic<bool> hold{false};
    std::mutex lock;
    std::condition_variable released;
    bool release = false;

    // `release` is set under the lock, so a letGo that comes before the wait is not lost. The
    // waiter clears it again, so a later hold blocks anew.
    void letGo() {
        {
            std::lock_guard<std::mutex> guard(lock);
            release = true;
        }
        released.notify_all();
    }

  protected:
    // Blocks inside the hand-over until letGo when `hold` is set, then does the normal reset.
    bool onReset() override {
        ++entered;
        if (hold.exchange(false)) {
            std::unique_lock<std::mutex> guard(lock);
            released.wait(guard, [&] { return release; });
            release = false;
        }
        return KvxEngine::onReset();
    }
};

TEST(HandOver, AnswerAfterATimeoutIsNotTakenForTheNextHandOver) {
    RecordingHost host;
    currentHost() = &host;
    TemporaryFile dictionary;
    KVX_CREATEPARAMA param = syncParam(dictionary.path());
    param.notifyMode = KVXMODE_CALLBACK;
    param.notifyTarget.callback = &hearNotification;
    // `held` keeps a raw pointer for the hooks after ownership moves into createEngine, and is
    // used only until KVX_delete.
    auto engine = std::make_shared<HeldEngine>(fakeLibraries());
    HeldEngine* held = engine.get();
    KVX_HANDLE handle = nullptr;
    ASSERT_EQ(createEngine(&handle, &param, std::move(engine)), 0u);

    // The worker is held past the timeout inside its first hand-over, and answers late.
    held->setHandOverTimeout(100);
    held->hold = true;
    // The 100 ms timeout passes while the worker is held, so the caller gives up with TIMEOUT, but
    // the worker still finishes the reset once let go.
    EXPECT_EQ(KVX_reset(handle), KVXERR_TIMEOUT);
    held->letGo();
    ASSERT_TRUE(host.waitForCount(KVXNOTIFY_RESETDONE, 1));

    // The next hand-over must wait for the worker's own answer before it resets anything.
    held->setHandOverTimeout(10000);
    held->hold = true;
    const int resets = fakeState().linguisticResets;
    std::future<uint32_t> second =
        std::async(std::launch::async, [&] { return KVX_reset(handle); });
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    // Waits, within kPatience, until the worker is inside its second onReset and is held there.
    while (held->entered < 2 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(held->entered.load(), 2);
    // While the request is pending, queueing is refused with its code.
    KVX_WAVEBUFFER buffer = {};
    // Otherwise a usable buffer, so the refusal comes only from the pending reset.
    char storage[16];
    buffer.data = storage;
    buffer.size = sizeof(storage);
    EXPECT_EQ(KVX_addWaveBuffer(handle, &buffer), KVXERR_RESET);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The stale answer from the first hand-over was not taken for this one, so nothing has been
    // reset while the worker is held.
    EXPECT_EQ(fakeState().linguisticResets.load(), resets);  // the worker still holds its work
    held->letGo();
    ASSERT_EQ(second.wait_for(kPatience), std::future_status::ready);
    EXPECT_EQ(second.get(), 0u);
    EXPECT_EQ(fakeState().linguisticResets.load(), resets + 1);
    EXPECT_EQ(KVX_delete(handle), 0u);
    currentHost() = nullptr;
}

TEST(AbandonedLock, LinguisticLockLeftByAnEndedThreadIsReleased) {
    TemporaryFile dictionary;
    KVX_CREATEPARAMA param = syncParam(dictionary.path());
    KVX_HANDLE handle = nullptr;
    ASSERT_EQ(createFake(&handle, &param), 0u);
    KvxEngine* engine = KvxEngine::fromHandle(handle);
    // The thread takes the linguistic lock and ends without letting it go.
    std::thread([engine] { engine->linguistic().lock(); }).join();  // ends holding it

    // The next attempt finds the lock abandoned: it reports no handle and sets KVXERR_ABANDONED as
    // the last error.
    EXPECT_FALSE(engine->linguistic().hasHandle());
    EXPECT_EQ(lastError(), KVXERR_ABANDONED);
    // Another thread is not kept waiting by the abandoned lock.
    auto answered = std::make_shared<std::promise<bool>>();
    std::future<bool> open = answered->get_future();
    std::thread([engine, answered] {
        answered->set_value(engine->linguistic().hasHandle());
    }).detach();
    ASSERT_EQ(open.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_TRUE(open.get());
    EXPECT_EQ(KVX_delete(handle), 0u);
}

// Several host threads queue, lend, take back and control the engine at once. Every lent
// buffer must come back exactly once (or be taken back by the host), and nothing may be
// heard after the engine is deleted.
struct StressHost {
    // Each buffer's state goes 0 to 1 when the host lends it and back to 0 when it is handed back.
    // A second hand-back, or one for a buffer not lent, counts as a fault.
    static constexpr size_t kBuffers = 24;
    BufferPool pool{kBuffers, 2048};
    std::atomic<int> state[kBuffers] = {};  // 0 with the host, 1 lent
    std::atomic<int> faults{0};
    // Set after KVX_delete returns; any notification heard after that counts as a fault.
    std::atomic<bool> deleted{false};
    std::atomic<int> spoken{0};

    // Linear search; kBuffers means the pointer is not one of the pool's.
    size_t indexOf(KVX_WAVEBUFFER* buffer) {
        for (size_t i = 0; i < kBuffers; ++i) {
            if (pool.at(i) == buffer) return i;
        }
        return kBuffers;
    }
    void handBack(KVX_WAVEBUFFER* buffer) {
        size_t i = indexOf(buffer);
        int expected = 1;
        if (i == kBuffers || !state[i].compare_exchange_strong(expected, 0)) ++faults;
    }
};

// The callback receives no pointer to the host, so it reaches it through this global.
StressHost* gStress = nullptr;

// The thread sanitizer holds asynchronous signals back until the thread leaves its next
// intercepted call. A worker blocked on a queue lock when it is suspended then takes the
// signal only once it owns the lock, after the pausing thread has let go of it, and parks
// holding it: an ordering neither the native build nor Windows can produce. Under that
// sanitizer the stress leaves pausing out and checks the rest for races.
#if defined(__SANITIZE_THREAD__)
constexpr bool kStressPauses = false;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kStressPauses = false;
#else
constexpr bool kStressPauses = true;
#endif
#else
constexpr bool kStressPauses = true;
#endif

// Runs on whichever thread the engine notifies from, so it touches only atomics.
int32_t KVX_CALLBACK_CC stressNotification(KVX_HANDLE, uint32_t code, int32_t, uintptr_t param1,
                                           uintptr_t) {
    if (gStress->deleted) ++gStress->faults;
    if (code == KVXNOTIFY_WAVEBUFFER) gStress->handBack(reinterpret_cast<KVX_WAVEBUFFER*>(param1));
    if (code == KVXNOTIFY_TEXTDONE) ++gStress->spoken;
    return 0;
}

TEST(PipelineStress, HostThreadsControlTheWorkerWhileItSpeaks) {
    VoiceFile voice;
    ASSERT_TRUE(voice.ok());
    StressHost host;
    gStress = &host;
    KVX_CREATEPARAMA param = {};
    param.components = KVXCOMP_WAVEFORM;
    param.waveDictionary = voice.path();
    param.notifyMode = KVXMODE_CALLBACK;
    param.notifyTarget.callback = &stressNotification;
    KVX_HANDLE handle = nullptr;
    ASSERT_EQ(createEngine(&handle, &param, unitLibraries()), 0u);

    std::atomic<bool> running{true};
    const std::string sound = sjis("＃０１，＃４９，");
    std::vector<std::thread> threads;
    threads.emplace_back([&] {  // queues items
        uint32_t id = 0;
        KVX_TEXTBUFFERA record = phoneticRecord(sound);
        while (running) {
            // Ids wrap at 1000, so 999 is followed by 0. The thread naps after a refusal and after
            // every eighth item.
            if (KVX_addHamekomiBuffer(handle, ++id % 1000, 0, &record) != 0 || id % 8 == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
    });
    threads.emplace_back([&] {  // lends buffers
        while (running) {
            for (size_t i = 0; i < StressHost::kBuffers; ++i) {
                int expected = 0;
                // The buffer is marked lent before it is handed over, so a hand-back racing right
                // after the add finds 1. If the add is refused, the mark is undone.
                if (!host.state[i].compare_exchange_strong(expected, 1)) continue;
                if (KVX_addWaveBuffer(handle, host.pool.at(i)) != 0) host.state[i] = 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    threads.emplace_back([&] {  // controls the worker and takes buffers back
        // A fixed seed makes the mix of controls the same on every run. Rolls 4 and 5 do nothing.
        std::mt19937 random(7);
        while (running) {
            switch (random() % 6) {
                case 0:
                    KVX_reset(handle);
                    break;
                case 1:
                    KVX_stop(handle);
                    break;
                case 2:
                    if (!kStressPauses) break;
                    KVX_pause(handle);
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    KVX_restart(handle);
                    break;
                case 3: {
                    KVX_WAVEBUFFER* taken = nullptr;
                    // Buffers the host takes back go through the same bookkeeping as ones the
                    // worker returns.
                    if (KVX_removeWaveBuffer(handle, &taken) == 0 && taken != nullptr) {
                        host.handBack(taken);
                    }
                    break;
                }
                default:
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    threads.emplace_back([&] {  // pauses and leaves the engine paused now and then
        while (running && kStressPauses) {
            KVX_pause(handle);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            KVX_restart(handle);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    std::this_thread::sleep_for(std::chrono::seconds(2));
    running = false;
    for (std::thread& thread : threads) thread.join();
    // Deleting from the paused state must still hand every lent buffer back.
    if (kStressPauses) KVX_pause(handle);  // deleted while paused
    ASSERT_EQ(KVX_delete(handle), 0u);
    host.deleted = true;
    EXPECT_EQ(host.faults.load(), 0);
    // Every buffer ended back with the host, either handed back by the engine or taken back.
    for (size_t i = 0; i < StressHost::kBuffers; ++i) EXPECT_EQ(host.state[i].load(), 0) << i;
    EXPECT_GT(host.spoken.load(), 0);
    gStress = nullptr;
}

}  // namespace
}  // namespace kvx::api::testing
