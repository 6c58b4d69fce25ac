#pragma once

#include "platform/PowerOff.h"

// Asks systemd-logind on the system bus to power the machine off, without asking the user.
// It refuses when the user lacks the right; then nothing happens and the result is false.
class TLogindPowerOff : public IPowerOff
{
public:
    bool powerOff() override;
};
