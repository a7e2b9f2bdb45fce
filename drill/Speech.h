#pragma once
// Text-to-speech with libespeak-ng: drops what is still queued, takes the
// text as SSML markup, and returns only when the text has been spoken.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace speech {

class SpeechError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Voice {
public:
    enum class Output {
        Playback, // the default sound device
        Buffer    // collected into samples() for inspection
    };

    // Starts the engine with an English voice; raises SpeechError when the
    // engine or its voice data cannot be loaded. dataPath empty: the default.
    explicit Voice(Output output = Output::Playback, const std::string& dataPath = {});
    ~Voice();
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    // Speaks UTF-8 text (SSML allowed). Raises SpeechError on an engine error.
    void Speak(const std::string& utf8Text);

    // Buffer output: 16-bit mono samples of everything spoken so far.
    const std::vector<std::int16_t>& samples() const;
    int sampleRate() const;
    void clearSamples();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace speech
