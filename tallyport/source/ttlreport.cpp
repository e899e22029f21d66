// The command buttons' actions: the gates, the form and the browser.
#include <cstdio>
#include <string>

#include "host/system/browser.h"
#include "host/system/eventlog.h"
#include "host/system/registry.h"
#include "omapp.h"
#include "omlink.h"
#include "ttlform.h"
#include "omdll16.h"
#include "ttlplugin.h"
#include "ttlres.h"
#include "ttlscreen.h"

namespace {

constexpr int16_t kChoosePlayerDialog = 12010;
constexpr int16_t kLanternNoPlayerDialog = 12020;
constexpr int16_t kChooseBothDialog = 12030;
constexpr int16_t kSendReportDialog = 12040;
constexpr int16_t kLanternDialog = 12050;

constexpr const char* kPersonalizationFile = "personalization.txt";
constexpr const char* kRewardsFile = "rewards.txt";
constexpr const char* kLanternNookFile = "lanternNook.txt";
constexpr const char* kBrowserKey = "SOFTWARE\\Classes\\http\\shell\\open\\command";
constexpr const char* kNoBrowser = "You must have a browser installed before you can use this feature.";
constexpr const char* kUnwritable = "Unable to write the report.";

void showMessage(const char* text)
{
    const OMFunctionLink close = closeDialogLink();
    showMessageBox(text, &close);
}

// Whether the registry has the key of the browser command.
bool browserKeyOpens()
{
    host::HKEY key = nullptr;
    if (host::regOpenKeyEx(host::HKEY_LOCAL_MACHINE, kBrowserKey, 0, host::KEY_QUERY_VALUE, &key) !=
        host::ERROR_SUCCESS)
        return false;
    host::regCloseKey(key);
    return true;
}

// A report the browser did not get stays in its file: the parent is told
// where, on the terminal.
void reportKept(const std::string& path)
{
    std::fprintf(stderr, "tallyport: the report is in %s\n", path.c_str());
}

// Looks, once a pass of the loop, for a browser command that failed after
// the start's wait, while one is watched: told as no browser then, with
// the report's file.
OMIdleHook* lateFailureHook = nullptr;

void lookForLateFailure(OMLinkArgument)
{
    for (const std::string& target : host::browserCommandsFailed()) {
        showMessage(kNoBrowser);
        if (target.rfind('/', 0) == 0)
            reportKept(target);
    }
    if (host::browserCommandsWatched())
        return;
    // The hook's own link runs this: the loop allows its deletion here.
    delete lateFailureHook;
    lateFailureHook = nullptr;
}

void watchForLateFailure()
{
    OMApp* app = OMApp::getApp();
    if (lateFailureHook || !app || !host::browserCommandsWatched())
        return;
    lateFailureHook = new OMIdleHook(OMFunctionLink(&lookForLateFailure, 0), 0);
    app->addIdleHook(lateFailureHook);
}

// Opens the target in the browser by argument vector, never through a
// command line of ours; a command that is missing or fails is told as no
// browser, now or when it fails later. Whether the target went to the
// browser.
bool launch(const std::string& target)
{
    const host::BrowseResult result = host::openBrowser(target);
    if (result == host::BrowseResult::NoCommand || result == host::BrowseResult::Failed) {
        showMessage(kNoBrowser);
        return false;
    }
    watchForLateFailure();
    return true;
}

void sendFormFrom(const char* urlFile)
{
    char url[kUrlFileBytes + 1];
    readUrlFile(url, urlFile);
    writeReportForm(url);
}

void sendPersonalization(OMLinkArgument)
{
    sendFormFrom(kPersonalizationFile);
}

void sendRewards(OMLinkArgument)
{
    sendFormFrom(kRewardsFile);
}

void openBrowserAtHit(OMLinkArgument)
{
    openBrowserAt();
}

} // namespace

ReportQuery currentPluginQuery()
{
    return [](int32_t code, int32_t index, char* buf, int32_t len) {
        return queryCurrentPlugin(uint32_t(code), index, buf, uint32_t(len));
    };
}

void confirmReport(const OMLink* action)
{
    const bool product = currentProduct() >= 0;
    const bool player = chosenPlayer() >= 0;
    const OMFunctionLink close = closeDialogLink();
    if (product && !player)
        showDialogPicture(kChoosePlayerDialog, &close);
    else if (!product && !player)
        showDialogPicture(kChooseBothDialog, &close);
    else
        showDialogPicture(kSendReportDialog, action);
}

void writeReportForm(const char* url)
{
    closeDialog();
    const std::optional<std::string> path = makeReportFile();
    if (!path) {
        showMessage(kUnwritable);
        return;
    }
    const std::optional<std::string> page = reportFormText(url ? url : "", chosenPlayer(), currentPluginQuery());
    if (!page)
        fatalError("Error retrieving number of skills.");
    if (!writeReportFile(*path, *page)) {
        showMessage(kUnwritable);
        return;
    }
    if (!browserKeyOpens()) {
        host::logEvent("url-open-failed", *path + " no-command");
        showMessage(kNoBrowser);
        reportKept(*path);
        return;
    }
    if (!launch(*path))
        reportKept(*path);
}

void openLanternNook()
{
    const OMFunctionLink open(&openBrowserAtHit, 0);
    if (currentProduct() < 0)
        openBrowserAt();
    else if (chosenPlayer() >= 0)
        showDialogPicture(kLanternDialog, &open);
    else
        showDialogPicture(kLanternNoPlayerDialog, &open);
}

void openBrowserAt()
{
    closeDialog();
    if (!browserKeyOpens()) {
        showMessage(kNoBrowser);
        return;
    }
    char url[kUrlFileBytes + 1];
    readUrlFile(url, kLanternNookFile);
    launch(url);
}

void giveCommandButtonsClicks()
{
    bool found = false;
    for (const std::string& file : resourceFiles())
        found = found || OMIStreamDLL16::findResource(kCommandClickSound, "WAVE", file.c_str()).found;
    if (!found)
        return;
    for (int32_t i = 0; i < 4; ++i) {
        if (ProductButton* button = commandButton(i))
            button->setClickSoundID(kCommandClickSound);
    }
}

void personalisationButtonHit(OMLinkArgument)
{
    const OMFunctionLink action(&sendPersonalization, 0);
    confirmReport(&action);
}

void rewardsButtonHit(OMLinkArgument)
{
    const OMFunctionLink action(&sendRewards, 0);
    confirmReport(&action);
}

void lanternNookButtonHit(OMLinkArgument)
{
    openLanternNook();
}
