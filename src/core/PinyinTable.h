#pragma once

#include <cstdint>

namespace qv {

// One fixed toneless pinyin reading for every double-byte GBK code, as a syllable number:
// 1..syllableCount() indexes the sorted syllable list, 0 means "no reading" (symbols, unassigned
// codes, the few extension characters without an entry). The data lives in PinyinTable.cpp,
// which scripts/gen_pinyin_table.py generates.
class PinyinTable
{
public:
    static constexpr unsigned char kFirstLead = 0x81;
    static constexpr unsigned char kLastLead = 0xFE;
    static constexpr unsigned char kFirstTrail = 0x40;
    static constexpr unsigned char kLastTrail = 0xFE;
    static constexpr int kRows = kLastLead - kFirstLead + 1;
    static constexpr int kColumns = kLastTrail - kFirstTrail + 1;

    // Number of distinct syllables.
    static int syllableCount();
    // Syllable number stored for the code lead:trail; 0 outside the table.
    static int syllableNumber(unsigned char lead, unsigned char trail);
    // Lower-case syllable ("zhong", "lv") for 1..syllableCount(), nullptr otherwise.
    static const char* syllable(int number);
};

} // namespace qv
