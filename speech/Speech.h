#pragma once
// Text-to-speech with libespeak-ng: drops what is still queued, takes the
// text as SSML markup, and returns only when the text has been spoken. The
// engine synthesises into our callback, which plays the sound through
// pcaudiolib (the engine's own audio library) and ends the synthesis once it
// has made kLongestSpeech of sound, so that no text, however long or with
// whatever pauses in its markup, holds the caller longer.
//
// espeak-ng keeps its whole state in globals, so there is one engine per
// process and at most one Voice at a time (a second one raises SpeechError).
// The engine is started by the first Voice and kept until the process ends:
// espeak-ng 1.51 cannot be started again once it has been terminated after
// speaking (the next purge or termination hangs), so ~Voice only purges and
// detaches. All calls belong to one thread (the UI thread).
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace speech {

// What went wrong (for the user's own wording of it) and the engine's or the
// system's reason; what() joins the two in English.
class SpeechError : public std::runtime_error {
public:
    enum class Failure {
        NotInstalled, // the engine's library cannot be loaded
        Start,        // the engine cannot start (its data, usually)
        Output,       // the sound output cannot be prepared
        NoDevice,     // no sound device can be opened or written to
        NoVoice,      // no English voice
        Speak,        // a text could not be spoken
        InUse         // another Voice holds the engine
    };
    SpeechError(Failure failure, const std::string& reason);
    Failure failure() const noexcept { return failure_; }
    const std::string& reason() const noexcept { return reason_; }

private:
    Failure failure_;
    std::string reason_;
};

class Voice {
public:
    // The most sound one Speak makes; the synthesis ends there.
    static constexpr int kLongestSpeechSeconds = 30;

    enum class Output {
        Playback, // the default sound device
        Buffer    // collected into Samples() for inspection
    };

    // Starts the engine with an English voice; raises SpeechError when the
    // engine or its voice data cannot be loaded, or when another Voice is
    // alive. dataPath empty: the engine's default data. The data path is fixed
    // by the first Voice that starts the engine; a later Voice asking for a
    // different one raises SpeechError.
    explicit Voice(Output output = Output::Playback, const std::string& dataPath = {});
    ~Voice();
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    // Speaks UTF-8 text (SSML markup is obeyed) and returns when it has been
    // spoken (or synthesised, with Buffer output); past kLongestSpeechSeconds
    // of sound the rest is dropped. Empty text does nothing. The sound device
    // is opened at the first text to speak and kept. Raises SpeechError:
    // NoDevice when the sound device cannot be opened or written to, Speak
    // with the engine's description on an engine error.
    void Speak(const std::string& utf8Text);

    // Buffer output: 16-bit mono samples of everything spoken so far.
    const std::vector<std::int16_t>& Samples() const;
    int SampleRate() const;
    void ClearSamples();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace speech
