// SPDX-License-Identifier: GPL-3.0-or-later
// The speak button of the drill window with the real engine, played into a
// captured sound device: what it sends there, and that an empty English side
// never reaches the engine.
#include "speech/EspeakVoice.h"
#include "ui/Unit3.h"
#include "support/FormFixture.h"
#include "widgets/Controls.h"
#include "widgets/SpinEdit.h"

#include <QComboBox>
#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using testsupport::Exists;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

class SpeechButtonTest : public testsupport::FormTest {
protected:
    // The default sound device of this process becomes ALSA's file plugin
    // piping into the capture file (the pipe keeps what every opening of the
    // device writes). ALSA reads its configuration once per process, at the
    // first opening.
    void SetUp() override
    {
        FormTest::SetUp();
        speech::SetVoiceMaker({}); // the real engine, not the window tests' recording voice
        if (const char* home = std::getenv("HOME"))
            previousHome_ = home;
        WriteFile(home_ / ".asoundrc",
            "pcm.!default { type file; slave.pcm \"null\"; file \"| cat >> " + capture + "\"; format \"raw\" }\n");
        setenv("HOME", home_.path().c_str(), 1);
        setenv("PULSE_SERVER", "unix:/nonexistent", 1); // no sound server: straight to ALSA
    }

    void TearDown() override
    {
        FormTest::TearDown();
        if (previousHome_)
            setenv("HOME", previousHome_->c_str(), 1);
        else
            unsetenv("HOME");
    }

    void MakeCourse();
    void PressWhereThereIsNothingToSay();
    void Test() { QTest::mouseClick(form->Button5, Qt::LeftButton); }
    static void Speak() { QTest::mouseClick(Form3->BitBtn3, Qt::LeftButton); }
    static void Reveal() { QTest::mouseClick(Form3->st2, Qt::LeftButton); }

    // The captured samples (16-bit little-endian mono), once the pipe has
    // delivered at least `least` of them and nothing more is coming. The
    // bound only ends a test that would otherwise hang: a busy machine may
    // take long to run the pipe's cat.
    std::vector<std::int16_t> Captured(std::size_t least) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        std::string bytes = ReadFile(capture), before;
        while ((bytes.size() < 2 * least || bytes != before) && std::chrono::steady_clock::now() < deadline) {
            before = bytes;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            bytes = ReadFile(capture);
        }
        std::vector<std::int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }

    testsupport::TempDir home_;
    std::optional<std::string> previousHome_;
    const std::string capture = home_ / "capture.raw";
};

// What the engine makes of a text, without a sound device.
std::vector<std::int16_t> Synthesised(const std::string& text)
{
    speech::EspeakVoice voice(speech::EspeakVoice::Output::Buffer);
    voice.Speak(text);
    return voice.Samples();
}

// Loudness in 10 ms frames: the engine adds a little noise of its own, so the
// same text never gives the same samples twice, but the same envelope.
std::vector<double> Envelope(const std::vector<std::int16_t>& samples)
{
    constexpr std::size_t kFrame = 220; // 10 ms at 22050 Hz
    std::vector<double> frames;
    for (std::size_t start = 0; start + kFrame <= samples.size(); start += kFrame) {
        double energy = 0;
        for (std::size_t i = start; i < start + kFrame; ++i)
            energy += double(samples[i]) * samples[i];
        frames.push_back(std::sqrt(energy / kFrame));
    }
    return frames;
}

// How far apart two sounds are: the mean difference of their envelopes
// (frames missing from the shorter one count as silence), relative to the
// mean loudness of the first.
double Distance(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b)
{
    const std::vector<double> x = Envelope(a), y = Envelope(b);
    double difference = 0, loudness = 0;
    for (std::size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
        const double p = i < x.size() ? x[i] : 0, q = i < y.size() ? y[i] : 0;
        difference += std::abs(p - q);
        loudness += p;
    }
    return loudness > 0 ? difference / loudness : 1.0;
}

// The course: lesson 1 ";pes" (no English side), lesson 2 "dog;pes".
void SpeechButtonTest::MakeCourse()
{
    WriteFile(File("dir.txt"), "kurz\r\n");
    fs::create_directory(File("kurz"));
    WriteFile(File("kurz/1.slo"), ";pes\r\n");
    WriteFile(File("kurz/2.slo"), "dog;pes\r\n");
}

// An item without an English side, and an empty drill order: in either
// direction, answer hidden or shown, the speak button neither speaks nor
// says anything.
void SpeechButtonTest::PressWhereThereIsNothingToSay()
{
    struct Case {
        const char* name;
        QString course;
    };
    const Case cases[] = {
        {"empty English side", QStringLiteral("kurz")},
        {"empty drill order", QStringLiteral("prazdny")},
    };
    for (const Case& c : cases) {
        for (int direction : {0, 1}) {
            for (bool revealed : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.name << ", direction " << direction << ", revealed " << revealed);
                form->CB1->setEditText(c.course);
                form->ELe1->setText(QStringLiteral("1"));
                form->RG3->setItemIndex(direction);
                Test();
                ASSERT_TRUE(Form3->isVisible());
                if (revealed)
                    Reveal();
                Speak();
                EXPECT_TRUE(shown.empty());
                EXPECT_FALSE(Exists(capture)); // the sound device was not even opened
            }
        }
    }
}

TEST_F(SpeechButtonTest, SpeaksTheEnglishSideAndNothingWhenItIsEmpty)
{
    MakeCourse();
    Start();
    PressWhereThereIsNothingToSay();

    // Czech questions, answer hidden: the English answer is what is spoken.
    form->CB1->setEditText(QStringLiteral("kurz"));
    form->ELe1->setText(QStringLiteral("2"));
    form->RG3->setItemIndex(0);
    Test();
    ASSERT_EQ(Form3->ST1->text(), QStringLiteral("pes"));
    Speak();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(Form3->st2->text(), QString()); // nothing else changed
    form.reset();                             // the window's voice goes, so a buffer voice can start

    const std::vector<std::int16_t> dog = Synthesised("dog");
    const std::vector<std::int16_t> captured = Captured(dog.size() * 9 / 10);
    EXPECT_LT(Distance(captured, dog), 0.15)
        << captured.size() << " samples captured, " << dog.size() << " for \"dog\"";
    EXPECT_GT(Distance(captured, Synthesised("pes")), 0.3);
}

TEST_F(SpeechButtonTest, WithoutAVoiceAnEmptyTextStillSaysNothing)
{
    MakeCourse();
    {
        // The engine is taken: the drill window cannot make its voice.
        speech::EspeakVoice taken(speech::EspeakVoice::Output::Buffer);
        Start();
        // The voice is made on a worker once the event loop runs.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Messages(widgets::DialogKind::Error).size() == 1u; }));
    }
    ASSERT_EQ(Messages(widgets::DialogKind::Error).size(), 1u);
    shown.clear();
    PressWhereThereIsNothingToSay();
}

} // namespace
