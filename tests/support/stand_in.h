#pragma once
// The stand-in for the suite's programs (tests/host/stand_in): copied into a
// program folder under the suite's names, and its report read back.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace testsupport {

// Copies the stand-in into folder (made when missing) under each name.
inline void placeStandIns(const std::string& folder, std::initializer_list<const char*> names)
{
    std::filesystem::create_directories(folder);
    for (const char* name : names) {
        const std::string target = folder + "/" + name;
        std::filesystem::copy_file(QV_STAND_IN, target, std::filesystem::copy_options::overwrite_existing);
        ::chmod(target.c_str(), 0755);
    }
}

// The lines of a report file that a program reported, without "NAME: ".
inline std::vector<std::string> reportOf(const std::string& reportFile, const std::string& program)
{
    std::vector<std::string> lines;
    std::ifstream in(reportFile);
    const std::string prefix = program + ": ";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line.substr(prefix.size()));
    }
    return lines;
}

// The lines of a report beginning with what, without it.
inline std::vector<std::string> linesAfter(const std::vector<std::string>& lines, const std::string& what)
{
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        if (line.rfind(what, 0) == 0)
            out.push_back(line.substr(what.size()));
    }
    return out;
}

} // namespace testsupport
