/*
 * Reads the status vector a library call filled: contains() walks its argument entries looking for
 * an error or warning code, and text() lets fb_interpret turn it into message lines.
 */
#include "data/FbStatus.h"

#include <QStringList>

bool TFbStatus::contains(ISC_STATUS code) const
{
    const ISC_STATUS *p = m_vector;
    while (*p != isc_arg_end) {
        const ISC_STATUS kind = *p++;
        if ((kind == isc_arg_gds || kind == isc_arg_warning) && *p == code)
            return true;
        // A counted string takes two entries, its length and its address.
        p += kind == isc_arg_cstring ? 2 : 1;
    }
    return false;
}

QString TFbStatus::text() const
{
    QStringList lines;
    const ISC_STATUS *p = m_vector;
    char buffer[1024];
    // fb_interpret moves p forward through the vector and yields each message in turn until none
    // is left.
    while (fb_interpret(buffer, sizeof buffer, &p) > 0)
        lines << QString::fromLocal8Bit(buffer);
    return lines.join(QStringLiteral("; "));
}
