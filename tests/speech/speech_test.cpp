// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech/EspeakVoice.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using speech::SpeechError;
using Voice = speech::EspeakVoice;

namespace {

// The sound in 10 ms frames: how long it is, how much of it is voiced, and
// the longest stretch of silence between its first and last voiced frame.
struct Sound {
    double seconds = 0;
    double voiced = 0;
    double longestPause = 0;
};

Sound Analyse(const std::vector<std::int16_t>& samples, int rate)
{
    const std::size_t frame = static_cast<std::size_t>(rate / 100);
    std::vector<bool> loud;
    for (std::size_t start = 0; start + frame <= samples.size(); start += frame) {
        double energy = 0;
        for (std::size_t i = start; i < start + frame; ++i)
            energy += double(samples[i]) * samples[i];
        loud.push_back(std::sqrt(energy / double(frame)) > 300);
    }
    Sound sound;
    sound.seconds = double(samples.size()) / rate;
    // A pause counts only between voiced frames.
    int longest = 0, current = 0;
    bool started = false;
    for (bool isLoud : loud) {
        if (isLoud) {
            sound.voiced += 0.01;
            if (started)
                longest = std::max(longest, current);
            started = true;
            current = 0;
        } else if (started) {
            ++current;
        }
    }
    sound.longestPause = longest * 0.01;
    return sound;
}

Sound Speak(const std::string& text)
{
    Voice voice(Voice::Output::Buffer);
    voice.Speak(text);
    return Analyse(voice.Samples(), voice.SampleRate());
}

// Checks in a child process: report and exit non-zero on the first failure.
void Require(bool condition, const std::string& what)
{
    if (!condition) {
        std::fprintf(stderr, "FAILED: %s\n", what.c_str());
        std::exit(1);
    }
}

// The engine belongs to the whole process and cannot be restarted, so start
// and failure tests run in a fresh copy of this program.
#define IN_FRESH_PROCESS(statements)                                                 \
    do {                                                                             \
        GTEST_FLAG_SET(death_test_style, "threadsafe");                              \
        EXPECT_EXIT({ statements std::exit(0); }, ::testing::ExitedWithCode(0), ""); \
    } while (0)

} // namespace

TEST(Speech, EnglishTextGivesSomeTenthsOfASecondOfSound)
{
    const Sound sound = Speak("Good morning");
    EXPECT_GT(sound.seconds, 0.3);
    EXPECT_LT(sound.seconds, 3.0);
    EXPECT_GT(sound.voiced, 0.3);
}

TEST(Speech, BreakMarkupIsObeyedNotReadOut)
{
    const Sound plain = Speak("one two");
    const Sound paused = Speak("one <break time=\"1s\"/> two");
    EXPECT_NEAR(paused.seconds - plain.seconds, 1.0, 0.25);
    EXPECT_GT(paused.longestPause, 0.8);
    EXPECT_LT(plain.longestPause, 0.5);
    // Read out, the tag would add words, not silence.
    EXPECT_NEAR(paused.voiced, plain.voiced, 0.25);
}

TEST(Speech, SynthesisEndsAfterThirtySecondsOfSound)
{
    // Synthesised at many times the speed of speech: without the bound this
    // would make 100 s of sound; with it the call returns at once.
    const Sound paused = Speak("one <break time=\"100s\"/> two");
    EXPECT_NEAR(paused.seconds, Voice::kLongestSpeechSeconds, 0.01);
    std::string words;
    while (words.size() < 20000)
        words += "the quick brown fox jumps over the lazy dog ";
    EXPECT_NEAR(Speak(words).seconds, Voice::kLongestSpeechSeconds, 0.01);
    // Shorter texts whole, as before.
    const Sound phrase = Speak("Excuse me, could you tell me how to get to the railway station, please?");
    EXPECT_GT(phrase.seconds, 2.0);
    EXPECT_LT(phrase.seconds, 8.0);
}

TEST(Speech, EmptyTextDoesNothing)
{
    Voice voice(Voice::Output::Buffer);
    voice.Speak("");
    EXPECT_TRUE(voice.Samples().empty());
}

TEST(Speech, SamplesAccumulateUntilCleared)
{
    Voice voice(Voice::Output::Buffer);
    voice.Speak("yes");
    const std::size_t once = voice.Samples().size();
    ASSERT_GT(once, 0u);
    voice.Speak("yes");
    EXPECT_NEAR(double(voice.Samples().size()), 2.0 * double(once), 0.05 * double(once));
    voice.ClearSamples();
    EXPECT_TRUE(voice.Samples().empty());
}

TEST(Speech, OnlyOneVoiceAtATime)
{
    Voice first(Voice::Output::Buffer);
    EXPECT_THROW(Voice second(Voice::Output::Buffer), SpeechError);
    first.Speak("still here");
    EXPECT_FALSE(first.Samples().empty());
}

TEST(SpeechDeathTest, BadDataPathRaisesAndTheEngineStartsAfterwards)
{
    IN_FRESH_PROCESS({
        testsupport::TempDir empty;
        try {
            Voice voice(Voice::Output::Buffer, empty.path());
            Require(false, "a voice started without data");
        } catch (const SpeechError& e) {
            const std::string message = e.what();
            Require(message.find("phontab") != std::string::npos, "message names the data: " + message);
            Require(message.find("No such file") != std::string::npos, "message gives the reason: " + message);
        }
        Voice voice(Voice::Output::Buffer);
        voice.Speak("hello");
        Require(!voice.Samples().empty(), "the default data speaks after a failed start");
    });
}

TEST(SpeechDeathTest, PlaybackReachesTheSoundDevice)
{
    IN_FRESH_PROCESS({
        testsupport::TempDir home;
        const std::string capture = home / "capture.raw";
        // ALSA's file plugin behind the default device; the pipe keeps what
        // every opening of the device writes.
        testsupport::WriteFile(home / ".asoundrc",
            "pcm.!default { type file; slave.pcm \"null\"; file \"| cat >> " + capture + "\"; format \"raw\" }\n");
        setenv("HOME", home.path().c_str(), 1);
        setenv("PULSE_SERVER", "unix:/nonexistent", 1); // no sound server: straight to ALSA
        {
            Voice voice(Voice::Output::Playback);
            voice.Speak("Good morning");
            Require(voice.Samples().empty(), "playback collects nothing");
        }
        // 16-bit samples at 22050 Hz: well over a tenth of a second. The
        // pipe's cat may still be writing, for long on a busy machine.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (testsupport::ReadFile(capture).size() <= 4410 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Require(testsupport::ReadFile(capture).size() > 4410, "audio reached the device");
    });
}

TEST(SpeechDeathTest, PlaybackEndsAfterThirtySecondsOfSound)
{
    IN_FRESH_PROCESS({
        testsupport::TempDir home;
        const std::string capture = home / "capture.raw";
        // Straight into a file, which holds all that was played once the
        // device has drained; the null device takes sound as fast as it comes.
        testsupport::WriteFile(home / ".asoundrc",
            "pcm.!default { type file; slave.pcm \"null\"; file \"" + capture + "\"; format \"raw\" }\n");
        setenv("HOME", home.path().c_str(), 1);
        setenv("PULSE_SERVER", "unix:/nonexistent", 1);
        Voice voice(Voice::Output::Playback);
        voice.Speak("one <break time=\"100s\"/> two");
        const double seconds = double(testsupport::ReadFile(capture).size()) / 2 / voice.SampleRate();
        Require(seconds > Voice::kLongestSpeechSeconds - 0.5 && seconds <= Voice::kLongestSpeechSeconds,
            "played " + std::to_string(seconds) + " s");
    });
}

TEST(SpeechDeathTest, MissingSoundDeviceRaisesWhenSpeaking)
{
    IN_FRESH_PROCESS({
        testsupport::TempDir home;
        testsupport::WriteFile(home / ".asoundrc", "pcm.!default { type hw; card 57 }\n");
        setenv("HOME", home.path().c_str(), 1);
        setenv("PULSE_SERVER", "unix:/nonexistent", 1);
        Voice voice(Voice::Output::Playback); // the device is opened only to speak
        voice.Speak("");                      // nothing to say: no call, no error
        try {
            voice.Speak("hello");
            Require(false, "speaking without a device succeeded");
        } catch (const SpeechError& e) {
            Require(e.failure() == SpeechError::Failure::NoDevice, std::string("a missing device: ") + e.what());
            Require(!e.reason().empty(), "the reason is given");
        }
    });
}
