#pragma once

#include <QString>

// The kinds of activity (TATART) that the dialogue tells apart: production (P) and
// time-and-material work (R) are reported on orders, offer work (O) on offers, internal work (I)
// on neither. Other kinds (absences) are only accepted with the switch /abwesend.
namespace ActivityKind {

inline bool onOrders(const QString &art)
{
    return art == u"P" || art == u"R";
}

inline bool onOffers(const QString &art)
{
    return art == u"O";
}

inline bool timeAndMaterial(const QString &art)
{
    return art == u"R";
}

inline bool known(const QString &art)
{
    return onOrders(art) || onOffers(art) || art == u"I";
}

} // namespace ActivityKind
