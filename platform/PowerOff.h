#pragma once

// Switches the computer off. Tests replace it with a recorder.
class IPowerOff
{
public:
    virtual ~IPowerOff() = default;
    // Whether the system accepted the request; the machine goes down shortly after.
    virtual bool powerOff() = 0;
};
