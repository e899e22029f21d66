// The reporting entries of the reporter tests' product plug-ins (FAKE.pol,
// NOZNT.pol).
#include <cstdint>

// Two reporting entries: the version into the pointer given, and one that
// checks that nine pointer-sized arguments arrive in order.
extern "C" __attribute__((visibility("default"))) int32_t Vardo_GetVersion(intptr_t out)
{
    *reinterpret_cast<int32_t*>(out) = 0x0102;
    return 0;
}

extern "C" __attribute__((visibility("default"))) int32_t Vardo_TrackingGetProgress(intptr_t out, intptr_t a2,
                                                                                   intptr_t a3, intptr_t a4,
                                                                                   intptr_t a5, intptr_t a6,
                                                                                   intptr_t a7, intptr_t a8,
                                                                                   intptr_t a9)
{
    const intptr_t args[] = {a2, a3, a4, a5, a6, a7, a8, a9};
    int64_t digits = 0;
    for (intptr_t a : args)
        digits = digits * 10 + a;
    *reinterpret_cast<int64_t*>(out) = digits;
    return 9;
}
