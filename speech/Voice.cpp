// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech/Voice.h"

// The engine this build speaks with.
#include "speech/EspeakVoice.h"

#include <utility>

namespace speech {

namespace {

// Gives the English first half of what() for each failure. InUse breaks out to the return after
// the switch, so that return also covers any value outside the listed ones and a string is always
// returned.
const char* Summary(SpeechError::Failure failure)
{
    switch (failure) {
    case SpeechError::Failure::NotInstalled:
        return "The speech engine is not installed";
    case SpeechError::Failure::Start:
        return "The speech engine could not be started";
    case SpeechError::Failure::Output:
        return "The speech output could not be prepared";
    case SpeechError::Failure::NoDevice:
        return "The audio device cannot be used";
    case SpeechError::Failure::NoVoice:
        return "The speech engine has no English voice";
    case SpeechError::Failure::Speak:
        return "The text could not be spoken";
    case SpeechError::Failure::InUse:
        break;
    }
    return "The speech engine is in use";
}

// A function-local static, made on first use and empty until SetVoiceMaker fills it.
VoiceMaker& InstalledMaker()
{
    static VoiceMaker maker;
    return maker;
}

} // namespace

// For example, NoDevice with the reason "x" gives the what() text "The audio device cannot be
// used: x".
SpeechError::SpeechError(Failure failure, const std::string& reason)
    : std::runtime_error(std::string(Summary(failure)) + ": " + reason)
    , failure_(failure)
    , reason_(reason)
{
}

std::unique_ptr<Voice> MakeVoice()
{
    // An empty std::function tests false, so with no maker installed, or after SetVoiceMaker({}),
    // the engine's own voice is made.
    if (const VoiceMaker& maker = InstalledMaker())
        return maker();
    return std::make_unique<EspeakVoice>();
}

void SetVoiceMaker(VoiceMaker maker)
{
    InstalledMaker() = std::move(maker);
}

} // namespace speech
