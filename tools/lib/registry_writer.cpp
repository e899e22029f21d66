/*
 * Turns a flat list of registry values into the text of a registry file. One pass gathers the
 * distinct keys, then the whole list is walked again for each key, so values of one key that lie
 * apart still share a section, in list order.
 */
#include "tools/lib/registry_writer.h"

#include <string_view>

namespace tools {

namespace {

std::string quoted(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace

std::string registryText(const std::vector<RegistryEntry>& entries)
{
    std::vector<std::string> keys;
    for (const RegistryEntry& entry : entries) {
        bool known = false;
        for (const std::string& key : keys)
            known = known || key == entry.key;
        if (!known)
            keys.push_back(entry.key);
    }
    std::string text = "REGEDIT4\r\n";
    for (const std::string& key : keys) {
        text += "\r\n[" + key + "]\r\n";
        for (const RegistryEntry& entry : entries) {
            if (entry.key != key)
                continue;
            // The @ of a default value must stay unquoted, since "@" in quotes would be a value
            // named @.
            text += entry.name.empty() ? std::string("@") : quoted(entry.name);
            text += "=" + quoted(entry.value) + "\r\n";
        }
    }
    return text;
}

} // namespace tools
