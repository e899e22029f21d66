#pragma once
// The stage of "qvmps run": a trinket world over (0, 0, 640, 480) at the
// screen's top-left corner (so timeline points are stage points), of the
// given colour depth, with the base background provider, shown, the
// default world. With the test classes
// the script class "TestBox" exists while the stage does:
//     b=TestBox X Y WIDTH HEIGHT INDEX
// fills its bounds with that palette index and has only the base script
// interface.
#include <memory>

class OMComponentRegistration;
class OMTrinketWorld;

class QvmpsStage {
public:
    // Needs the application object.
    explicit QvmpsStage(bool testClasses, int depth = 8);
    ~QvmpsStage();
    QvmpsStage(const QvmpsStage&) = delete;
    QvmpsStage& operator=(const QvmpsStage&) = delete;

    OMTrinketWorld& world() { return *world_; }

private:
    std::unique_ptr<OMTrinketWorld> world_;
    std::unique_ptr<OMComponentRegistration> testBox_;
};
