#pragma once

#include <QString>

// A modal lookup that lets the user pick one record and hands its key back.
class IKeySearch
{
public:
    virtual ~IKeySearch() = default;
    // key carries the key to start from (may be empty) and returns the chosen key or an empty
    // text; the result tells whether the user confirmed.
    virtual bool GetKey(QString &key) = 0;
};
