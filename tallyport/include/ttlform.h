#pragma once
// The report: the url files that name where reports go, and the HTML page
// whose form carries a child's progress there, submitting itself when the
// browser loads it. Every value in the page is escaped and quoted, so that
// no answer of a plug-in or address of a url file can add markup.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "omlink.h"

// The most bytes of a url file that count; the buffer holds one more.
inline constexpr size_t kUrlFileBytes = 256;

// The address of the url file's first 256 bytes: its trailing line ends
// and blanks taken off, and only when it is "http://" or "https://" (any
// case) with something after it and no blank or control character.
// Nothing when the file cannot be opened or holds no such address.
std::optional<std::string> readUrlAddress(const char* fileName);
// The text itself, as readUrlAddress judges it.
std::optional<std::string> reportAddress(std::string_view text);

// Fills buf (kUrlFileBytes + 1 bytes) with the url file's address. A file
// that cannot be read or holds no web address shows "Unable to read the url
// file. Ok to exit." and ends the program with exit code 1.
void readUrlFile(char* buf, const char* fileName);

// &, <, >, " and ' as character references.
std::string escapeHtml(std::string_view text);

// A query of the current product's plug-in: code, index, answer buffer (or
// null) and its length in; 0 for success.
using ReportQuery = std::function<int32_t(int32_t code, int32_t index, char* buf, int32_t len)>;

// Skill and level counts read from answers are held within this range, so
// that the field names keep three digits for each.
inline constexpr int32_t kMostReportCount = 999;

// The page of the report of a player to the address: the product's and the
// player's names, then for each skill with attempts its name and level and
// for each level with completions its number, completions and success.
// Nothing when the number of skills cannot be had.
std::optional<std::string> reportFormText(const std::string& url, int32_t player, const ReportQuery& query);

// A new private file in the temporary folder (TMPDIR, else /tmp), named
// "zkw", six random characters and ".htm", mode 0600. Its host path;
// nothing when it cannot be made.
std::optional<std::string> makeReportFile();
// Writes the text as the whole file; false when it is not all written.
bool writeReportFile(const std::string& hostPath, const std::string& text);

// The queries of the current product's plug-in (with none chosen and one
// product installed, that product's).
ReportQuery currentPluginQuery();

// The command buttons' actions on the reporter's screen.
//
// The gate of the two form buttons: with a product and no player, or with
// neither, a dialog that only closes; else dialog 12040, whose OK runs the
// action.
void confirmReport(const OMLink* action);
// Closes the dialog, writes the report of the chosen player to the address
// in a new form file and opens it in the browser. A file that cannot be
// written shows "Unable to write the report." and opens nothing; no
// browser shows the message of openBrowserAt, at once or when the browser
// command fails after the start.
void writeReportForm(const char* url);
// Button 10800: with no product chosen the web service opens at once; with
// one, dialog 12050 (a player chosen) or 12020 (none) asks first.
void openLanternNook();
// Closes the dialog and opens the address of "lanternNook.txt"; without a
// browser "You must have a browser installed before you can use this
// feature." instead.
void openBrowserAt();

// The click of the command buttons: WAVE 10001 of the resource files, when
// one holds it (else the buttons stay silent, without a message).
inline constexpr int16_t kCommandClickSound = 10001;
void giveCommandButtonsClicks();

// Hit links of buttons 10600 (personalisation form), 10700 (rewards form)
// and 10800 (web service).
void personalisationButtonHit(OMLinkArgument);
void rewardsButtonHit(OMLinkArgument);
void lanternNookButtonHit(OMLinkArgument);
