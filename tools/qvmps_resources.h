#pragma once
// The program side that "qvmps run --res FILE" gives animations: resource
// container files whose "ASEQ", "WAVE" and "QVGB" resources the animation
// class's source, sound and palette hooks serve, the first file holding an
// id winning, and the tool's own container last for animations (the stage
// dialogs' cursor, ASEQ 1). With files, animations take their stored
// positions, as in the programs.
#include <string>
#include <vector>

// Loads the files and installs the hooks (the animation source hook even
// without files); false, with the file named on stderr, when one cannot be
// read or is not a resource container.
bool qvmpsServeResources(const std::vector<std::string>& files);
// Removes the hooks and forgets the files.
void qvmpsStopServingResources();
