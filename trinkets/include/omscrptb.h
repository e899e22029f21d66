#pragma once
// TEMPORARY STUB until the scriptable object lands.
#include <cstdarg>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include "omlink.h"
class OMScriptArgs {
public:
    static inline const char* const kEndMarker = "\x01";
    static const char* next() { if (pos_ < args_.size()) return args_[pos_++].c_str(); return ""; }
    static void clear() { args_.clear(); pos_ = 0; }
    static void add(const char* t) { args_.push_back(t); }
    static void rewind() { pos_ = 0; }
    static inline std::vector<std::string> args_;
    static inline size_t pos_ = 0;
};
class OMScriptableObject {
public:
    OMScriptableObject() { declareEvent("born"); }
    virtual ~OMScriptableObject() { for (auto& e : entries_) { delete e.a; delete e.b; } }
    virtual OMScriptableObject* clone() = 0;
    virtual void stateString(char* buffer) { buffer[0] = 0; }
    virtual void declareInterface() = 0;
    struct E { int kind; const char* name; OMLink* a; OMLink* b; };
    void declareEvent(const char* n) { remove(n); entries_.push_back({1, n, nullptr, nullptr}); }
    void declareProperty(const char* n, const OMLink* s, const OMLink* g) { remove(n); E e{0, n, nullptr, nullptr}; OMInstallLink(e.a, s); OMInstallLink(e.b, g); entries_.push_back(e); }
    void declareMethod(const char* n, const OMLink* l) { remove(n); E e{2, n, nullptr, nullptr}; OMInstallLink(e.a, l); entries_.push_back(e); }
    int fireEvent(const char* n) { for (auto& e : entries_) if (e.kind == 1 && !std::strcmp(e.name, n)) { if (!e.a) return 0; e.a->fire(); return 1; } return 0; }
    bool setEventHandler(const char* n, const OMLink* h, const OMLink* d) { for (auto& e : entries_) if (e.kind == 1 && !std::strcmp(e.name, n)) { OMInstallLink(e.a, h); return true; } return false; }
    int setProperty(const char* n, const char* t) { for (auto& e : entries_) if (!std::strcmp(e.name, n)) { if (e.kind != 0 || !e.a) return 0; e.a->fire(reinterpret_cast<OMLinkArgument>(t)); return 1; } return 0; }
    const char* getProperty(const char* n) { for (auto& e : entries_) if (e.kind == 0 && !std::strcmp(e.name, n)) { buf_[0] = 0; if (e.b) e.b->fire(reinterpret_cast<OMLinkArgument>(buf_)); return buf_; } return nullptr; }
    int invokeMethod(const char* n, ...) { va_list ap; va_start(ap, n); OMScriptArgs::clear(); for (;;) { const char* a = va_arg(ap, const char*); if (!a || !std::strcmp(a, "\x01")) break; OMScriptArgs::add(a);} va_end(ap); for (auto& e : entries_) if (e.kind == 2 && !std::strcmp(e.name, n)) { OMScriptArgs::rewind(); e.a->fire(); return 1; } return 0; }
    const char* getClassName() const { return className_; }
private:
    void remove(const char* n) { for (auto it = entries_.begin(); it != entries_.end(); ++it) if (!std::strcmp(it->name, n)) { delete it->a; delete it->b; entries_.erase(it); return; } }
    std::vector<E> entries_;
    const char* className_ = nullptr;
    static inline char buf_[256];
};
