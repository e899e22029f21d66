#include "host/ui/loop_nesting.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/system/write_all.h"

namespace host {

namespace {

struct Nesting {
    // Window procedures running.
    int32_t procedures = 0;
    // The procedure depth of the main loop's retrievals; -1 outside its mark.
    int32_t mainLevel = -1;
    // The retrieval under way is a nested loop's.
    bool retrievalNested = false;
    // Objects whose code runs, innermost last.
    std::vector<const void*> running;
};

Nesting& nesting()
{
    // Leaked on purpose: a destructor at exit may still ask.
    static Nesting& n = *new Nesting();
    return n;
}

} // namespace

MainLoopRetrieval::MainLoopRetrieval() : saved_(nesting().mainLevel)
{
    nesting().mainLevel = nesting().procedures;
}

MainLoopRetrieval::~MainLoopRetrieval()
{
    nesting().mainLevel = saved_;
}

bool insideNestedLoop()
{
    return nesting().retrievalNested;
}

RetrievalScope::RetrievalScope() : saved_(nesting().retrievalNested)
{
    Nesting& n = nesting();
    n.retrievalNested = n.mainLevel < 0 || n.procedures != n.mainLevel;
}

RetrievalScope::~RetrievalScope()
{
    nesting().retrievalNested = saved_;
}

ProcedureScope::ProcedureScope()
{
    ++nesting().procedures;
}

ProcedureScope::~ProcedureScope()
{
    --nesting().procedures;
}

OwnCodeRunning::OwnCodeRunning(const void* object)
{
    nesting().running.push_back(object);
}

OwnCodeRunning::~OwnCodeRunning()
{
    nesting().running.pop_back();
}

bool ownCodeRunning(const void* object)
{
    const std::vector<const void*>& running = nesting().running;
    return object && std::find(running.begin(), running.end(), object) != running.end();
}

void checkNotRunning(const void* object, const char* what)
{
    if (!ownCodeRunning(object))
        return;
    const std::string said =
        std::string(program_invocation_short_name) + ": " + what + " deleted while its own code runs\n";
    writeAll(STDERR_FILENO, said.data(), said.size());
    std::abort();
}

} // namespace host
