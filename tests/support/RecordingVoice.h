// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A voice that speaks nothing and keeps what it was asked: the windows'
// tests check what the speak button sends, without the engine or a sound
// device. The engine itself is tested in tests/speech/ and, through the
// drill window, in tests/ui/speech_button_test.cpp.
#include "speech/Voice.h"

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

struct SpeechLog {
    std::vector<std::string> spoken; // the texts, as the window sent them
    int cancels = 0;
};

class RecordingVoice : public speech::Voice {
public:
    explicit RecordingVoice(std::shared_ptr<SpeechLog> log)
        : log_(std::move(log))
    {
    }
    void Speak(const std::string& utf8Text) override
    {
        if (!utf8Text.empty())
            log_->spoken.push_back(utf8Text);
    }
    void Cancel() override { ++log_->cancels; }

private:
    std::shared_ptr<SpeechLog> log_;
};

} // namespace testsupport
