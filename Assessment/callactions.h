#pragma once
// "VerbAction" (call a script method of an object with stored texts) and
// "PropertyAction" (set a script property of an object). Both make their
// call when started, then finish; a halt makes the call too, without
// "finished".
#include <string>
#include <vector>

#include "Assessment/action.h"

class VerbAction : public Action {
public:
    VerbAction(OMScriptableObject* object, int32_t interruptible, std::string method, std::vector<std::string> arguments);

    void halt() override;
    void start() override;

private:
    void call();

    HeldObject object_;
    std::string method_;
    std::vector<std::string> arguments_;
};

class PropertyAction : public Action {
public:
    PropertyAction(OMScriptableObject* object, std::string property, std::string value, int32_t interruptible);

    void halt() override;
    void start() override;

private:
    void call();

    HeldObject object_;
    std::string property_;
    std::string value_;
};
