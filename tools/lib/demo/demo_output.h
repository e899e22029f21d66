#pragma once
// Where the demo install is written: its tree with the manifest goes into a
// new folder beside OUT, which then takes OUT's place. Only a folder that
// is empty or holds an earlier demo install (its manifest) is replaced.
#include "tools/lib/demo/demo_tree.h"

#include <string>

namespace demo {

inline constexpr const char* kManifestFile = "manifest.tsv";

// demo.env: bash lines exporting the host settings of the demo, its folders
// found from the file's own place when it is sourced (so that two outputs
// are the same bytes), the programs' folder as given.
std::string demoEnvText(const std::string& programs);

// OUT as an absolute path without "." and ".." parts and without a
// trailing slash: the folder itself, whichever way it was written.
std::string outputFolder(const std::string& out);

// Whether OUT may take the demo install: missing, an empty folder or an
// earlier demo install, that this user can make or write; else false with
// the reason, naming OUT.
bool outputReplaceable(const std::string& out, std::string& error);

// Writes the tree and the manifest and puts them in OUT's place.
bool writeOutput(const Tree& tree, const std::string& manifestText, const std::string& out, std::string& error);

} // namespace demo
