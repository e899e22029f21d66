#pragma once
// The launcher's start-up check, its resource folder and the decision which
// program starts when a signed-in child leaves the launcher.
#include <cstdint>

// Dialogs of the launcher (QV.rsc).
enum : int16_t {
    kDlgPersonalize = 3001,
    kDlgWindowsVersion = 3015,
    kDlgDisplayMode = 3035,
    kDlgNoWaveDevice = 3040,
    kDlgOnlyWaveIn = 3041,
    kDlgOnlyWaveOut = 3042,
};

// The launcher's INI file beside it, and the maker's folder at the root of
// the Windows drive that holds another copy.
constexpr const char* kLauncherIni = "QVCreate.INI";
constexpr const char* kLauncherMakerFolder = "QMXWIN\\QV2000";
constexpr const char* kDescriptorFile = "ZNTDescriptor.txt";

// The folder of the launcher's resource files and descriptor (FullCDPath).
char* GetResourcePath();
// Registers the program to start when the launcher ends, and ends it: the
// pre-assessment for a new player who asks for it (dialog 3001), else the
// descriptor's "WinExeName" program ("Creative.exe" without one).
void launchAfterSignin(int16_t newPlayer);
