#pragma once
// qmxtool: a program of the older library that shows data makers how the
// library plays their data, headless. Each command runs as the program's
// first screen once the library has opened the data and the screen buffer.
#include <string>
#include <vector>

namespace qmxtool {

// Exit code of a bad command line, scene or missing data.
constexpr int kUsageError = 2;

// What the program's first screen runs; its result is the exit code.
using Screen = int (*)(const std::vector<std::string>& args);

// Runs the library with DATA (a folder holding DATAPW, or one container
// standing for each of the seven data files) and then the screen. Reports
// data that cannot be opened and returns 2.
int runWithData(const std::string& data, Screen screen, const std::vector<std::string>& args);

// Runs the library without data files, its players' folder (what
// GetDataPath answers) being FOLDER, and then the screen.
int runOnPlayersFolder(const std::string& folder, Screen screen, const std::vector<std::string>& args);
// Texts the library shows with ErrorMsg go to standard output as
// "error TEXT".
void printErrorsAsOutput();

// The screen's step in each pass of the frame loop, once it returns 0; the
// program ends when a step sets gQuitFlag to -1.
void runEachFrame(void (*step)());

// Places a scene's objects (the SCENE of qmxtool anim); 0, or 2 once it
// has reported what is wrong.
int loadScene(const std::string& path);

// qmxtool anim DATA SCENE [FRAMES]
int animScreen(const std::vector<std::string>& args);
// qmxtool print DATA SCENE MODE
int printScreen(const std::vector<std::string>& args);
// qmxtool text DATA FONT TEXT
int textScreen(const std::vector<std::string>& args);

// qmxtool sound DATA [--music NUMBER] [--effect NUMBER] [--out FILE]
int soundScreen(const std::vector<std::string>& args);

// qmxtool record FOLDER BOOK PAGE
int recordScreen(const std::vector<std::string>& args);
// qmxtool playback FOLDER BOOK PAGE
int playbackScreen(const std::vector<std::string>& args);

} // namespace qmxtool
