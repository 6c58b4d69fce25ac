#pragma once

#include "platform/PowerOff.h"

// Stands in for the operating system's power-off: counts the requests, never switches off.
class TPowerOffRecorder : public IPowerOff
{
public:
    bool powerOff() override
    {
        ++calls;
        return accept;
    }

    int calls = 0;
    // Whether the system accepts the request.
    bool accept = true;
};
