/*
 * Finds component classes by name and creates objects from them. Each record enters the shared
 * registry from its constructor and leaves it in its destructor. A search ignores ASCII case and
 * hides names that the running program's profile excludes; when it misses and automatic loading is
 * on, find tries the library of that name and searches again. Creation first fills the shared
 * OMScriptArgs list, then finds the record, rewinds the list and calls the record's factory. The
 * result of the latest find stays in currentClass for the steps that follow.
 */
#include "omcomponent.h"

#include <cstring>

#include "omcomponentloader.h"
#include "omprofile.h"
#include "omscrptb.h"

namespace {

// Constant-initialised: records register from static initialisers.
OMComponentRegistration* currentClass = nullptr;
int32_t autoLoadSwitch = 0;

bool equalsNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        unsigned char ca = *a, cb = *b;
        if (ca >= 'A' && ca <= 'Z')
            ca += 32;
        if (cb >= 'A' && cb <= 'Z')
            cb += 32;
        // Differing characters are tested before the end of text, so a name that is only a prefix
        // fails at its terminator: "RText" against "RTextX" stops at 0 versus 'x'.
        if (ca != cb)
            return false;
        if (!ca)
            return true;
    }
}

// The engine's own classes that only some programs register. A name not in
// this table (a program's own class, a library's class) belongs to every
// profile that has a record of it.
struct ProfileClass {
    const char* name;
    bool creative, assessment, reporter;
};
constexpr ProfileClass kProfileClasses[] = {
    {"OMAnimation", true, true, true},     {"RPButton", true, true, true},
    {"RHotSpot", true, true, true},        {"RText", true, true, true},
    {"RSmackerMovie", true, true, true},   {"RSlider", true, false, true},
    {"RWSlider", true, false, true},       {"RGauge", true, false, true},
    {"RTBitmap", true, false, true},       {"OMTrinketDialog", true, true, false},
    {"RDatFile", true, true, false},
};

// A name missing from the table passes in every profile. "rslider" matches the RSlider row, so
// under the assessment profile it is refused even when a record for it is registered.
bool inProfile(const char* name)
{
    for (const ProfileClass& entry : kProfileClasses) {
        if (!equalsNoCase(entry.name, name))
            continue;
        switch (OMGetProgramProfile()) {
        case OMProgramProfile::creative: return entry.creative;
        case OMProgramProfile::assessment: return entry.assessment;
        case OMProgramProfile::reporter: return entry.reporter;
        }
    }
    return true;
}

// Cuts a creation text into words at blanks; a word that starts with a
// double quote runs to the next one and may hold blanks.
void splitCreationString(const char* text)
{
    constexpr size_t kMaxText = 255;
    char buffer[kMaxText + 1];
    // Words are terminated in place, hence the private copy. Text beyond 255 characters is
    // dropped, and strncpy adds no terminator when the source fills the count, so the last byte is
    // set by hand.
    std::strncpy(buffer, text, kMaxText);
    buffer[kMaxText] = '\0';

    char* word = buffer;
    for (;;) {
        if (*word == '"') {
            char* start = word + 1;
            char* close = std::strchr(start, '"');
            if (!close) {
                // No closing quote: the word runs to the next blank and ends
                // the text.
                if (char* blank = std::strchr(start, ' '))
                    *blank = '\0';
                OMScriptArgs::add(start);
                return;
            }
            *close = '\0';
            OMScriptArgs::add(start);
            // Anything between the closing quote and the next blank is skipped: "two words"x 7
            // gives the words two words and 7.
            char* blank = std::strchr(close + 1, ' ');
            if (!blank)
                return;
            word = blank + 1;
            continue;
        }
        // Each blank ends one word, so two blanks in a row yield an empty word between them, and
        // an empty text yields a single empty word.
        char* blank = std::strchr(word, ' ');
        if (!blank) {
            OMScriptArgs::add(word);
            return;
        }
        *blank = '\0';
        OMScriptArgs::add(word);
        word = blank + 1;
    }
}

} // namespace

OMComponentRegistration::OMComponentRegistration(const char* name, OMComponentFactory factory)
    : name_(name), factory_(factory)
{
    OMComponentLoader::registry().add(this);
}

OMComponentRegistration::~OMComponentRegistration()
{
    OMComponentLoader::registry().remove(this);
    // getCurrentClass must not hand out a record that is gone, as happens when a library is
    // unloaded after one of its classes was looked up.
    if (currentClass == this)
        currentClass = nullptr;
    delete creationLink_;
    creationLink_ = nullptr;
}

OMList<OMComponentRegistration>& OMComponentLoader::registry()
{
    // Allocated and left alive because records remove themselves in static destructors, which
    // could run after an ordinary static list had been destroyed.
    static OMList<OMComponentRegistration>* list = new OMList<OMComponentRegistration>;
    return *list;
}

OMComponentRegistration* OMComponentLoader::search(const char* name)
{
    if (!name || !inProfile(name))
        return nullptr;
    return registry().find(+[](OMComponentRegistration* record, const char* wanted) {
        return record->getName() && equalsNoCase(record->getName(), wanted);
    }, name);
}

bool OMComponentRegistration::find(const char* name)
{
    currentClass = OMComponentLoader::search(name);
    // A failed load is remembered, so repeated lookups of an unknown name do not search the folder
    // each time. The second search is needed because loading only adds records to the registry.
    if (!currentClass && name && autoLoadSwitch && !OMComponentLoader::failedBefore(name)) {
        if (!OMComponentLoader::loadOne(name))
            OMComponentLoader::rememberFailure(name);
        currentClass = OMComponentLoader::search(name);
    }
    return currentClass != nullptr;
}

void OMComponentRegistration::setAutoLoad(int32_t flag)
{
    autoLoadSwitch = flag;
}

int32_t OMComponentRegistration::autoLoad()
{
    return autoLoadSwitch;
}

void OMComponentRegistration::loadModule(const char* name)
{
    OMComponentLoader::forgetFailures();
    if (name)
        OMComponentLoader::loadOne(name);
    else
        OMComponentLoader::loadAll();
}

void OMComponentRegistration::unload(const char* name)
{
    if (name)
        OMComponentLoader::unloadOne(name);
    else
        OMComponentLoader::unloadAll();
}

bool OMComponentRegistration::setClassHook(const char* name, const OMLink* link)
{
    if (!find(name))
        return false;
    OMInstallLink(currentClass->creationLink_, link);
    return true;
}

OMScriptableObject* OMComponentRegistration::createList(const char* name, const char* const* texts)
{
    if (!name)
        return nullptr;
    // Null or empty texts leave the argument list as it is; createFromString relies on this to
    // pass the words it has just split.
    if (texts && texts[0] && !OMScriptArgs::isEndMarker(texts[0])) {
        OMScriptArgs::clear();
        for (const char* const* text = texts; *text && !OMScriptArgs::isEndMarker(*text); ++text)
            OMScriptArgs::add(*text);
    }
    if (!find(name))
        return nullptr;
    // Held in a local because the factory may look up other classes itself, which would change
    // currentClass.
    OMComponentRegistration* record = currentClass;
    OMScriptArgs::rewind();
    OMScriptableObject* object = record->factory_ ? record->factory_() : nullptr;
    if (object) {
        object->className_ = record->name_;
        object->declareInterface();
    }
    return object;
}

OMScriptableObject* OMComponentRegistration::createFromString(const char* name, const char* text)
{
    if (!name || !text)
        return nullptr;
    OMScriptArgs::clear();
    splitCreationString(text);
    return createList(name, nullptr);
}

OMComponentRegistration* OMComponentRegistration::getCurrentClass()
{
    return currentClass;
}

OMComponentRegistration* OMComponentRegistration::lookup(const char* name)
{
    return OMComponentLoader::search(name);
}

// Names outside the current profile are left out too, since search returns null for them and that
// never equals the record at hand.
std::vector<std::string> OMComponentRegistration::classNames()
{
    std::vector<std::string> names;
    for (OMListIterator<OMComponentRegistration> it(OMComponentLoader::registry()); it.item(); it.next()) {
        const char* name = it.item()->getName();
        // A later record of a name already listed is never found.
        if (name && OMComponentLoader::search(name) == it.item())
            names.emplace_back(name);
    }
    return names;
}
