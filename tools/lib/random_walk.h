#pragma once
// Random walks: a headless timeline for one program made from a number, the
// same text for the same number, program and demo walks. It starts with the
// first steps of one of the program's walks (to reach the screens a walk
// reaches, on the players seed, date and registry that walk declares), then
// plays at random: clicks near the walks' click points and anywhere, double
// clicks, drags, keys and typed letters, bursts of input while a screen
// changes, dialogs answered and clicked again, the close box's panel
// answered and input after the answer, the window sent to the background
// and back, quiet stretches; it ends with two closes.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// A walk of the demo: its name and its timeline text.
struct DemoWalk {
    std::string name;
    std::string text;
};

// What a random walk of a program is made from.
struct RandomWalkSources {
    std::string program;
    std::vector<DemoWalk> walks;       // the program's walks
    std::vector<std::string> players;  // the players seeds to choose from
};

// What a random walk holds, as its comment says.
struct RandomWalk {
    std::string players;         // the players seed its install gets
    std::string registry;        // the install's registry file
    std::string date;            // the host date, or empty
    std::string prefixWalk;      // the walk whose first steps it takes, or empty
    int prefixSteps = 0;
    int randomSteps = 0;         // the actions after the prefix
    int nearClicks = 0;          // clicks near a walk's click point
    int otherClicks = 0;         // clicks anywhere (double clicks too)
    int drags = 0;
    int keys = 0;                // key presses and typed texts
    int bursts = 0;              // quick runs of keys and clicks
    int dialogs = 0;             // a click, an answer, a click again
    int quitPanels = 0;          // a close answered, then more input
    int closes = 0;              // every close step, the two last included
    int deactivations = 0;
    uint64_t lastDue = 0;        // clock ms at which its last step is due
    std::string text;            // the timeline
};

// Reads a program's walks (DEMO/timelines/PROGRAM/*.txt) and the players
// seeds (DEMO/players/*.txt), each in name order. A program without walks
// has none; false, with the reason, when the seeds cannot be listed or a
// walk cannot be read.
bool readRandomWalkSources(const std::string& demoFolder, const std::string& program,
                           RandomWalkSources& sources, std::string& error);

// The random walk numbered `number` of the sources' program.
RandomWalk makeRandomWalk(const RandomWalkSources& sources, uint64_t number);

} // namespace tools
