// libFuzzer target: the texts scripts hand the component registry. The first
// line is a class name, the rest a creation string: split into creation
// texts, looked up with loading on demand on, and given to loadModule.
#include <cstdint>
#include <string>

#include "omcomponent.h"
#include "omscrptb.h"
#include "omwinmain.h"

// The fuzzer is not an engine program; nothing runs WinMain.
void (*const OMProgramEntry)() = nullptr;

namespace {

volatile size_t gSink;

class Sample : public OMScriptableObject {
public:
    OMScriptableObject* clone() override
    {
        Sample* copy = new Sample(*this);
        copyInterfaceTo(copy);
        return copy;
    }
    void declareInterface() override { declareProperty("text", this, &Sample::setText, &Sample::getText); }
    void setText(const char* text) { text_ = text; }
    void getText(OMScriptResult& out) { out.set(text_.c_str()); }

private:
    std::string text_;
};

OMScriptableObject* makeSample()
{
    Sample* sample = new Sample;
    // Every creation text is read, as factories do.
    for (int32_t i = 0; i < OMScriptArgs::count(); ++i)
        sample->setText(OMScriptArgs::next());
    gSink = std::string(OMScriptArgs::next()).size();
    return sample;
}

OMComponentRegistration sampleClass("Sample", makeSample);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t newline = input.find('\n');
    const std::string name = input.substr(0, newline);
    const std::string text = newline == std::string::npos ? std::string() : input.substr(newline + 1);

    OMComponentRegistration::setAutoLoad(1);
    gSink = OMComponentRegistration::find(name.c_str());
    OMComponentRegistration::loadModule(name.c_str());
    for (const char* className : {"Sample", name.c_str()}) {
        OMScriptableObject* object = OMComponentRegistration::createFromString(className, text.c_str());
        if (object) {
            object->setProperty("text", text.c_str());
            const char* value = object->getProperty("text");
            gSink = value ? std::string(value).size() : 0;
            delete object->clone();
            delete object;
        }
    }
    OMComponentRegistration::unload(nullptr);
    return 0;
}
