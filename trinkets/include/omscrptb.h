#pragma once
// OMScriptableObject: the base of every object a script can name. Each object
// carries its own interface table of named events, properties and methods;
// scripts and program code reach the object only through it, with every
// value and argument passed as text. Main thread only.
#include <cstdint>
#include <type_traits>

#include "omlink.h"
#include "omlist.h"
#include "omscriptargs.h"
#include "omscriptresult.h"
#include "omscrptentry.h"

class OMComponentRegistration;

// A copied interface retargets the links of its properties and methods to
// the copy through OMLink::setTarget, which receives the copy's address as
// an OMScriptableObject. Bind those links to members of the object itself,
// in a class whose first base is OMScriptableObject, so the addresses agree.

// Binds a property setter: a member function taking the value text.
template <class T>
class OMSetterLink : public OMLink {
public:
    typedef void (T::*Setter)(const char* value);
    OMSetterLink(T* target, Setter setter) : target_(target), setter_(setter) {}

    // The value is the text, as a pointer.
    void fire(OMLinkArgument value) override { call(reinterpret_cast<const char*>(value)); }
    void fire() override { call(reinterpret_cast<const char*>(argument_)); }
    OMLink* clone() const override { return new OMSetterLink(*this); }
    void setTarget(void* target) override { target_ = static_cast<T*>(target); }
    void* getTarget() const override { return target_; }

private:
    void call(const char* text) { if (target_ && setter_ && text) (target_->*setter_)(text); }
    T* target_;
    Setter setter_;
};

// Binds a property getter: a member function that writes the value text.
template <class T>
class OMGetterLink : public OMLink {
public:
    typedef void (T::*Getter)(OMScriptResult& out);
    OMGetterLink(T* target, Getter getter) : target_(target), getter_(getter) {}

    // The value is the OMScriptResult to write, as a pointer.
    void fire(OMLinkArgument value) override { call(reinterpret_cast<OMScriptResult*>(value)); }
    void fire() override { call(reinterpret_cast<OMScriptResult*>(argument_)); }
    OMLink* clone() const override { return new OMGetterLink(*this); }
    void setTarget(void* target) override { target_ = static_cast<T*>(target); }
    void* getTarget() const override { return target_; }

private:
    void call(OMScriptResult* out) { if (target_ && getter_ && out) (target_->*getter_)(*out); }
    T* target_;
    Getter getter_;
};

class OMScriptableObject {
public:
    // Declares the event "born" and joins the live objects.
    OMScriptableObject();
    // A copy starts as a new object does: "born" only, no class name. Clone
    // operations then copy the interface with copyInterfaceTo.
    OMScriptableObject(const OMScriptableObject&);
    OMScriptableObject& operator=(const OMScriptableObject&) = delete;

    // Deletes every entry and the completion link; leaves the live objects.
    virtual ~OMScriptableObject();
    // A new copy of this object.
    virtual OMScriptableObject* clone() = 0;
    // A text summary of the state; the base writes nothing.
    virtual void stateString(OMScriptResult& out) {}
    // Declares the class's events, properties and methods, first calling
    // the parent's version.
    virtual void declareInterface() = 0;

    // Declarations. Each first removes any entry of the same name, of any
    // kind, then appends the new one; links are cloned.
    void declareEvent(const char* name);
    // Null setter: read-only. Setters get the value text as a const char*
    // argument, getters an OMScriptResult* (OMSetterLink, OMGetterLink).
    void declareProperty(const char* name, const OMLink* setter, const OMLink* getter);
    void declareMethod(const char* name, const OMLink* method);
    // The method "default", which "play" invokes when no name is given.
    void declareDefaultMethod(const OMLink* method);
    // Last status 1 when there is no entry of that name.
    void removeEntry(const char* name);

    // The same with member functions of the declaring class.
    // Either member may be null.
    template <class T>
    void declareProperty(const char* name, T* target, std::type_identity_t<void (T::*)(const char*)> setter,
                         std::type_identity_t<void (T::*)(OMScriptResult&)> getter);
    template <class T>
    void declareMethod(const char* name, T* target, void (T::*method)());
    template <class T>
    void declareDefaultMethod(T* target, void (T::*method)());

    // Use. Names compare case-sensitively; failures set the last status
    // (1: no entry of that name or kind, 2: the entry refused).
    int32_t fireEvent(const char* name);
    // An event a script's own property setting or method call may cause
    // that must still reach the script: fired at once when no bound
    // function runs, else once the outermost one has returned (when the
    // object still lives then).
    void fireEventAfterCall(const char* name);
    int32_t setProperty(const char* name, const char* text);
    // The shared result buffer's text, valid until the next get; null when
    // there is no property of that name.
    const char* getProperty(const char* name);
    // Texts end with OMScriptArgsEnd; given first, it keeps the arguments
    // already in OMScriptArgs. 1 when a method ran (not what it returned).
    template <class... Texts>
    int32_t invokeMethod(const char* name, Texts... texts)
    {
        const char* list[] = {texts..., nullptr};
        return invokeMethodList(name, list);
    }
    // The same over a null-terminated array of texts.
    int32_t invokeMethodList(const char* name, const char* const* texts);
    // Installs clones of both links on the event (null removes each);
    // false (last status 1) when there is no event of that name.
    bool setEventHandler(const char* name, const OMLink* handler, const OMLink* data);

    // Clones every entry for the destination (replacing its entries of the
    // same names), copies the class name, makes the destination the current
    // object and fires the class's creation link.
    void copyInterfaceTo(OMScriptableObject* destination);
    // Makes this the current object; the first time a registered class is
    // adopted, declares the interface, takes the class name and fires the
    // class's creation link.
    void adopt(const char* className);

    void setCompletionLink(const OMLink* link);
    OMLink* getCompletionLink() const { return completion_; }
    // Takes the completion link off and fires it once; it may install a new
    // one.
    void fireCompletion();

    // The registered name of the class, or null.
    const char* getClassName() const { return className_; }
    // The file name of the component library that supplied the class
    // ("Probe.lrn"), or null for classes of the program itself.
    const char* getLibraryName() const;

    // The entry of that name (any kind, or one kind); null when none.
    OMScriptableEntry* findEntry(const char* name) const;
    OMScriptableEntry* findEntry(const char* name, OMScriptableEntry::Kind kind) const;
    OMList<OMScriptableEntry>& getEntries() { return entries_; }

    // A word for subclasses; cleared at construction.
    uint32_t getSpareWord() const { return spare_; }
    void setSpareWord(uint32_t word) { spare_ = word; }

    // The object that last received a copied interface or adopted a class;
    // null once it is destroyed.
    static OMScriptableObject* getCurrentObject();
    // 1 while setProperty or invokeMethod runs its bound function.
    static int32_t isBusy();
    // The status of the last failed operation (0 before any failed).
    static int32_t getLastStatus();
    // The buffer getters write into.
    static OMScriptResult& getSharedResult();

    // Every object alive now, in order of construction (read only: objects
    // join and leave it themselves).
    static OMList<OMScriptableObject>& getLiveObjects();

    // A program-wide function told of every object's destruction, after the
    // derived parts are gone: it may use the address only as a key. Null (at
    // start) for none.
    typedef void (*DestroyHook)(OMScriptableObject* object);
    static void setDestroyHook(DestroyHook hook);
    static DestroyHook getDestroyHook();

private:
    friend class OMComponentRegistration;

    void replaceEntry(OMScriptableEntry* entry);
    void takeClass(const OMComponentRegistration* record);

    OMList<OMScriptableEntry> entries_;
    uint32_t spare_ = 0;
    OMLink* completion_ = nullptr;
    const char* className_ = nullptr;
};

template <class T>
void OMScriptableObject::declareProperty(const char* name, T* target,
                                         std::type_identity_t<void (T::*)(const char*)> setter,
                                         std::type_identity_t<void (T::*)(OMScriptResult&)> getter)
{
    const OMSetterLink<T> set(target, setter);
    const OMGetterLink<T> get(target, getter);
    declareProperty(name, setter ? &set : nullptr, getter ? &get : nullptr);
}

template <class T>
void OMScriptableObject::declareMethod(const char* name, T* target, void (T::*method)())
{
    const OMMethodLink<T> link(target, method);
    declareMethod(name, &link);
}

template <class T>
void OMScriptableObject::declareDefaultMethod(T* target, void (T::*method)())
{
    const OMMethodLink<T> link(target, method);
    declareDefaultMethod(&link);
}
