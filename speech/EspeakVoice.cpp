// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech/EspeakVoice.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>
#include <pcaudiolib/audio.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// The engine library is loaded when the first voice is made, not when the
// program starts: it pulls in a whole audio stack, which would otherwise slow
// down every start, and a machine without it still runs the program, only
// without speech.
//
// The espeak_ng_* calls are used rather than their espeak_* wrappers: those
// cannot report a failed start (they exit, or go on as if it had worked) and
// fold every error of espeak_Synth into EE_INTERNAL_ERROR, losing the reason.
//
// The engine plays nothing itself: in its synchronous playback mode it never
// calls back, so nothing could end a synthesis early. It synthesises into
// our callback, which writes each piece to the sound device through
// pcaudiolib, as the engine would, and ends the synthesis at the time limit.

namespace speech {

namespace {

// clang-format off
#define LEXIDRIL_ESPEAK_FUNCTIONS(X) \
    X(espeak_SetSynthCallback) X(espeak_ng_Cancel) X(espeak_ng_ClearErrorContext) X(espeak_ng_GetSampleRate) \
    X(espeak_ng_GetStatusCodeMessage) X(espeak_ng_Initialize) X(espeak_ng_InitializeOutput) \
    X(espeak_ng_InitializePath) X(espeak_ng_PrintStatusCodeMessage) X(espeak_ng_SetVoiceByName) \
    X(espeak_ng_Synchronize) X(espeak_ng_Synthesize) X(espeak_ng_Terminate)
// clang-format on

struct EspeakLibrary {
#define LEXIDRIL_DECLARE(name) decltype(&::name) name = nullptr;
    LEXIDRIL_ESPEAK_FUNCTIONS(LEXIDRIL_DECLARE)
#undef LEXIDRIL_DECLARE
};

EspeakLibrary LoadEspeak()
{
    void* handle = dlopen("libespeak-ng.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw SpeechError(SpeechError::Failure::NotInstalled, dlerror());
    EspeakLibrary library;
#define LEXIDRIL_LOAD(name)                                                        \
    library.name = reinterpret_cast<decltype(library.name)>(dlsym(handle, #name)); \
    if (!library.name)                                                             \
        throw SpeechError(SpeechError::Failure::NotInstalled, "the library lacks " #name);
    LEXIDRIL_ESPEAK_FUNCTIONS(LEXIDRIL_LOAD)
#undef LEXIDRIL_LOAD
    return library; // the library stays loaded until the process ends
}

// Loaded on first use and kept to the end of the process (the engine is
// shut down at exit through it); a failed load is tried again the next time.
const EspeakLibrary& Espeak()
{
    static const EspeakLibrary* const library = new EspeakLibrary(LoadEspeak());
    return *library;
}

// clang-format off
#define LEXIDRIL_PCAUDIO_FUNCTIONS(X) \
    X(create_audio_device_object) X(audio_object_open) X(audio_object_close) X(audio_object_destroy) \
    X(audio_object_write) X(audio_object_drain) X(audio_object_strerror)
// clang-format on

struct PcaudioLibrary {
#define LEXIDRIL_DECLARE(name) decltype(&::name) name = nullptr;
    LEXIDRIL_PCAUDIO_FUNCTIONS(LEXIDRIL_DECLARE)
#undef LEXIDRIL_DECLARE
};

// The engine's own audio library, so already loaded with it.
PcaudioLibrary LoadPcaudio()
{
    void* handle = dlopen("libpcaudio.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw SpeechError(SpeechError::Failure::NoDevice, dlerror());
    PcaudioLibrary library;
#define LEXIDRIL_LOAD(name)                                                        \
    library.name = reinterpret_cast<decltype(library.name)>(dlsym(handle, #name)); \
    if (!library.name)                                                             \
        throw SpeechError(SpeechError::Failure::NoDevice, "the audio library lacks " #name);
    LEXIDRIL_PCAUDIO_FUNCTIONS(LEXIDRIL_LOAD)
#undef LEXIDRIL_LOAD
    return library;
}

const PcaudioLibrary& Pcaudio()
{
    static const PcaudioLibrary* const library = new PcaudioLibrary(LoadPcaudio());
    return *library;
}

// espeak-ng keeps its state in globals; so does this.
struct Engine {
    bool started = false;
    std::string dataPath;
    bool outputSet = false;
    bool voiceAlive = false;
    std::vector<std::int16_t>* sink = nullptr; // the live Voice's buffer (Buffer output)
    bool playing = false;                      // the live Voice plays (Playback output)
    audio_object* audio = nullptr;             // the sound device, once opened
    bool audioOpen = false;
    // The text being spoken: samples made so far, the most it may make, and
    // the device's error that ended it.
    std::size_t made = 0;
    std::size_t limit = 0;
    int audioError = 0;

    ~Engine()
    {
        if (audioOpen)
            Pcaudio().audio_object_close(audio);
        if (audio)
            Pcaudio().audio_object_destroy(audio);
        if (started)
            Espeak().espeak_ng_Terminate();
    }
};

Engine& TheEngine()
{
    static Engine engine;
    return engine;
}

// The engine's description of a status, with the details of an error context
// when there is one (such as the data file that could not be read).
std::string Describe(espeak_ng_STATUS status, espeak_ng_ERROR_CONTEXT context = nullptr)
{
    if (context) {
        char* text = nullptr;
        std::size_t size = 0;
        if (FILE* out = open_memstream(&text, &size)) {
            Espeak().espeak_ng_PrintStatusCodeMessage(status, out, context);
            std::fclose(out);
            std::string message(text, size);
            std::free(text);
            while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
                message.pop_back();
            if (!message.empty())
                return message;
        }
    }
    char buffer[512] = {};
    Espeak().espeak_ng_GetStatusCodeMessage(status, buffer, sizeof buffer);
    return buffer;
}

// Takes each piece of sound as the engine makes it; a non-zero result ends
// the synthesis. The piece that reaches the limit is cut there.
int TakeSamples(short* wav, int count, espeak_EVENT*)
{
    Engine& engine = TheEngine();
    if (!wav || count <= 0)
        return 0;
    const std::size_t n = std::min(static_cast<std::size_t>(count), engine.limit - engine.made);
    engine.made += n;
    if (engine.sink)
        engine.sink->insert(engine.sink->end(), wav, wav + n);
    if (engine.playing && n > 0) {
        // Blocks while the device still plays what came before.
        engine.audioError = Pcaudio().audio_object_write(engine.audio, wav, n * sizeof(short));
        if (engine.audioError != 0)
            return 1;
    }
    return engine.made >= engine.limit ? 1 : 0;
}

// Opens the default sound device for the engine's sound, unless it is open.
void OpenDevice(int sampleRate)
{
    Engine& engine = TheEngine();
    if (engine.audioOpen)
        return;
    const PcaudioLibrary& pcaudio = Pcaudio();
    if (!engine.audio)
        engine.audio = pcaudio.create_audio_device_object(nullptr, "Lexidril", "Text-to-Speech");
    if (!engine.audio)
        throw SpeechError(SpeechError::Failure::NoDevice, "no audio output is available");
    const int error = pcaudio.audio_object_open(engine.audio, AUDIO_OBJECT_FORMAT_S16LE,
        static_cast<std::uint32_t>(sampleRate), 1);
    if (error != 0)
        throw SpeechError(SpeechError::Failure::NoDevice, pcaudio.audio_object_strerror(engine.audio, error));
    engine.audioOpen = true;
}

// espeak-ng 1.51 copies the data path into a fixed buffer of its own.
constexpr std::size_t kMaxDataPath = 160;

const char* const kEnglishVoices[] = {"en", "en-gb", "en-us"};

} // namespace

struct EspeakVoice::Impl {
    Output output;
    int sampleRate = 0;
    std::vector<std::int16_t> samples;
};

EspeakVoice::EspeakVoice(Output output, const std::string& dataPath)
    : impl_(std::make_unique<Impl>())
{
    impl_->output = output;
    Engine& engine = TheEngine();
    if (engine.voiceAlive)
        throw SpeechError(SpeechError::Failure::InUse, "another voice holds the engine");

    if (!engine.started) {
        if (dataPath.size() > kMaxDataPath)
            throw SpeechError(SpeechError::Failure::Start, "the path of its data is too long");
        Espeak().espeak_ng_InitializePath(dataPath.empty() ? nullptr : dataPath.c_str());
        espeak_ng_ERROR_CONTEXT context = nullptr;
        const espeak_ng_STATUS status = Espeak().espeak_ng_Initialize(&context);
        if (status != ENS_OK) {
            const std::string reason = Describe(status, context);
            Espeak().espeak_ng_ClearErrorContext(&context);
            throw SpeechError(SpeechError::Failure::Start, reason);
        }
        engine.started = true;
        engine.dataPath = dataPath;
        engine.outputSet = false;
    } else if (dataPath != engine.dataPath) {
        throw SpeechError(SpeechError::Failure::InUse, "the engine runs with other voice data");
    }

    if (!engine.outputSet) {
        const espeak_ng_STATUS status = Espeak().espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
        if (status != ENS_OK)
            throw SpeechError(SpeechError::Failure::Output, Describe(status));
        engine.outputSet = true;
    }
    Espeak().espeak_SetSynthCallback(&TakeSamples);

    espeak_ng_STATUS status = ENS_VOICE_NOT_FOUND;
    for (const char* name : kEnglishVoices) {
        status = Espeak().espeak_ng_SetVoiceByName(name);
        if (status == ENS_OK)
            break;
    }
    if (status != ENS_OK)
        throw SpeechError(SpeechError::Failure::NoVoice, Describe(status));

    impl_->sampleRate = Espeak().espeak_ng_GetSampleRate();
    engine.voiceAlive = true;
    engine.sink = output == Output::Buffer ? &impl_->samples : nullptr;
    engine.playing = output == Output::Playback;
}

EspeakVoice::~EspeakVoice()
{
    Engine& engine = TheEngine();
    Espeak().espeak_ng_Cancel();
    engine.sink = nullptr;
    engine.playing = false;
    engine.voiceAlive = false;
}

void EspeakVoice::Speak(const std::string& utf8Text)
{
    if (utf8Text.empty())
        return;
    Engine& engine = TheEngine();
    if (impl_->output == Output::Playback)
        OpenDevice(impl_->sampleRate);
    engine.made = 0;
    engine.limit = static_cast<std::size_t>(impl_->sampleRate) * kLongestSpeechSeconds;
    engine.audioError = 0;
    // Drop whatever the engine still holds, then speak synchronously: the
    // call returns once the text has been spoken, or once the callback has
    // ended it.
    espeak_ng_STATUS status = Espeak().espeak_ng_Cancel();
    if (status == ENS_OK)
        status = Espeak().espeak_ng_Synthesize(utf8Text.c_str(), utf8Text.size() + 1, 0, POS_CHARACTER, 0,
            espeakSSML | espeakCHARS_UTF8, nullptr, nullptr);
    if (status == ENS_SPEECH_STOPPED)
        status = ENS_OK;
    if (status == ENS_OK)
        status = Espeak().espeak_ng_Synchronize();
    if (engine.playing && engine.audioError == 0)
        engine.audioError = Pcaudio().audio_object_drain(engine.audio);
    if (engine.playing && engine.audioError != 0) {
        const std::string reason = Pcaudio().audio_object_strerror(engine.audio, engine.audioError);
        // Opened anew for the next text: the device may be back by then.
        Pcaudio().audio_object_close(engine.audio);
        engine.audioOpen = false;
        throw SpeechError(SpeechError::Failure::NoDevice, reason);
    }
    if (status != ENS_OK)
        throw SpeechError(SpeechError::Failure::Speak, Describe(status));
}

const std::vector<std::int16_t>& EspeakVoice::Samples() const
{
    return impl_->samples;
}

void EspeakVoice::Cancel()
{
    // Speak returns only once its text is done, so there is nothing queued
    // between two calls; a purge is still what the engine offers for it.
    Espeak().espeak_ng_Cancel();
}

int EspeakVoice::SampleRate() const
{
    return impl_->sampleRate;
}

void EspeakVoice::ClearSamples()
{
    impl_->samples.clear();
}

const char* EngineName()
{
    return "espeak-ng";
}

} // namespace speech
