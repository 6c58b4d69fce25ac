/*
 * Kiosk mode depends only on whether the variable exists, whatever its value.
 */
#include "platform/KioskSession.h"

#include <QtGlobal>

bool inKioskSession()
{
    return qEnvironmentVariableIsSet("ZMK4_KIOSK");
}
