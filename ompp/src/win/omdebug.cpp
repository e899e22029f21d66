// Reports of programming errors: on stderr, and the reporter's message boxes.
#include "omdebug.h"

#include <cstdio>
#include <cstdlib>

#include "host/ui/dialog_message_box.h"
#include "omdialog.h"

// Reports programming errors on stderr or in a message box. OMDebugError and warning return to the
// caller, while OMDebugFatal aborts and fatal exits with -1 once its box is closed. Box texts are
// put together by reportText, within a fixed limit.
void OMDebugError(const char* text)
{
    std::fprintf(stderr, "OMDebug Error: %s\n", text ? text : "");
    std::fflush(stderr);
}

void OMDebugFatal(const char* text)
{
    std::fprintf(stderr, "OMDebug Fatal Error! %s\n", text ? text : "");
    std::fflush(stderr);
    std::abort();
}

std::string OMDebug::reportText(const char* caption, const char* expression, const char* message,
                                const char* file, int32_t line)
{
    const size_t limit = size_t(kReportLimit);
    std::string text = std::string(caption ? caption : "") + "\n";
    // Leaves room for a terminator: the text stays at most limit - 1 characters long.
    if (text.size() >= limit)
        text.resize(limit - 1);
    std::string pieces[4];
    int count = 0;
    if (expression)
        pieces[count++] = std::string(expression) + "\n";
    pieces[count++] = std::string(file ? file : "") + "\n";
    pieces[count++] = "Line # " + std::to_string(line) + "\n";
    if (message && *message)
        pieces[count++] = message;
    for (int i = 0; i < count; ++i) {
        // Pieces go in whole or not at all, and the first that does not fit ends the report, even
        // if a later one is shorter. With a limit of 100, 60 characters plus a piece of 40 is
        // already too long.
        if (text.size() + pieces[i].size() >= limit)
            break;
        text += pieces[i];
    }
    return text;
}

void OMDebug::report(const char* caption, const char* expression, const char* message, const char* file,
                     int32_t line)
{
    const std::string text = reportText(caption, expression, message, file, line);
    leaveExclusiveMode();
    host::messageBox(nullptr, text.c_str(), caption, host::MB_OK);
    restoreExclusiveMode();
}

void OMDebug::fatal(const char* expression, const char* message, const char* file, int32_t line)
{
    report(kFatalCaption, expression, message, file, line);
    std::exit(-1);
}

void OMDebug::warning(const char* expression, const char* message, const char* file, int32_t line)
{
    report(kWarningCaption, expression, message, file, line);
}
