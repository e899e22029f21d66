/*
 * Turns a manifest into sorted tab-separated text and reads such text back, a line at a time. The
 * writer sorts its own copy, so equal trees give equal text whatever order they were collected in.
 * The reader goes by the first field and the field count of each line, keeps the lines' order and
 * stops at the first line it rejects.
 */
#include "tools/lib/manifest.h"

#include "tools/lib/source_lines.h"
#include "tools/lib/text_numbers.h"

#include <algorithm>
#include <tuple>

namespace tools {

namespace {

// Yields at least one field, so the parser may read f[0] even on an empty line. Two tabs in a row
// give an empty field between them, and a tab at the end gives an empty last one.
std::vector<std::string> splitTabs(std::string_view line)
{
    std::vector<std::string> fields;
    size_t at = 0;
    while (true) {
        const size_t tab = line.find('\t', at);
        fields.emplace_back(line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
        if (tab == std::string_view::npos)
            return fields;
        at = tab + 1;
    }
}

bool isDigest(const std::string& s)
{
    // Upper-case hex digits are refused, so digests can be compared as plain text.
    return s.size() == 64 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

} // namespace

std::string manifestText(Manifest m)
{
    std::sort(m.folders.begin(), m.folders.end());
    std::sort(m.files.begin(), m.files.end(),
              [](const ManifestFile& a, const ManifestFile& b) { return a.path < b.path; });
    std::sort(m.resources.begin(), m.resources.end(), [](const ManifestResource& a, const ManifestResource& b) {
        // The id compares as a number: 9 comes before 10 within one container and type.
        return std::tie(a.container, a.type, a.id) < std::tie(b.container, b.type, b.id);
    });
    std::string out(kManifestMark);
    // Options are the one group left unsorted; they keep the order they were given in.
    for (const auto& [name, value] : m.options)
        out += "\t" + name + "=" + value;
    out += "\n";
    for (const std::string& folder : m.folders)
        out += "folder\t" + folder + "\n";
    for (const ManifestFile& f : m.files)
        out += "file\t" + f.path + "\t" + std::to_string(f.size) + "\t" + f.sha256 + "\n";
    for (const ManifestResource& r : m.resources)
        out += "resource\t" + r.container + "\t" + r.type + "\t" + std::to_string(r.id) + "\t" + r.role + "\t" +
               std::to_string(r.size) + "\t" + r.sha256 + "\n";
    return out;
}

bool parseManifest(std::string_view text, Manifest& m, int& errorLine, std::string& error)
{
    m = Manifest();
    int number = 0;
    for (std::string_view line : textLines(text)) {
        const std::vector<std::string> f = splitTabs(line);
        errorLine = ++number;
        if (number == 1) {
            if (f[0] != kManifestMark) {
                error = "the first line is not '#mkdemo'";
                return false;
            }
            for (size_t i = 1; i < f.size(); ++i) {
                const size_t eq = f[i].find('=');
                // Only the first '=' splits: "a=b=c" gives the name "a" and the value "b=c".
                // Without one, the whole field is the name and the value is empty.
                m.options.emplace_back(f[i].substr(0, eq), eq == std::string::npos ? "" : f[i].substr(eq + 1));
            }
            continue;
        }
        // Stays false for an unknown first field or a wrong number of fields, so both end in the
        // error below.
        bool ok = false;
        if (f[0] == "folder" && f.size() == 2) {
            m.folders.push_back(f[1]);
            ok = !f[1].empty();
        } else if (f[0] == "file" && f.size() == 4) {
            ManifestFile file{f[1], 0, f[3]};
            ok = !file.path.empty() && parseDecimal(f[2], file.size) && isDigest(file.sha256);
            m.files.push_back(std::move(file));
        } else if (f[0] == "resource" && f.size() == 7) {
            ManifestResource r{f[1], f[2], 0, f[4], 0, f[6]};
            ok = !r.container.empty() && !r.type.empty() && parseDecimal(f[3], r.id) && parseDecimal(f[5], r.size) &&
                 isDigest(r.sha256);
            m.resources.push_back(std::move(r));
        }
        // The entry was appended before this test, so after a failure m still holds the rejected
        // entry and those before it.
        if (!ok) {
            error = "not a manifest line";
            return false;
        }
    }
    if (number == 0) {
        errorLine = 0;
        error = "empty manifest";
        return false;
    }
    return true;
}

} // namespace tools
