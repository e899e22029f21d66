/*
 * Reads all the options before acting on any, so a usage error leaves the program profile
 * unchanged and loads no library. After that the profile is set first, the named libraries are
 * loaded in command-line order, and the registry's class names are listed last.
 */
#include "qvmps_classes.h"

#include "omcomponent.h"
#include "omprofile.h"

int qvmpsClasses(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    OMProgramProfile profile = OMGetProgramProfile();
    std::vector<std::string> libraries;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        // A name the lookup rejects, or a missing value, falls through to the usage error.
        if (option == "--profile" && hasValue && OMProgramProfileFromName(arguments[i + 1].c_str(), profile)) {
            ++i;
        } else if (option == "--use" && hasValue) {
            libraries.push_back(arguments[++i]);
        } else {
            err << "usage: qvmps classes [--profile creative|assessment|reporter] [--use NAME]...\n";
            return 2;
        }
    }
    OMSetProgramProfile(profile);
    for (const std::string& name : libraries)
        OMComponentRegistration::loadModule(name.c_str());
    for (const std::string& name : OMComponentRegistration::classNames())
        out << name << '\n';
    return 0;
}
