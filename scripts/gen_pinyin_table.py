#!/usr/bin/env python3
"""Writes src/core/PinyinTable.cpp: one fixed toneless pinyin reading per double-byte GBK code.

The readings come from the go-pinyin dictionary that Debian ships in the package
golang-github-mozillazg-go-pinyin-dev (a Go map from code point to comma-separated toned readings).
For every GBK code (lead 0x81..0xFE, trail 0x40..0xFE) the character is decoded, its first reading
is taken with tone marks stripped and u-umlaut written as "v", unless OVERRIDES fixes another one.
The table stores a syllable number: the 1-based index into the sorted list of distinct syllables,
0 for no reading. The symbol rows (lead 0xA1..0xA9) hold 0 throughout.

Usage: python3 scripts/gen_pinyin_table.py [--dict PATH] [--output PATH]
Standard library only; the output depends on nothing but the dictionary file.
"""

import argparse
import re
import sys
import unicodedata
from pathlib import Path

DEFAULT_DICT = "/usr/share/gocode/src/github.com/mozillazg/go-pinyin/pinyin_dict.go"
REPO_ROOT = Path(__file__).resolve().parent.parent
DEFAULT_OUTPUT = REPO_ROOT / "src" / "core" / "PinyinTable.cpp"

FIRST_LEAD, LAST_LEAD = 0x81, 0xFE
FIRST_TRAIL, LAST_TRAIL = 0x40, 0xFE
ROWS = LAST_LEAD - FIRST_LEAD + 1
COLUMNS = LAST_TRAIL - FIRST_TRAIL + 1
SYMBOL_LEADS = range(0xA1, 0xA9 + 1)
PER_LINE = 24

# Characters whose fixed reading is not the dictionary's first one.
OVERRIDES = {
    "重": "zhong",
    "长": "zhang",
    "行": "hang",
    "乐": "le",
    "诶": "ei",
    "嘸": "m",
    "咹": "n",
    "嗲": "dia",
    "女": "nv",
    "吕": "lv",
}

ENTRY_RE = re.compile(r'^\s*0x([0-9A-Fa-f]+):\s*"([^"]*)",\s*$')
SYLLABLE_RE = re.compile(r"^[a-z]{1,6}$")


def fail(message):
    print("gen_pinyin_table: " + message, file=sys.stderr)
    sys.exit(1)


def load_dictionary(path):
    readings = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = ENTRY_RE.match(line)
            if m:
                readings[int(m.group(1), 16)] = [r.strip() for r in m.group(2).split(",") if r.strip()]
    if len(readings) < 20000:
        fail("%s holds only %d entries; is it the go-pinyin dictionary?" % (path, len(readings)))
    return readings


def toneless(reading):
    """zhòng -> zhong, lǜ -> lv, ḿ -> m, ê̄ -> e."""
    decomposed = unicodedata.normalize("NFD", reading.lower())
    decomposed = decomposed.replace("u\u0308", "v")
    return "".join(c for c in decomposed if not unicodedata.combining(c))


def decode(lead, trail):
    raw = bytes((lead, trail))
    try:
        char = raw.decode("gbk")
    except UnicodeDecodeError:
        char = None
    try:
        other = raw.decode("cp936")
    except UnicodeDecodeError:
        other = None
    if char != other:
        fail("codecs gbk and cp936 disagree on %02X%02X: %r / %r" % (lead, trail, char, other))
    return char


def is_hanzi(char):
    name = unicodedata.name(char, "")
    return name.startswith("CJK UNIFIED IDEOGRAPH") or name.startswith("CJK COMPATIBILITY IDEOGRAPH")


def is_gb2312_hanzi(lead, trail):
    if not (0xB0 <= lead <= 0xF7 and 0xA1 <= trail <= 0xFE):
        return False
    return not (lead == 0xD7 and trail >= 0xFA)


def reading_of(char, dictionary):
    """Fixed toneless reading of one character, or None."""
    if char in OVERRIDES:
        return OVERRIDES[char]
    entry = dictionary.get(ord(char))
    if not entry:
        # Compatibility ideographs stand for a unified one; read them as that.
        canonical = unicodedata.normalize("NFKC", char)
        if len(canonical) == 1 and canonical != char:
            entry = dictionary.get(ord(canonical))
    if not entry:
        return None
    return toneless(entry[0])


def build(dictionary):
    readings = {}  # (lead, trail) -> syllable text
    gb_missing, ext_missing, ext_total = [], [], 0
    seen_overrides = set()
    for lead in range(FIRST_LEAD, LAST_LEAD + 1):
        for trail in range(FIRST_TRAIL, LAST_TRAIL + 1):
            char = decode(lead, trail)
            gb2312 = is_gb2312_hanzi(lead, trail)
            if char is None:
                if gb2312:
                    fail("GB2312 code %02X%02X does not decode" % (lead, trail))
                continue
            if lead in SYMBOL_LEADS:
                continue
            syllable = reading_of(char, dictionary)
            if char in OVERRIDES:
                seen_overrides.add(char)
            hanzi = is_hanzi(char)
            if hanzi and not gb2312:
                ext_total += 1
            if syllable is None:
                if gb2312:
                    gb_missing.append((lead, trail, char))
                elif hanzi:
                    ext_missing.append((lead, trail, char))
                continue
            if not SYLLABLE_RE.match(syllable):
                fail("reading %r of %s (%02X%02X) is not 1-6 letters a-z" % (syllable, char, lead, trail))
            readings[(lead, trail)] = syllable
    if seen_overrides != set(OVERRIDES):
        fail("override characters outside GBK: %s" % "".join(sorted(set(OVERRIDES) - seen_overrides)))
    return readings, gb_missing, ext_missing, ext_total


def format_cpp(readings, syllables):
    number = {s: i + 1 for i, s in enumerate(syllables)}
    out = []
    out.append("// Generated by scripts/gen_pinyin_table.py from the go-pinyin dictionary")
    out.append("// (Debian package golang-github-mozillazg-go-pinyin-dev). Do not edit by hand:")
    out.append("// change the script and run it again.")
    out.append("")
    out.append('#include "core/PinyinTable.h"')
    out.append("")
    out.append("namespace qv {")
    out.append("")
    out.append("// clang-format off")
    out.append("static const char* const kSyllables[%d] = {" % len(syllables))
    for i in range(0, len(syllables), 10):
        out.append("    " + " ".join('"%s",' % s for s in syllables[i:i + 10]))
    out.append("};")
    out.append("")
    out.append("// Row (lead - 0x%02X), column (trail - 0x%02X); 0 = no reading." % (FIRST_LEAD, FIRST_TRAIL))
    out.append("static const uint16_t kReadings[%d * %d] = {" % (ROWS, COLUMNS))
    values = []
    for lead in range(FIRST_LEAD, LAST_LEAD + 1):
        for trail in range(FIRST_TRAIL, LAST_TRAIL + 1):
            syllable = readings.get((lead, trail))
            values.append(number[syllable] if syllable else 0)
    for i in range(0, len(values), PER_LINE):
        out.append("    " + "".join("%3d," % v for v in values[i:i + PER_LINE]))
    out.append("};")
    out.append("// clang-format on")
    out.append("")
    out.append("int PinyinTable::syllableCount()")
    out.append("{")
    out.append("    return %d;" % len(syllables))
    out.append("}")
    out.append("")
    out.append("int PinyinTable::syllableNumber(unsigned char lead, unsigned char trail)")
    out.append("{")
    out.append("    if (lead < kFirstLead || lead > kLastLead || trail < kFirstTrail || trail > kLastTrail)")
    out.append("        return 0;")
    out.append("    return kReadings[(lead - kFirstLead) * kColumns + (trail - kFirstTrail)];")
    out.append("}")
    out.append("")
    out.append("const char* PinyinTable::syllable(int number)")
    out.append("{")
    out.append("    if (number < 1 || number > syllableCount())")
    out.append("        return nullptr;")
    out.append("    return kSyllables[number - 1];")
    out.append("}")
    out.append("")
    out.append("} // namespace qv")
    return "\n".join(out) + "\n"


def describe(missing):
    return " ".join("%02X%02X %s" % (lead, trail, char) for lead, trail, char in missing)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dict", default=DEFAULT_DICT, help="go-pinyin pinyin_dict.go")
    parser.add_argument("--output", default=str(DEFAULT_OUTPUT), help="C++ file to write")
    args = parser.parse_args()

    dictionary = load_dictionary(args.dict)
    readings, gb_missing, ext_missing, ext_total = build(dictionary)
    syllables = sorted(set(readings.values()))
    if len(syllables) > 0xFFFF:
        fail("too many syllables for uint16_t")

    gb_total = sum(1 for lead in range(0xB0, 0xF8) for trail in range(0xA1, 0xFF)
                   if is_gb2312_hanzi(lead, trail))
    print("dictionary entries:        %d" % len(dictionary))
    print("codes with a reading:      %d" % len(readings))
    print("distinct syllables:        %d" % len(syllables))
    print("GB2312 hanzi without one:  %d of %d" % (len(gb_missing), gb_total))
    print("GBK-extension hanzi without one: %d of %d" % (len(ext_missing), ext_total))
    if ext_missing:
        print("  " + describe(ext_missing))
    if gb_missing:
        fail("GB2312 hanzi without a reading: " + describe(gb_missing))

    text = format_cpp(readings, syllables)
    Path(args.output).write_text(text, encoding="utf-8")
    print("wrote %s" % args.output)


if __name__ == "__main__":
    main()
