#pragma once

#include <QString>

#include <array>

// One weekday of a shift, in decimal hours. A default-constructed definition is the empty one
// that stands when no shift applies: every time 0, every flag false, every code empty.
struct TShiftDefinition
{
    struct Break
    {
        double von = 0;
        double bis = 0;
        bool bezahlt = false;
        // A window that starts at midnight or earlier is no window.
        bool exists() const { return von > 0; }
    };

    double von = 0;
    double bis = 0;
    std::array<Break, 4> pausen{};
    double ueVor = 0;   // work before this time is overtime
    double ueNach = 0;  // work from this time on is overtime
    QString ueKennz;    // overtime code of bookings in the overtime zones
};
