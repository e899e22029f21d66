#pragma once
// RTBitmap: one BITMAP resource shown unscaled at the top-left corner of a
// rectangle and cut off at its edges. It takes no clicks: they go to the
// trinket below.
#include <cstdint>
#include <memory>

#include "omrect.h"
#include "omtrinket.h"

class OMBitmap;

class RTBitmap : public OMTrinket {
public:
    // Null world: the default one.
    RTBitmap(const OMRect& rect, uint16_t id, OMTrinketWorld* world = nullptr);
    ~RTBitmap() override;

    OMScriptableObject* clone() override { return nullptr; }
    void stateString(OMScriptResult& out) override;
    void updateZOrder() override {}
    void offsetBy(int32_t& dx, int32_t& dy) override {}
    void draw() override;

    uint16_t getResourceId() const { return id_; }
    int32_t isClipped() const { return clipped_; }

    // The script factory: "LEFT TOP RIGHT BOTTOM ID".
    static OMScriptableObject* create();

private:
    uint16_t id_;
    std::unique_ptr<OMBitmap> bitmap_;
    int32_t clipped_ = 0;
};
