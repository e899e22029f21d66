// libFuzzer target: descriptor texts of any bytes. Tokens keep their bound,
// values are never empty, no key starts the end marker, and every record
// sits in the activity and skill of its own numbers, each number once.
#include "formats/descriptor.h"

#include <cstdint>
#include <cstdlib>
#include <set>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    formats::Descriptor d = formats::Descriptor::parse({data, size});
    for (const formats::DescriptorEntry& e : d.entries()) {
        if (e.key.size() > formats::kDescriptorTokenMax || (!e.key.empty() && e.key[0] == '.') || e.key == "DS")
            std::abort();
        for (const std::string& v : e.values) {
            if (v.empty() || v.size() > formats::kDescriptorTokenMax)
                std::abort();
        }
        if (!d.hasKey(e.key) || (d.value(e.key, 1) == nullptr && d.number(e.key, 1) != -1))
            std::abort();
    }
    std::set<int32_t> activities;
    for (const formats::DescriptorActivity& a : d.activities()) {
        if (!activities.insert(a.activity).second || a.skills.empty())
            std::abort();
        std::set<int32_t> skills;
        for (const formats::DescriptorSkill& s : a.skills) {
            if (!skills.insert(s.skill).second || s.records.empty())
                std::abort();
            for (const formats::ProblemRecord& r : s.records) {
                if (r.activity != a.activity || r.skill != s.skill)
                    std::abort();
            }
        }
        if (d.activity(a.activity) != &a)
            std::abort();
    }
    return 0;
}
