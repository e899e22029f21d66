/*
 * Owns the one current product descriptor and offers a value of it to scripts. loadDescriptor must
 * run before scripts create an RDescriptorFile, because the factory passes in whatever descriptor
 * is current at that moment and the object does not look it up again.
 */
#include "Assessment/descriptorfile.h"

#include <memory>
#include <vector>

#include "omcomponent.h"
#include "omistreamfile.h"
#include "rscriptload.h"

namespace {

std::unique_ptr<formats::Descriptor> gDescriptor;

OMScriptableObject* makeRDescriptorFile()
{
    return new RDescriptorFile(currentDescriptor());
}

OMComponentRegistration descriptorFileClass("RDescriptorFile", makeRDescriptorFile);

} // namespace

formats::Descriptor* currentDescriptor()
{
    return gDescriptor.get();
}

void loadDescriptor(const char* path)
{
    OMIStreamFile stream(path, -1);
    const std::vector<uint8_t> bytes = RScriptLoad::readStream(stream);
    // Parsing completes before the assignment, so the earlier descriptor stays current until the
    // new one is ready.
    gDescriptor = std::make_unique<formats::Descriptor>(formats::Descriptor::parse({bytes.data(), bytes.size()}));
}

void deleteCurrentDescriptor()
{
    gDescriptor.reset();
}

RDescriptorFile::RDescriptorFile(const formats::Descriptor* descriptor) : descriptor_(descriptor) {}

void RDescriptorFile::declareInterface()
{
    declareProperty("exitButtonID", this, nullptr, &RDescriptorFile::getExitButtonID);
}

void RDescriptorFile::getExitButtonID(OMScriptResult& out)
{
    // The -1 here covers an object made while no descriptor was loaded.
    out.setInt(descriptor_ ? descriptor_->number("ExitButton", 1) : -1);
}
