// The products' plug-ins and the reporter's product table.
#include "ttlplugin.h"

#include <cstdlib>

#include "host/system/plugin_library.h"
#include "omalert.h"

namespace {

// Loads the products' plug-in libraries and passes calls on to them by entry name. A ProductPlugin
// holds one open library and a cache of entry addresses by slot; its calls find their entry
// through that cache and answer kPluginEntryMissing when there is none. The free functions keep a
// table with one place per product, the count of those loaded and the chosen index.
// queryCurrentPlugin picks a plug-in from that table and guards the answer buffer around the call.
// The table owns its plug-ins, so a pointer taken from it is no longer valid after an unload or a
// new load.
constexpr uint32_t kAlertFlags = 0x3000;
constexpr const char* kInternalError =
    "Oopps!  An internal error has occured.  The application is unstable and will exit now.";

// The position in this list is the slot number: forward(8, ...) reaches "Vardo_GetUserName", and
// slot 0 belongs to plug. Moving a name without changing the number in its method would call the
// wrong entry with the wrong arguments.
constexpr const char* kEntryNames[kPluginSlots] = {
    "ZNTPlug",
    "Vardo_GetVersion",
    "Vardo_GetNumProducts",
    "Vardo_ProductGetBrandName",
    "Vardo_ProductGetProductId",
    "Vardo_ProductGetPluginVersion",
    "Vardo_ProductGetName",
    "Vardo_ProductGetNumUsers",
    "Vardo_GetUserName",
    "Vardo_GetNumActivities",
    "Vardo_ActivityGetName",
    "Vardo_ActivityGetParentSkillId",
    "Vardo_ActivityGetParentSkillName",
    "Vardo_GetNumChildSkills",
    "Vardo_ChildSkillGetName",
    "Vardo_GetNumLevels",
    "Vardo_LevelGetName",
    "Vardo_LevelGetDifficulty",
    "Vardo_ActivityGetPreassessmentLevel",
    "Vardo_TrackingGetMethod",
    "Vardo_TrackingGetProgress",
    "Vardo_UserAdd",
    "Vardo_ActivitySetPreassessmentLevel",
};

constexpr const char* kProductFiles[kProductCount] = {"QVPW.pol", "QVKW.pol", "QV1G.pol", "QV2G.pol"};

using ZNTPlugEntry = int32_t (*)(uint32_t code, int32_t index, char* buf, uint32_t buflen);

// The product table; plug-ins live until the process ends.
ProductPlugin* products[kProductCount] = {};
int installed = 0;
// -1 means no product is chosen. Any other value is an index into the table, whose place may still
// be null if that plug-in did not load.
int current = -1;

} // namespace

ProductPlugin* ProductPlugin::load(const char* fileName, const std::string& folder)
{
    ProductPlugin* plugin = new ProductPlugin;
    // A plug-in that cannot be opened is deleted here, so the caller gets either an object with an
    // open library, which it then owns, or null.
    if (!plugin->open(fileName, folder)) {
        delete plugin;
        return nullptr;
    }
    return plugin;
}

ProductPlugin::ProductPlugin() = default;

ProductPlugin::~ProductPlugin()
{
    close();
}

bool ProductPlugin::open(const char* fileName, const std::string& folder)
{
    // With a library already open this answers true and keeps it, whatever name is asked for;
    // close must come first to change it. With none open, a null or empty name answers false.
    if (!fileName || !*fileName || library_)
        return library_ != nullptr;
    const std::string where = folder.empty() ? host::runningProgramFolder() : folder;
    if (where.empty())
        return false;
    const std::string path = host::findPluginFile(where, fileName);
    if (path.empty())
        return false;
    library_ = host::PluginLibrary::open(path);
    return library_ != nullptr;
}

void ProductPlugin::close()
{
    library_.reset();
    // The cached addresses belong to the library just dropped. Left in place, they would be used
    // again after another open.
    for (Slot& slot : slots_)
        slot = Slot{};
}

void* ProductPlugin::lookup(const char* entryName, int slot)
{
    if (!library_ || slot < 0 || slot >= kPluginSlots)
        return nullptr;
    // The cache goes by slot alone and the name matters only at the first lookup, so one slot must
    // stay with one name.
    Slot& cached = slots_[slot];
    if (!cached.resolved) {
        cached.address = library_->symbol(entryName);
        // Set even when the symbol was not found, so a missing entry is searched for once and then
        // answered as null until close.
        cached.resolved = 1;
    }
    return cached.address;
}

const char* ProductPlugin::entryName(int slot)
{
    return slot >= 0 && slot < kPluginSlots ? kEntryNames[slot] : nullptr;
}

int32_t ProductPlugin::plug(uint32_t code, int32_t index, char* buf, uint32_t len)
{
    const auto entry = reinterpret_cast<ZNTPlugEntry>(lookup(kEntryNames[0], 0));
    if (!entry)
        return kPluginEntryMissing;
    return entry(code, index, buf, len);
}

// Builds the entry's type from the arguments it is given: nine intptr_t values make a call to a
// function of nine. Nothing checks this against the plug-in, so each method below must pass
// exactly what its entry takes. The slot also indexes the name list before lookup tests its range,
// so it must be a valid one.
template <typename... Args>
int32_t ProductPlugin::forward(int slot, Args... args)
{
    using Entry = int32_t (*)(Args...);
    const auto entry = reinterpret_cast<Entry>(lookup(kEntryNames[slot], slot));
    if (!entry)
        return kPluginEntryMissing;
    return entry(args...);
}

int32_t ProductPlugin::getVersion(intptr_t a1)
{
    return forward(1, a1);
}

int32_t ProductPlugin::getNumProducts(intptr_t a1)
{
    return forward(2, a1);
}

int32_t ProductPlugin::productGetBrandName(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4)
{
    return forward(3, a1, a2, a3, a4);
}

int32_t ProductPlugin::productGetProductId(intptr_t a1, intptr_t a2)
{
    return forward(4, a1, a2);
}

int32_t ProductPlugin::productGetPluginVersion(intptr_t a1, intptr_t a2)
{
    return forward(5, a1, a2);
}

int32_t ProductPlugin::productGetName(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4)
{
    return forward(6, a1, a2, a3, a4);
}

int32_t ProductPlugin::productGetNumUsers(intptr_t a1, intptr_t a2)
{
    return forward(7, a1, a2);
}

int32_t ProductPlugin::getUserName(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4)
{
    return forward(8, a1, a2, a3, a4);
}

int32_t ProductPlugin::getNumActivities(intptr_t a1, intptr_t a2)
{
    return forward(9, a1, a2);
}

int32_t ProductPlugin::activityGetName(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5)
{
    return forward(10, a1, a2, a3, a4, a5);
}

int32_t ProductPlugin::activityGetParentSkillId(intptr_t a1, intptr_t a2, intptr_t a3)
{
    return forward(11, a1, a2, a3);
}

int32_t ProductPlugin::activityGetParentSkillName(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5)
{
    return forward(12, a1, a2, a3, a4, a5);
}

int32_t ProductPlugin::getNumChildSkills(intptr_t a1, intptr_t a2, intptr_t a3)
{
    return forward(13, a1, a2, a3);
}

int32_t ProductPlugin::childSkillGetName(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5,
                                         intptr_t a6)
{
    return forward(14, a1, a2, a3, a4, a5, a6);
}

int32_t ProductPlugin::getNumLevels(intptr_t a1, intptr_t a2, intptr_t a3)
{
    return forward(15, a1, a2, a3);
}

int32_t ProductPlugin::levelGetName(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5, intptr_t a6)
{
    return forward(16, a1, a2, a3, a4, a5, a6);
}

int32_t ProductPlugin::levelGetDifficulty(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4)
{
    return forward(17, a1, a2, a3, a4);
}

int32_t ProductPlugin::activityGetPreassessmentLevel(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4)
{
    return forward(18, a1, a2, a3, a4);
}

int32_t ProductPlugin::trackingGetMethod(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5,
                                         intptr_t a6)
{
    return forward(19, a1, a2, a3, a4, a5, a6);
}

int32_t ProductPlugin::trackingGetProgress(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5,
                                           intptr_t a6, intptr_t a7, intptr_t a8, intptr_t a9)
{
    return forward(20, a1, a2, a3, a4, a5, a6, a7, a8, a9);
}

int32_t ProductPlugin::userAdd(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4)
{
    return forward(21, a1, a2, a3, a4);
}

int32_t ProductPlugin::activitySetPreassessmentLevel(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4)
{
    return forward(22, a1, a2, a3, a4);
}

const char* productPluginFile(int product)
{
    return product >= 0 && product < kProductCount ? kProductFiles[product] : nullptr;
}

int loadProductPlugins(const std::string& folder)
{
    // Unloading first frees an earlier table and sets the count back to 0, so a second call does
    // not count twice. It also clears the chosen product.
    unloadProductPlugins();
    for (int product = 0; product < kProductCount; ++product) {
        // A failed load leaves null in its place and the others keep their indices. If only the
        // second and fourth files load, the result is 2 and they are still products 1 and 3.
        products[product] = ProductPlugin::load(kProductFiles[product], folder);
        if (products[product])
            ++installed;
    }
    return installed;
}

ProductPlugin* productPlugin(int product)
{
    return product >= 0 && product < kProductCount ? products[product] : nullptr;
}

int installedProductCount()
{
    return installed;
}

int currentProduct()
{
    return current;
}

void setCurrentProduct(int product)
{
    // An index outside the table becomes -1, which lets currentPlugin use the value without
    // testing its upper end.
    current = product >= 0 && product < kProductCount ? product : -1;
}

ProductPlugin* currentPlugin()
{
    // A chosen product is answered as it stands, even when its place is null; another plug-in is
    // not put in for it.
    if (current >= 0)
        return products[current];
    // Without a choice, a single loaded plug-in is taken as the current one. With two or more the
    // answer would be a guess, so it is null.
    if (installed != 1)
        return nullptr;
    for (ProductPlugin* plugin : products) {
        if (plugin)
            return plugin;
    }
    return nullptr;
}

void unloadProductPlugins()
{
    for (ProductPlugin*& plugin : products) {
        delete plugin;
        plugin = nullptr;
    }
    installed = 0;
    current = -1;
}

void fatalError(const char* /*detail*/)
{
    alertBox(kInternalError, kAlertFlags, nullptr);
    // Ends the process, so callers do not get control back. writeReportForm relies on this: it
    // uses its page right after the test that leads here.
    std::exit(1);
}

int32_t queryCurrentPlugin(uint32_t code, int32_t index, char* buf, uint32_t len)
{
    // Emptied before the call, so that a missing plug-in, or one that writes nothing, leaves an
    // empty string. The length is tested too, because len - 1 would wrap round at 0. With a length
    // of 256, at most 255 characters of an answer remain.
    if (buf && len)
        buf[0] = '\0';
    ProductPlugin* plugin = currentPlugin();
    const int32_t result = plugin ? plugin->plug(code, index, buf, len) : kPluginEntryMissing;
    // A plug-in outside the system may fill the buffer without a terminator.
    if (buf && len)
        buf[len - 1] = '\0';
    return result;
}
