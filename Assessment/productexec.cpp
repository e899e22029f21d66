/*
 * Finds the command line of the product program and starts it as the last step of the run. The
 * lookup asks the descriptor first: a registered path wins over the descriptor's own program name,
 * and an empty result means neither gave one. The start silences the sounds, closes the wave
 * device and stops the script thread before it launches anything. It takes kept results back when
 * nothing was launched, and then asks the application to quit.
 */
#include "Assessment/productexec.h"

#include <cstring>

#include "Assessment/descriptorfile.h"
#include "Assessment/playerfiles.h"
#include "Assessment/startup.h"
#include "host/system/program_start.h"
#include "host/system/registry.h"
#include "omalert.h"
#include "omapp.h"
#include "omsound.h"
#include "rthread.h"

namespace {

constexpr uint32_t kAlertFlags = 0x3000;
constexpr uint32_t kMainExeSize = 256;
constexpr int kShowWindow = 5;  // SW_SHOW

// The registry's MainExe of the product; empty when the key does not open
// or its value does not read whole.
std::string registeredProgram(const std::string& product)
{
    const std::string keyName = "SOFTWARE\\Quillmoor\\" + product + "\\MainExe";
    host::HKEY key = nullptr;
    if (host::regOpenKeyEx(host::HKEY_LOCAL_MACHINE, keyName.c_str(), 0, host::KEY_ALL_ACCESS, &key) !=
        host::ERROR_SUCCESS)
        return {};
    char value[kMainExeSize] = {};
    uint32_t size = sizeof value;
    uint32_t type = 0;
    const long result =
        host::regQueryValueEx(key, nullptr, nullptr, &type, reinterpret_cast<uint8_t*>(value), &size);
    host::regCloseKey(key);
    if (result != host::ERROR_SUCCESS || type != host::REG_SZ)
        return {};
    // A value that fills all 256 bytes without a closing zero loses its last character here, so
    // that the copy into the string stops inside the buffer.
    value[kMainExeSize - 1] = '\0';
    return value;
}

} // namespace

std::string productProgram()
{
    const formats::Descriptor* d = currentDescriptor();
    if (!d)
        return {};
    std::string program;
    if (d->hasKey("WinExeNamePath")) {
        const std::string* product = d->value("WinExeNamePath", 1);
        program = registeredProgram(product ? *product : std::string());
    }
    if (program.empty()) {
        if (const std::string* name = d->value("WinExeName", 1))
            program = *name;
    }
    return program;
}

void execProduct(const char* argument)
{
    // The comparison is exact, so "False" or an empty text still starts the product.
    const bool start = !argument || std::strcmp(argument, "false") != 0;
    OMSound::stopAll();
    OMSound::closeDevice();
    if (RThread* thread = scriptThread())
        thread->stop();
    if (start) {
        const std::string program = productProgram();
        if (program.empty()) {
            // With no program known there is nothing to name in an alert, so the results are taken
            // back silently.
            withdrawKeptResults();
        } else if (host::winExec(program, kShowWindow) < host::kWinExecStarted) {
            // Results kept for it must not wait for whichever child starts
            // the product next: emptied before the alert, which says so.
            std::string text = "Unable to launch " + program + ".";
            if (withdrawKeptResults())
                text += std::string(" ") + kNotKeptText;
            alertBox(text.c_str(), kAlertFlags, nullptr);
        }
    }
    if (OMApp* app = OMApp::getApp())
        app->quit();
}
