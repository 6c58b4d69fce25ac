/*
 * Gives the program file's folder by asking Qt's application object.
 */
#include "platform/ExecutableDir.h"

#include <QCoreApplication>

QString executableDir()
{
    return QCoreApplication::applicationDirPath();
}
