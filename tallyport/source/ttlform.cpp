// The report form: the page written line by line from the plug-in's
// answers, and the private file that holds it.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/system/child_process.h"
#include "host/system/safe_save.h"
#include "ttlform.h"

namespace {

// The plug-in's query codes the form asks.
enum Query : int32_t {
    kProductName = 1,
    kUserName = 3,
    kSelectUser = 4,
    kSkillCount = 5,
    kSkillName = 6,
    kSelectSkill = 7,
    kLevelCount = 13,
    kCurrentLevel = 14,
    kSelectLevel = 15,
    kSuccess = 17,
    kCompleted = 18,
    kSkillAttempts = 20,
};

constexpr int32_t kAnswerLength = 256;

// One answer: the buffer starts empty and always ends in a NUL, whatever
// the plug-in wrote.
struct Answer {
    char text[kAnswerLength + 1];
    int32_t result;

    Answer(const ReportQuery& query, int32_t code, int32_t index)
    {
        std::memset(text, 0, sizeof text);
        result = query(code, index, text, kAnswerLength);
        text[kAnswerLength] = '\0';
    }
    std::string escaped() const { return escapeHtml(text); }
    int32_t count() const { return std::clamp(std::atoi(text), 0, kMostReportCount); }
};

// One hidden field of the skill and level lines: its name unquoted or
// quoted as the page has always had it, its value quoted.
std::string field(const std::string& name, bool quoteName, const std::string& value)
{
    const std::string shownName = quoteName ? "\"" + name + "\"" : name;
    return "<input type=hidden name=" + shownName + " value=\"" + value + "\" size=40><br>\n";
}

} // namespace

std::string escapeHtml(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::optional<std::string> reportFormText(const std::string& url, int32_t player, const ReportQuery& query)
{
    std::string page = "<html><head><script language=JavaScript >\tfunction sendForm()\t{\t\t"
                       "document.forms[0].submit();\t}\t</script></head><body onload=sendForm() ><br>\n";
    page += "<form name='theForm' method=POST action=\"" + escapeHtml(url) + "\">\n";
    page += "<br><input type=hidden name=product value=\"" + Answer(query, kProductName, 0).escaped() +
            "\" size=100><br>\n";
    page += "<br><input type=hidden name=user value=\"" + Answer(query, kUserName, player).escaped() +
            "\" size=100><br>\n";

    const Answer skills(query, kSkillCount, 0);
    if (skills.result != 0)
        return std::nullopt;
    query(kSelectUser, player, nullptr, kAnswerLength);
    for (int32_t s = 0; s < skills.count(); ++s) {
        query(kSelectSkill, s, nullptr, kAnswerLength);
        if (Answer(query, kSkillAttempts, 0).result != 0)
            continue;
        const std::string skill = std::to_string(s);
        page += field(skill + "a", true, Answer(query, kSkillName, s).escaped());
        page += field(skill + "d", false, Answer(query, kCurrentLevel, 0).escaped());
        const int32_t levels = Answer(query, kLevelCount, 0).count();
        for (int32_t l = 0; l < levels; ++l) {
            query(kSelectLevel, l, nullptr, 0);
            const Answer completed(query, kCompleted, 0);
            if (completed.result != 0)
                continue;
            const std::string level = skill + std::to_string(l);
            page += field(level + "e", true, std::to_string(l));
            page += field(level + "b", true, completed.escaped());
            page += field(level + "c", true, Answer(query, kSuccess, 0).escaped());
        }
    }
    page += "</form></body></html>";
    return page;
}

std::optional<std::string> makeReportFile()
{
    return host::makePrivateFile("", ".htm", "zkw");
}

bool writeReportFile(const std::string& hostPath, const std::string& text)
{
    // The safe save keeps the private file's mode.
    return host::safeSaveHost(hostPath, text.data(), text.size());
}
