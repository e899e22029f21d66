#pragma once
// The pre-assessment's sounds in the test program: the sound tests' device,
// virtual clock and application object, and the animation class's sound
// loader (which the program's music and effects ask) over WAVE data held
// here. Each stream it makes logs its number when it is freed.
#include "host/audio/null/nullwavedevice.h"
#include "omanimation.h"
#include "omistreammem.h"
#include "omutil.h"
#include "tests/host/temp_folder.h"
#include "tests/ompp/omsoundtest.h"
#include "tools/lib/sound_writer.h"

#include <map>
#include <string>
#include <vector>

namespace assessmenttest {

// The numbers of the event log's "sound" lines, in order.
inline std::vector<std::string> soundLines(const std::string& path)
{
    std::vector<std::string> numbers;
    for (const std::string& line : hosttest::splitLines(hosttest::readText(path))) {
        const size_t kind = line.find(" sound ");
        if (kind != std::string::npos)
            numbers.push_back(line.substr(kind + 7));
    }
    return numbers;
}

class SoundFixture : public soundtest::SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        waves().clear();
        freed().clear();
        OMAnimation::setSoundHook(&loadWave);
    }
    void TearDown() override
    {
        OMAnimation::setSoundHook(nullptr);
        SoundTest::TearDown();
    }

    // WAVE resource id: `blocks` blocks of 1024 samples at 11025 Hz.
    static void wave(int16_t id, int blocks)
    {
        waves()[id] = tools::writeWave(std::vector<uint8_t>(size_t(blocks) * 1024, uint8_t(100 + id)), 11025);
    }
    static std::vector<int>& freed()
    {
        static std::vector<int> list;
        return list;
    }

    // The clock moved on to `ticks` sixtieths of a second after `start`,
    // then one pass of the idle tasks.
    void passAt(uint32_t start, uint32_t ticks)
    {
        while (getTicks() - start < ticks)
            clock_->advance(1);
        pump();
    }
    // The null device in place of the test device: buffers play at their
    // rate on the virtual clock.
    void playOnTheClock() { testDevice_ = host::useWaveOutDevice(std::make_unique<host::NullWaveOutDevice>()); }

private:
    std::unique_ptr<host::WaveOutDevice> testDevice_;

    class FreedStream : public OMIStreamMem {
    public:
        FreedStream(int id, const std::vector<uint8_t>& data)
            : OMIStreamMem(int32_t(data.size()), data.data()), id_(id)
        {
        }
        ~FreedStream() override { freed().push_back(id_); }

    private:
        int id_;
    };
    static std::map<int16_t, std::vector<uint8_t>>& waves()
    {
        static std::map<int16_t, std::vector<uint8_t>> map;
        return map;
    }
    static OMIStream* loadWave(int16_t id)
    {
        auto it = waves().find(id);
        return it == waves().end() ? nullptr : new FreedStream(id, it->second);
    }
};

} // namespace assessmenttest
