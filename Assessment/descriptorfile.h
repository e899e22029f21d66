#pragma once
// The current product descriptor (ZNTDescriptor.txt, parsed by
// formats/descriptor.h) and RDescriptorFile, the script class that shows
// scripts one of its values.
#include "formats/descriptor.h"
#include "omscrptb.h"

// The descriptor start-up loaded; null before it and after shutdown.
formats::Descriptor* currentDescriptor();
// Reads the file whole through a file stream, parses it and makes it the
// current descriptor (deleting the one before).
void loadDescriptor(const char* path);
// Deletes the current descriptor.
void deleteCurrentDescriptor();

// "RDescriptorFile": the read-only property "exitButtonID", the first value
// of the descriptor's ExitButton as a number ("-1" without one). It keeps
// the descriptor that was current when it was made.
class RDescriptorFile : public OMScriptableObject {
public:
    explicit RDescriptorFile(const formats::Descriptor* descriptor);

    OMScriptableObject* clone() override { return nullptr; }
    void stateString(OMScriptResult&) override {}
    // Its one property alone, without the base's interface.
    void declareInterface() override;

private:
    void getExitButtonID(OMScriptResult& out);

    const formats::Descriptor* descriptor_;
};
