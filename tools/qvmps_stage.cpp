/*
 * Sets up the world that a script's objects live in and, on request, a script class whose objects
 * fill a rectangle with one colour. The registration holds a factory, which reads its numbers from
 * the script's arguments and places the new box in the default world. The stage owns both the
 * world and the registration.
 */
#include "qvmps_stage.h"

#include <cstdlib>

#include "omcanvs.h"
#include "omcomponent.h"
#include "ompalurl.h"
#include "omscriptargs.h"
#include "omtrinket.h"
#include "omtworld.h"

namespace {

// A box of one palette index, redrawn exactly where it is damaged.
class TestBox : public OMTrinket {
public:
    // An index outside 0 to 255 becomes 0. The bounds take edges, not sizes: x 10 with width 20
    // puts the right edge at 30.
    TestBox(int32_t x, int32_t y, int32_t width, int32_t height, int32_t index)
        : OMTrinket(OMTrinketWorld::getDefaultWorld(), 2), index_(index < 0 || index > 255 ? 0 : index)
    {
        setBounds(x, y, x + width, y + height);
    }
    TestBox(const TestBox& other) : OMTrinket(other), index_(other.index_) {}

    OMScriptableObject* clone() override
    {
        auto* copy = new TestBox(*this);
        copyInterfaceTo(copy);
        return copy;
    }
    void draw() override
    {
        OMCanvas* canvas = getCanvas();
        canvas->setFilled(1);
        canvas->setFramed(0);
        canvas->setFillColor(OMColor(index_));
        canvas->drawRect(getBounds());
    }

private:
    int32_t index_;
};

int32_t nextNumber()
{
    return OMScriptCoordinate(OMScriptArgs::next());
}

OMScriptableObject* makeTestBox()
{
    if (!OMTrinketWorld::getDefaultWorld())
        return nullptr;
    // These initialisers run left to right, so the numbers are taken in script order. As arguments
    // of one constructor call their order would be unspecified; only the fifth is read there,
    // after the other four.
    const int32_t x = nextNumber(), y = nextNumber(), width = nextNumber(), height = nextNumber();
    return new TestBox(x, y, width, height, nextNumber());
}

} // namespace

QvmpsStage::QvmpsStage(bool testClasses, int depth)
    : world_(std::make_unique<OMTrinketWorld>(OMRect(0, 0, 640, 480), new OMPaletteURL, 0, -1, -1, depth, 0))
{
    world_->activate();
    if (testClasses)
        testBox_ = std::make_unique<OMComponentRegistration>("TestBox", &makeTestBox);
}

QvmpsStage::~QvmpsStage()
{
    // The class is withdrawn before the world its factory needs is destroyed.
    testBox_.reset();
    world_.reset();
}
