#pragma once
// Module records: each engine module registers its start and clean-up
// functions with one static record, before WinMain runs.

typedef void (*OMModuleFunction)();

class OMModule {
public:
    // Stores the functions (either may be null) and appends this record to
    // the module list, which the first record creates.
    OMModule(OMModuleFunction start, OMModuleFunction cleanup);

    OMModuleFunction start() const { return start_; }
    OMModuleFunction cleanup() const { return cleanup_; }

private:
    OMModuleFunction start_;
    OMModuleFunction cleanup_;
};
