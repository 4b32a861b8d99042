#pragma once

#include "core/shared/MySharedData.h"

namespace tarnwick
{

/** Sets the shared sample rate, as the processor that faces the host does, and puts the old one back when
    it goes. Modulators, per-note ramps and hosted slots count in that rate. Declare it before the processors
    that read it, so that it puts the old rate back once their threads have stopped. */
class SharedRate
{
public:
    explicit SharedRate (double rate) : shared (getSharedData()), previous (shared->deviceSetup.sampleRate.load())
    {
        shared->deviceSetup.sampleRate = rate;
    }

    ~SharedRate() { shared->deviceSetup.sampleRate = previous; }

private:
    std::shared_ptr<MySharedData> shared;
    double previous;
};

} // namespace tarnwick
