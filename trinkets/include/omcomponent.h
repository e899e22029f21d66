#pragma once
// The component registry: class names to factories, so that scripts and any
// code holding only a name can create objects. Classes register with one
// static record each before the program's entry function runs; the
// registry answers only the classes of the program's profile. A class that
// is not registered can come from a component library "NAME.lrn" in the
// program's folder, whose static initialisers register its classes.
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "omlink.h"
#include "omscriptargs.h"

class OMScriptableObject;
namespace host { class PluginLibrary; }

// Makes a new object, reading its creation texts with OMScriptArgs::next;
// null when it cannot.
typedef OMScriptableObject* (*OMComponentFactory)();

class OMComponentRegistration {
public:
    // Appends the record to the registry; the first of two records of the
    // same name wins every lookup. The name is static text.
    OMComponentRegistration(const char* name, OMComponentFactory factory);
    // Leaves the registry and frees the creation link.
    ~OMComponentRegistration();
    OMComponentRegistration(const OMComponentRegistration&) = delete;
    OMComponentRegistration& operator=(const OMComponentRegistration&) = delete;

    // Case-insensitive search in registration order; the result becomes the
    // current class. When nothing is found and auto-load is on, loads the
    // class's component library and searches once more.
    static bool find(const char* name);
    static bool exists(const char* name) { return find(name); }

    // Auto-load starts off: script text would otherwise choose which native
    // code is loaded.
    static void setAutoLoad(int32_t flag);
    static int32_t autoLoad();

    // Loads the component library of a class name ("Probe" or "Probe.lrn")
    // from the program's folder, or with null every "*.lrn" file there. A
    // name that is not letters, digits and "_" (then ".lrn") is refused like
    // a missing library. Forgets the names earlier lookups failed to load.
    static void loadModule(const char* name);
    // Frees the library of a class's record, or with null every library a
    // record holds.
    static void unload(const char* name);

    // find(name); when found, installs a clone of the link (null removes it)
    // as the class's creation link.
    static bool setClassHook(const char* name, const OMLink* link);

    // Makes an object of a class. Texts end with OMScriptArgsEnd; given
    // first, it keeps the arguments already in OMScriptArgs. Null for a null
    // or unknown name or when the factory makes nothing.
    template <class... Texts>
    static OMScriptableObject* create(const char* name, Texts... texts)
    {
        const char* list[] = {texts..., nullptr};
        return createList(name, list);
    }
    // The same over a null-terminated array of texts.
    static OMScriptableObject* createList(const char* name, const char* const* texts);
    // The text split into words at blanks (a word in double quotes may hold
    // blanks) as the creation texts.
    static OMScriptableObject* createFromString(const char* name, const char* text);

    // The record the last find found, or null.
    static OMComponentRegistration* getCurrentClass();
    // The record find would answer, without loading anything and without
    // changing the current class; null when none.
    static OMComponentRegistration* lookup(const char* name);
    // The class names find answers, in registration order, each once.
    static std::vector<std::string> classNames();

    const char* getName() const { return name_; }
    OMComponentFactory getFactory() const { return factory_; }
    host::PluginLibrary* getModule() const { return module_; }
    OMLink* getCreationLink() const { return creationLink_; }
    // The file name of the library whose loading registered this record, or
    // null for a class of the program.
    const char* getLibraryName() const { return libraryName_.empty() ? nullptr : libraryName_.c_str(); }

private:
    friend class OMComponentLoader;

    const char* name_;
    OMComponentFactory factory_;
    host::PluginLibrary* module_ = nullptr;
    OMLink* creationLink_ = nullptr;
    std::string libraryName_;
};
