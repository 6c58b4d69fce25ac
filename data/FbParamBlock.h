#pragma once

#include <QByteArray>

// A parameter block: a version byte, then items of a tag, a length byte and the value.
class TFbParamBlock
{
public:
    explicit TFbParamBlock(char version) { m_bytes.append(version); }
    void add(char tag) { m_bytes.append(tag); }
    void add(char tag, const QByteArray &value)
    {
        m_bytes.append(tag);
        m_bytes.append(char(value.size()));
        m_bytes.append(value);
    }
    void add(char tag, int value)
    {
        m_bytes.append(tag);
        m_bytes.append(char(4));
        for (int i = 0; i < 4; ++i)
            m_bytes.append(char((value >> (8 * i)) & 0xff));
    }
    const char *data() const { return m_bytes.constData(); }
    short size() const { return short(m_bytes.size()); }

private:
    QByteArray m_bytes;
};
