#pragma once
// The running program as the system knows it: its file and its version
// information (the product name and version that make the frame window's
// class name). An Instance stands for the Windows instance handle.
#include <map>
#include <string>

namespace host {

struct Instance {
    // Host path of the program file.
    std::string programFile;
    // Version information strings by name ("ProductName", "ProductVersion");
    // empty when the program has none.
    std::map<std::string, std::string> versionStrings;
};

// Looks up "\StringFileInfo\040904E4\<name>"-style queries: the name after
// the last backslash in the instance's strings. False when missing.
bool queryVersionString(const Instance* instance, const std::string& query, std::string& value);

// The running process's number (tools make product names of their own with it,
// so that runs side by side each start).
unsigned long currentProcessId();

} // namespace host
