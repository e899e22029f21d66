#pragma once
// Shared ground of the older library's tests: containers built with the
// writer at test time, a fresh folder per test, and the library's globals
// (open files, data files, cache, the call record) put back between tests.
#include "resutil.h"
#include "wapplic.h"
#include "qmxhooks.h"
#include "qmxtrace.h"
#include "windlog.h"
#include "wqmxres.h"
#include "wresfile.h"

#include "host/system/paths.h"
#include "tests/host/le_bytes.h"
#include "tests/host/temp_folder.h"
#include "tools/lib/container_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qmxtest {

inline std::vector<uint8_t> bytesOf(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

inline std::vector<uint8_t> buildContainer(const std::vector<tools::ContainerResource>& resources,
                                           const tools::ContainerOptions& options = {})
{
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(tools::writeContainer(resources, options, out, error)) << error;
    return out;
}

using lebytes::get16;
using lebytes::put16;

// A fresh folder; files go in by relative host path and come back as
// Windows paths.
class Folder {
public:
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        std::filesystem::create_directories((path() / name).parent_path());
        std::ofstream out(path() / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return winPath(name);
    }
    void remove(const std::string& name) const { std::filesystem::remove(path() / name); }
    std::filesystem::path path() const { return temp_.path(); }
    std::string winPath(const std::string& name) const
    {
        return host::paths().toWindows((path() / name).string()).value();
    }

private:
    hosttest::TempFolder temp_;
};

// The data of a resource as the library holds it: the resource's bytes and
// the zero padding up to a whole alignment unit.
inline std::vector<uint8_t> padded(const std::vector<uint8_t>& data, size_t unit)
{
    std::vector<uint8_t> out = data;
    out.resize((data.size() + unit - 1) / unit * unit);
    return out;
}

inline std::vector<uint8_t> blockBytes(HGLOBAL mem)
{
    const auto* p = static_cast<const uint8_t*>(xLockResource(mem));
    return p ? std::vector<uint8_t>(p, p + xSizeResource(mem)) : std::vector<uint8_t>{};
}

// The library's state as a fresh program has it, before and after each test.
class QmxTest : public testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    static void reset()
    {
        static bool (*const defaultProbe)(uint32_t) = gMemoryProbe;
        QMXCloseResource();
        CloseDLLs();
        for (int slot = 0; slot < kResFileSlots; ++slot)
            xFreeLibrary(int16_t(slot + kResHandleBase));
        QMXTraceOn(true);
        QMXTraceCalls().clear();
        FullCDPath[0] = 0;
        gQuitFlag = 0;
        CheckBox = nullptr;
        DuplicateResource = 0;
        gMemoryProbe = defaultProbe;
    }

    // The calls recorded so far, without the sound pump's.
    static std::vector<std::string> callsWithoutPump()
    {
        std::vector<std::string> calls = QMXTraceCalls();
        calls.erase(std::remove(calls.begin(), calls.end(), "sndDoTimeSlice"), calls.end());
        return calls;
    }

    static int countCalls(const std::string& name)
    {
        return int(std::count(QMXTraceCalls().begin(), QMXTraceCalls().end(), name));
    }
};

} // namespace qmxtest
