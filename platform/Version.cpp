/*
 * Returns the version string fixed at build time by ZMK4_VERSION_STRING.
 */
#include "platform/Version.h"

#include "platform/ProgramVersion.h"

QString programVersion()
{
    return QStringLiteral(ZMK4_VERSION_STRING);
}
