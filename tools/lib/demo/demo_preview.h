#pragma once
// mkdemo --preview DIR OUT: every picture of a demo install as PNG files,
// for people writing demo sources: cel C of ASEQ ID in container PATH (as
// the manifest names it, "/" written "_") as DIR/PATH-ASEQ-ID-C.png, in the
// palette of the container's QVGB of the same id, else the demo palette.
#include <cstddef>
#include <string>

namespace demo {

// False, with the reason, when OUT holds no readable manifest, a container
// or a picture cannot be read, or a file cannot be written.
bool previewDemo(const std::string& out, const std::string& dir, size_t& written, std::string& error);

} // namespace demo
