#pragma once

#include "core/shared/MySharedData.h"

namespace tarnwick
{

/** Sets the shared sample rate, and the block size when one is given, as the processor that faces the host
    does, and puts the old ones back when it goes. Modulators, per-note ramps and hosted slots count in that
    rate; effects loaded into a slot are prepared at both. Declare it before the processors that read it, so
    that it puts the old values back once their threads have stopped. */
class SharedRate
{
public:
    explicit SharedRate (double rate, int blockSize = 0)
        : shared (getSharedData()),
          previous (shared->deviceSetup.sampleRate.load()),
          previousBlockSize (shared->deviceSetup.bufferSize.load()),
          setsBlockSize (blockSize > 0)
    {
        shared->deviceSetup.sampleRate = rate;

        if (setsBlockSize)
            shared->deviceSetup.bufferSize = blockSize;
    }

    ~SharedRate()
    {
        shared->deviceSetup.sampleRate = previous;

        if (setsBlockSize)
            shared->deviceSetup.bufferSize = previousBlockSize;
    }

private:
    std::shared_ptr<MySharedData> shared;
    double previous;
    int previousBlockSize;
    bool setsBlockSize;
};

} // namespace tarnwick
