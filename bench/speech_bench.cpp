// SPDX-License-Identifier: GPL-3.0-or-later
// How long the speak button can hold the window: the drill's spoken text of
// an item whose English side is 1 MB of words, synthesised into a buffer.
// The figure that counts is the length of the speech (audio_s), which is how
// long playback takes; speech ends at 30 s of sound. An ordinary phrase
// is measured beside it for reference.
#include "bench/BenchFolder.h"
#include "drill/DrillSession.h"
#include "speech/EspeakVoice.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

void Speak(benchmark::State& state, const std::string& english)
{
    benchsupport::BenchFolder folder;
    const std::string course = folder / "kurz";
    std::filesystem::create_directory(course);
    std::ofstream(course + "/1.slo", std::ios::binary) << english << ";cz\r\n";
    drill::DrillSession session;
    session.BuildPool(drill::PoolOptions{course, 1, 1, true, false}, drill::Direction::English);
    speech::EspeakVoice voice(speech::EspeakVoice::Output::Buffer);
    double seconds = 0;
    for (auto _ : state) {
        voice.ClearSamples();
        voice.Speak(session.SpeechText());
        seconds = static_cast<double>(voice.Samples().size()) / voice.SampleRate();
    }
    state.counters["audio_s"] = seconds;
}

void BM_SpeakLongestText(benchmark::State& state)
{
    std::string words;
    while (words.size() < 1'000'000)
        words += "the quick brown fox jumps over the lazy dog ";
    Speak(state, words);
}
BENCHMARK(BM_SpeakLongestText)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SpeakPhrase(benchmark::State& state)
{
    Speak(state, "good morning, how are you?");
}
BENCHMARK(BM_SpeakPhrase)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
