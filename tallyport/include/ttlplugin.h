#pragma once
// The products' plug-ins: a handle of one plug-in library with a cache of its
// 23 entry points (ZNTPlug and the 22 reporting entries), the table of the
// four products and the plug-in that answers the reporter's queries.
//
// A plug-in is loaded only from the folder of the reporter's own file, by
// absolute path: a same-named file elsewhere (the current folder, the system's
// library search) never runs inside the reporter.
#include <cstdint>
#include <memory>
#include <string>

namespace host {
class PluginLibrary;
}

// The answer of a wrapper whose entry the plug-in does not export.
constexpr int32_t kPluginEntryMissing = 20482;
constexpr int kPluginSlots = 23;
constexpr int kProductCount = 4;
// The reporter's answer buffers.
constexpr uint32_t kPluginAnswerSize = 256;

class ProductPlugin {
public:
    // A new handle with the library of that name loaded from the folder (the
    // reporter's own folder when empty), or null.
    static ProductPlugin* load(const char* fileName, const std::string& folder = std::string());

    ProductPlugin();
    ~ProductPlugin();
    ProductPlugin(const ProductPlugin&) = delete;
    ProductPlugin& operator=(const ProductPlugin&) = delete;

    // With a null or empty name, or a library already loaded: whether one is
    // loaded. Else loads the file of that name (matched without regard to
    // case) from the folder, or from the reporter's own folder when empty.
    bool open(const char* fileName, const std::string& folder = std::string());
    // Frees the library and forgets every resolved entry.
    void close();
    bool isOpen() const { return library_ != nullptr; }

    // The entry of a slot, resolved by name on the slot's first call and
    // remembered, a missing one too. Null without a library or for a slot
    // of 23 or more.
    void* lookup(const char* entryName, int slot);
    // The exported name of each slot ("ZNTPlug", "Vardo_GetVersion", ...).
    static const char* entryName(int slot);

    // The query entry; 20482 when the plug-in has none.
    int32_t plug(uint32_t code, int32_t index, char* buf, uint32_t len);

    // The reporting entries, slots 1 to 22. Each forwards its pointer-sized
    // arguments in order and returns the entry's result, or 20482 when the
    // plug-in lacks the entry.
    int32_t getVersion(intptr_t a1);
    int32_t getNumProducts(intptr_t a1);
    int32_t productGetBrandName(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4);
    int32_t productGetProductId(intptr_t a1, intptr_t a2);
    int32_t productGetPluginVersion(intptr_t a1, intptr_t a2);
    int32_t productGetName(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4);
    int32_t productGetNumUsers(intptr_t a1, intptr_t a2);
    int32_t getUserName(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4);
    int32_t getNumActivities(intptr_t a1, intptr_t a2);
    int32_t activityGetName(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5);
    int32_t activityGetParentSkillId(intptr_t a1, intptr_t a2, intptr_t a3);
    int32_t activityGetParentSkillName(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5);
    int32_t getNumChildSkills(intptr_t a1, intptr_t a2, intptr_t a3);
    int32_t childSkillGetName(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5, intptr_t a6);
    int32_t getNumLevels(intptr_t a1, intptr_t a2, intptr_t a3);
    int32_t levelGetName(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5, intptr_t a6);
    int32_t levelGetDifficulty(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4);
    int32_t activityGetPreassessmentLevel(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4);
    int32_t trackingGetMethod(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5, intptr_t a6);
    int32_t trackingGetProgress(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5, intptr_t a6,
                                intptr_t a7, intptr_t a8, intptr_t a9);
    int32_t userAdd(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4);
    int32_t activitySetPreassessmentLevel(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4);

private:
    template <typename... Args>
    int32_t forward(int slot, Args... args);

    struct Slot {
        uint8_t resolved = 0;
        void* address = nullptr;
    };
    std::unique_ptr<host::PluginLibrary> library_;
    Slot slots_[kPluginSlots];
};

// The plug-in file of each product: "QVPW.pol", "QVKW.pol", "QV1G.pol",
// "QV2G.pol".
const char* productPluginFile(int product);

// Fills the product table from the folder (the reporter's own when empty):
// each product's plug-in or null. Returns the installed count. Libraries
// stay loaded until the process ends.
int loadProductPlugins(const std::string& folder = std::string());
// The product's plug-in, null when not installed or out of range.
ProductPlugin* productPlugin(int product);
// The number of products whose plug-in loaded (0 to 4).
int installedProductCount();
// The chosen product, -1 for none.
int currentProduct();
void setCurrentProduct(int product);
// The plug-in that answers queries: the chosen product's; with none chosen
// and exactly one product installed, that product's; else null.
ProductPlugin* currentPlugin();
// Empties the table and frees the plug-ins (tests: the reporter never frees
// them).
void unloadProductPlugins();

// An internal error: shows "Oopps!  An internal error has occured.  The
// application is unstable and will exit now." and ends the process with exit
// code 1. The detail is not shown.
[[noreturn]] void fatalError(const char* detail);

// The answer of a query of the current plug-in into buf (kPluginAnswerSize
// bytes, always terminated); the plug-in's result, or 20482 without one.
int32_t queryCurrentPlugin(uint32_t code, int32_t index, char* buf, uint32_t len = kPluginAnswerSize);
