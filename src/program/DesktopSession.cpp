/*
 * Prints a message in the local 8-bit encoding and flushes it.
 */
#include "program/DesktopSession.h"

#include <cstdio>

void SayOnStandardError(const QString& text)
{
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}
