// Script expressions: x+1, a*b and a concatenation evaluated in a loop,
// each timed against the same arithmetic in plain C++ that formats every
// result as text as the variables must ("%ld", "%.15g"). The counter
// "cpp_ratio" is the expressions' time over the plain code's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "rexpr.h"
#include "rvar.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double>(end - start).count();
}

// Runs both callables once per iteration, back to back, so that they meet much the same machine
// state. The middle clock reading ends one span and starts the other. Only the script's span is
// reported as iteration time; the plain one enters through the ratio.
template <class Script, class Plain>
void timeAgainstPlain(benchmark::State& state, Script&& script, Plain&& plain)
{
    double scriptSeconds = 0;
    double plainSeconds = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        script();
        const Clock::time_point middle = Clock::now();
        plain();
        const Clock::time_point end = Clock::now();
        scriptSeconds += secondsSince(start, middle);
        plainSeconds += secondsSince(middle, end);
        state.SetIterationTime(secondsSince(start, middle));
    }
    state.counters["cpp_ratio"] = plainSeconds > 0 ? scriptSeconds / plainSeconds : 0;
}

// The entry is looked up once, before the timed loop, so the timings cover the evaluation and not
// the search of the table by text.
RVar& expression(const char* text)
{
    RVarTable& table = RVarTable::instance();
    return *table.at(table.findOrAdd(text, -1, kRVarExpression));
}

RVar& variable(const char* name) { return *RVarTable::instance().at(RVarTable::instance().add(name)); }

// The result feeds the next pass on both sides: after n iterations x and plainX both hold n, so
// the two format numbers of the same length.
void BM_ExpressionIncrement(benchmark::State& state)
{
    RVarTable::instance().reset();
    RVar& x = variable("x");
    RVar& e = expression("x+1");
    long plainX = 0;
    x.setInteger(0);
    timeAgainstPlain(
        state,
        [&] {
            // A fresh result each pass, so its construction and destruction count in the script's
            // time.
            RVar result;
            RExpression::evaluate(e, result);
            x.setInteger(result.integer());
        },
        [&] {
            char text[32];
            long v = plainX + 1;
            std::snprintf(text, sizeof text, "%ld", v);
            benchmark::DoNotOptimize(text);
            plainX = v;
        });
}

void BM_ExpressionMultiply(benchmark::State& state)
{
    RVarTable::instance().reset();
    variable("a").setText("3.25");
    variable("b").setText("7");
    RVar& e = expression("a*b");
    double a = 3.25, b = 7;
    timeAgainstPlain(
        state,
        [&] {
            RVar result;
            RExpression::evaluate(e, result);
            benchmark::DoNotOptimize(result.text_.data());
        },
        [&] {
            char text[32];
            double product = a * b;
            // Hides the product's value from the optimizer; otherwise the constants 3.25 and 7
            // would let it format 22.75 ahead of time.
            benchmark::DoNotOptimize(product);
            std::snprintf(text, sizeof text, "%.15g", product);
            benchmark::DoNotOptimize(text);
        });
}

void BM_ExpressionConcatenation(benchmark::State& state)
{
    RVarTable::instance().reset();
    variable("s").setText("walk");
    variable("t").setText("ing");
    RVar& e = expression("s+t");
    std::string s = "walk", t = "ing";
    timeAgainstPlain(
        state,
        [&] {
            RVar result;
            RExpression::evaluate(e, result);
            benchmark::DoNotOptimize(result.text_.data());
        },
        [&] {
            // The joined value, "walking", is text already, so this side needs no formatting step.
            std::string joined = s + t;
            benchmark::DoNotOptimize(joined.data());
        });
}

// Manual time makes the library use the span given to SetIterationTime; without it the reported
// time would include the plain half of each iteration too.
BENCHMARK(BM_ExpressionIncrement)->UseManualTime();
BENCHMARK(BM_ExpressionMultiply)->UseManualTime();
BENCHMARK(BM_ExpressionConcatenation)->UseManualTime();

} // namespace

// The engine is linked, never started.
void (*const OMProgramEntry)() = nullptr;

BENCHMARK_MAIN();
