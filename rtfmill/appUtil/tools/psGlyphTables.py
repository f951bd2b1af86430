#!/usr/bin/env python3
"""Writes psGlyphTables.cpp: the glyph names of Unicode values, the synonyms
of glyph names, and the built-in encodings of the symbol and dingbat fonts
with the character each of their codes stands for.

Sources (Debian packages aglfn and fonts-urw-base35):
  psGlyphTables.py /usr/share/aglfn /usr/share/fonts/type1/urw-base35 > psGlyphTables.cpp
"""
import sys

agl_dir, urw_dir = sys.argv[1], sys.argv[2]

def read_list(path, name_col, value_col):
    out = []
    for line in open(path, encoding="ascii"):
        if line.startswith("#") or not line.strip():
            continue
        cols = line.strip().split(";")
        values = cols[value_col].split()
        if len(values) != 1:
            continue
        out.append((cols[name_col], int(values[0], 16)))
    return out

aglfn = read_list(agl_dir + "/aglfn.txt", 1, 0)
agl = read_list(agl_dir + "/glyphlist.txt", 0, 1)

# The name of each value: the name for new fonts, else the AFII name that the
# older fonts use (Cyrillic, Hebrew, Arabic). Printable PostScript encodings
# put the plain space and hyphen at the no-break space and the soft hyphen.
name_of = {}
for n, v in aglfn:
    name_of.setdefault(v, n)
for n, v in agl:
    if n.startswith("afii") and v not in name_of:
        name_of[v] = n
# Other values: a name of the full list, the comma-accented letters under the
# names that fonts of the URW kind use.
fallback = {}
for n, v in agl:
    if v in name_of:
        continue
    if v not in fallback or ("commaaccent" in n and "commaaccent" not in fallback[v]):
        fallback[v] = n
name_of.update(fallback)
# The older list gave some names to two values; fonts name both characters so.
for v, n in ((0x00A0, "space"), (0x00AD, "hyphen"), (0x0394, "Delta"), (0x03A9, "Omega"),
             (0x03BC, "mu"), (0x2215, "fraction"), (0x02C9, "macron"), (0x2219, "periodcentered"),
             (0x021A, "Tcommaaccent"), (0x021B, "tcommaaccent")):
    name_of[v] = n
name_of = {v: n for v, n in name_of.items() if 0x20 <= v <= 0xFFFF and not 0xE000 <= v <= 0xF8FF}

# Synonyms: every pair of list names that stand for one covered value, both
# ways, and the X11 keysym names of accented letters.
names_of_value = {}
for n, v in agl + [(name_of[v], v) for v in name_of] + [("uni%04X" % v, v) for v in name_of]:
    if v in name_of:
        names_of_value.setdefault(v, [])
        if n not in names_of_value[v]:
            names_of_value[v].append(n)
x11 = [("Adieresis", "Adiaeresis"), ("Edieresis", "Ediaeresis"), ("Idieresis", "Idiaeresis"),
       ("Odieresis", "Odiaeresis"), ("Udieresis", "Udiaeresis"), ("Ydieresis", "Ydiaeresis"),
       ("adieresis", "adiaeresis"), ("edieresis", "ediaeresis"), ("idieresis", "idiaeresis"),
       ("odieresis", "odiaeresis"), ("udieresis", "udiaeresis"), ("ydieresis", "ydiaeresis"),
       ("Cdotaccent", "Cdot"), ("cdotaccent", "cdot"), ("Dcroat", "Dmacron"), ("Dcroat", "Dslash"),
       ("Dcroat", "Dstroke"), ("Dcroat", "Eth"), ("dcroat", "dmacron"), ("dcroat", "dstroke"),
       ("Lslash", "Lstroke"), ("lslash", "lstroke"), ("Gcommaaccent", "Gcedilla"),
       ("gcommaaccent", "gcedilla"), ("Euro", "euro"), ("space", "nbspace"), ("hyphen", "sfthyphen")]
pairs = set()
for v, names in names_of_value.items():
    for a in names:
        for b in names:
            # uniXXXX names are only ever looked for, never looked up.
            if a != b and not a.startswith("uni"):
                pairs.add((a, b))
for a, b in x11:
    pairs.add((a, b))
    pairs.add((b, a))
# Sorted by the first name in byte order; the alternatives of one name keep the
# order in which the list gives them.
order = {}
for v, names in names_of_value.items():
    for i, n in enumerate(names):
        order.setdefault(n, i)
pairs = sorted(pairs, key=lambda p: (p[0].encode(), order.get(p[1], 99), p[1].encode()))

def afm_encoding(path):
    enc = [None] * 256
    for line in open(path, encoding="latin-1"):
        if not line.startswith("C "):
            continue
        parts = [p.strip() for p in line.split(";")]
        code = int(parts[0].split()[1])
        name = [p.split()[1] for p in parts if p.startswith("N ")]
        if 0 <= code < 256 and name:
            enc[code] = name[0]
    return enc

symbol = afm_encoding(urw_dir + "/StandardSymbolsPS.afm")
dingbats = afm_encoding(urw_dir + "/D050000L.afm")

# The names in the rows, "" where a code has none (nothing to relocate).
ENCODING_NAME_SIZE = 20
def names_array(name, enc):
    assert all(len(n) < ENCODING_NAME_SIZE for n in enc if n)
    out = ["const char %s[256][PS_ENCODING_NAME_SIZE] = {" % name]
    for i in range(0, 256, 8):
        out.append("    " + ", ".join('"%s"' % (n or "") for n in enc[i:i + 8]) + ",")
    out.append("};")
    return "\n".join(out)

# The names are held once each in one text, and the tables give their offsets
# there: a table of pointers would be relocated page by page whenever a
# program holding it starts.
text = []
offset_of = {}
def name_at(name):
    if name not in offset_of:
        offset_of[name] = sum(len(n) + 1 for n in text)
        text.append(name)
    return offset_of[name]
unicode_rows = [(v, name_at(name_of[v])) for v in sorted(name_of)]
synonym_rows = [(name_at(a), name_at(b)) for a, b in pairs]

print("// Generated by tools/psGlyphTables.py from the Adobe Glyph List and the")
print("// URW symbol and dingbat metrics; do not edit by hand.")
print('#include "appUtil/psGlyphTables.h"')
print()
print("const char psGlyphNameText[] =")
for n in text:
    print('    "%s\\0"' % n)
print("    ;")
print()
print("const PsUnicodeGlyphName psUnicodeGlyphNames[] = {")
for v, at in unicode_rows:
    print('    {0x%04x, %d},' % (v, at))
print("};")
print("const int psUnicodeGlyphNameCount = sizeof psUnicodeGlyphNames / sizeof psUnicodeGlyphNames[0];")
print()
print("const PsGlyphSynonym psGlyphSynonyms[] = {")
for a, b in synonym_rows:
    print('    {%d, %d},' % (a, b))
print("};")
print("const int psGlyphSynonymCount = sizeof psGlyphSynonyms / sizeof psGlyphSynonyms[0];")
print()
print(names_array("psSymbolEncodingNames", symbol))
print()
print(names_array("psDingbatEncodingNames", dingbats))

# The character of each code of the two encodings: the Symbol font's glyph
# names are names of the glyph list (a private-use value where the list
# knows only that), the dingbats' of the list of the dingbat font.
agl_values = {}
for n, v in agl:
    agl_values.setdefault(n, v)
dingbat_values = dict(read_list(agl_dir + "/zapfdingbats.txt", 0, 1))
def unicode_array(name, enc, values):
    row = [values.get(n, 0) if n and n != "space" else (0x20 if n == "space" else 0) for n in enc]
    out = ["const unsigned short %s[256] = {" % name]
    for i in range(0, 256, 8):
        out.append("    " + ", ".join("0x%04x" % v for v in row[i:i + 8]) + ",")
    out.append("};")
    return "\n".join(out)

print()
print(unicode_array("psSymbolEncodingUnicode", symbol, agl_values))
print()
print(unicode_array("psDingbatEncodingUnicode", dingbats, dingbat_values))
