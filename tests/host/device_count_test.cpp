// How many wave devices the programs are told: the wave-devices setting,
// else what the chosen devices report.
#include "host/audio/device_count.h"
#include "host/audio/test/testwavedevice.h"
#include "host/audio/test/testwaveindevice.h"
#include "host/audio/wavein.h"
#include "host/system/settings.h"

#include "sound_settings_scope.h"

#include <gtest/gtest.h>

namespace {

// A known setting wins over the devices: "OUT+IN" gives 1 and 1 although both report 0, and its
// case does not matter. With no setting, or an unknown one such as "both", the reported counts
// pass through.
TEST(DeviceCountTest, TheSettingOrTheDevicesAnswer)
{
    struct Row {
        const char* setting;   // null: none
        int outDevices;        // what the devices report
        int inDevices;
        uint32_t out;
        uint32_t in;
    };
    const Row rows[] = {
        {"none", 1, 1, 0, 0},     {"out", 1, 1, 1, 0},      {"in", 1, 1, 0, 1},
        {"OUT+IN", 0, 0, 1, 1},   {nullptr, 1, 1, 1, 1},    {nullptr, 0, 1, 0, 1},
        {nullptr, 1, 0, 1, 0},    {"both", 0, 1, 0, 1},
    };
    for (const Row& row : rows) {
        // Names the row in a failure, for example "(none) 01" for no setting, no output device and
        // one input device.
        SCOPED_TRACE(std::string(row.setting ? row.setting : "(none)") + " " + std::to_string(row.outDevices) +
                     std::to_string(row.inDevices));
        std::map<std::string, std::string> pairs;
        if (row.setting)
            pairs["wave-devices"] = row.setting;
        hosttest::SettingsScope scope(pairs, nullptr);
        auto out = std::make_unique<host::TestWaveOutDevice>();
        // The counts are set before the devices are handed over, because the moves below leave
        // these pointers empty.
        out->setDeviceCount(row.outDevices);
        auto in = std::make_unique<host::TestWaveInDevice>();
        in->setDeviceCount(row.inDevices);
        host::useWaveOutDevice(std::move(out));
        host::useWaveInDevice(std::move(in));
        EXPECT_EQ(host::waveOutGetNumDevs(), row.out);
        EXPECT_EQ(host::waveInGetNumDevs(), row.in);
        // The test devices are withdrawn after each row, so none stays in use for the next test.
        host::useWaveOutDevice(nullptr);
        host::useWaveInDevice(nullptr);
    }
}

} // namespace
