// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text to speech as the windows see it: a voice that speaks a text and
// returns once it has been spoken. Which engine speaks is chosen when the
// program is built (MakeVoice); the windows never name it.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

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
        InUse         // another voice holds the engine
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
    virtual ~Voice() = default;

    // Speaks UTF-8 text (SSML markup is obeyed) and returns when it has been
    // spoken; what an earlier call left queued is dropped first. Empty text
    // does nothing. Raises SpeechError (NoDevice, Speak).
    virtual void Speak(const std::string& utf8Text) = 0;

    // Drops whatever is still queued or sounding. Raises nothing.
    virtual void Cancel() = 0;
};

// Makes a voice; raises SpeechError when none can be made.
using VoiceMaker = std::function<std::unique_ptr<Voice>()>;

// The program's voice: the engine this build speaks with (an English voice,
// the default sound device), or what SetVoiceMaker installed. Raises
// SpeechError when the engine or its voice data cannot be loaded or another
// voice holds it.
std::unique_ptr<Voice> MakeVoice();

// Replaces what MakeVoice makes (tests give the windows a recording voice);
// an empty maker restores the engine.
void SetVoiceMaker(VoiceMaker maker);

// The engine's name as its package calls it, for messages that tell the user
// what to install.
const char* EngineName();

} // namespace speech
