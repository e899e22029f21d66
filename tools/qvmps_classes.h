#pragma once
// "qvmps classes [--profile creative|assessment|reporter] [--use NAME]...":
// the class names the component registry finds in a program profile, one per
// line, after loading each named component library as the reporter's "Use"
// does.
#include <ostream>
#include <string>
#include <vector>

// The arguments after "classes". Returns the exit code: 0, or 2 after a
// usage error (written to err).
int qvmpsClasses(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
