#pragma once
// Texts as the Windows programs read them: TEXT resources, text files with
// CR LF line ends (the descriptor file) and private INI files.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tools {

// A TEXT resource from a text with LF line ends: each LF becomes a CR, and
// no terminating zero is stored.
std::string textResource(std::string_view text);

// A text file with CR LF line ends from a text with LF line ends (a CR LF
// already there stays one).
std::string crlfText(std::string_view text);

// A private INI file: sections in the order they are first given, each
// key in the order given (a key given again keeps its place and takes the
// new value), "[SECTION]" and "KEY=VALUE" lines ended by CR LF.
class IniText {
public:
    void set(std::string_view section, std::string_view key, std::string_view value);
    std::string text() const;

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> keys;
    };
    std::vector<Section> sections_;
};

} // namespace tools
