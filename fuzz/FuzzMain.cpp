// One libFuzzer target; ZUNDRA_FUZZ_TARGET names the parser it drives.
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const auto* target = zundra_fuzz::findTarget (ZUNDRA_FUZZ_TARGET);
    target->run (data, size);
    return 0;
}
