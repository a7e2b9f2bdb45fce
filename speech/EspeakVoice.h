// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text-to-speech with libespeak-ng: drops what is still queued, takes the
// text as SSML markup, and returns only when the text has been spoken. The
// engine synthesises into our callback, which plays the sound through
// pcaudiolib (the engine's own audio library) and ends the synthesis once it
// has made kLongestSpeech of sound, so that no text, however long or with
// whatever pauses in its markup, holds the caller longer.
//
// espeak-ng keeps its whole state in globals, so there is one engine per
// process and at most one EspeakVoice at a time (a second one raises
// SpeechError). The engine is started by the first EspeakVoice and kept
// until the process ends: espeak-ng 1.51 cannot be started again once it has
// been terminated after speaking (the next purge or termination hangs), so
// ~EspeakVoice only purges and detaches. All calls belong to one thread (the UI thread).
#include "speech/Voice.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace speech {

class EspeakVoice final : public Voice {
public:
    // The most sound one Speak makes; the synthesis ends there.
    static constexpr int kLongestSpeechSeconds = 30;

    enum class Output {
        Playback, // the default sound device
        Buffer    // collected into Samples() for inspection
    };

    // Starts the engine with an English voice; raises SpeechError when the
    // engine or its voice data cannot be loaded, or when another voice is
    // alive. dataPath empty: the engine's default data. The data path is fixed
    // by the first voice that starts the engine; a later voice asking for a
    // different one raises SpeechError.
    explicit EspeakVoice(Output output = Output::Playback, const std::string& dataPath = {});
    ~EspeakVoice() override;
    EspeakVoice(const EspeakVoice&) = delete;
    EspeakVoice& operator=(const EspeakVoice&) = delete;

    // Speaks UTF-8 text (SSML markup is obeyed) and returns when it has been
    // spoken (or synthesised, with Buffer output); past kLongestSpeechSeconds
    // of sound the rest is dropped. Empty text does nothing. The sound device
    // is opened at the first text to speak and kept. Raises SpeechError:
    // NoDevice when the sound device cannot be opened or written to, Speak
    // with the engine's description on an engine error.
    void Speak(const std::string& utf8Text) override;
    void Cancel() override;

    // Buffer output: 16-bit mono samples of everything spoken so far.
    const std::vector<std::int16_t>& Samples() const;
    int SampleRate() const;
    void ClearSamples();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace speech
