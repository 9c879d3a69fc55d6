#include "MalayalamText.h"

namespace unicode {

char16_t glyphCodeOfWindows1252(char16_t c)
{
    if (c < 0x100)
        return c;
    // Windows-1252 at 0x80 to 0x9F; 0x81, 0x8D, 0x8F, 0x90 and 0x9D are unused.
    static const char16_t table[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    for (char16_t i = 0; i < 32; ++i)
        if (table[i] == c)
            return char16_t(0x80 + i);
    return c;
}

} // namespace unicode
