#!/usr/bin/env python3
"""Writes skin_colours.tsv: the golden colours of the four skins.

The tables below are written out by hand from the skins' colour tables of the design (theme colour
ids 0 to 174, then the seventeen level-meter colour ids), and resolved here with the framework's
colour arithmetic redone in Python (single-precision factors, channels truncated). Nothing here reads
the C++ sources, so the TSV is an independent check of them.

Columns: id, then the ARGB of each skin: Classic, IceCubes, BloodTech, Dark. Rows -1, 175 and 1000
give the colour of an id outside 0 to 174; meter rows have ids 0x2200001 to 0x2200011.
Run:  python3 tests/data/make_skin_colours.py   (rewrites the TSV next to this script)
"""

import os
import struct

NAMED = {
    "black": 0xff000000, "white": 0xffffffff, "red": 0xffff0000, "darkred": 0xff8b0000,
    "darkgrey": 0xff555555, "grey": 0xff808080, "darkgreen": 0xff006400, "green": 0xff008000,
    "darkcyan": 0xff008b8b, "darkgoldenrod": 0xffb8860b, "yellow": 0xffffff00, "lightblue": 0xffadd8e6,
    "lightcyan": 0xffe0ffff, "lightgoldenrodyellow": 0xfffafad2, "lightgreen": 0xff90ee90,
    "lightgrey": 0xffd3d3d3, "orange": 0xffffa500, "orangered": 0xffff4500, "darkorange": 0xffff8c00,
    "goldenrod": 0xffdaa520, "cornflowerblue": 0xff6495ed,
}
OUT_OF_RANGE = 0xff555555

THEME_TABLE = """
| id | 0 Classic | 1 IceCubes | 2 BloodTech | 3 Dark |
|---|---|---|---|---|
| 0 | ffe2e2e2 | ff3b3b42 | ffb8b8b8 | ffe2e2e2 |
| 1 | ffe2e2e2 | fff2f2fa | fff2f2fa | ffe2e2e2 |
| 2 | 00000000 | 00000000 | 00000000 | 00000000 |
| 3 | bfe0ec65 | bfe0ec65 | bfe0ec65 | bfe0ec65 |
| 4 | 00000000 | 00000000 | 00000000 | 00000000 |
| 5 | yellow | orangered d0.5 | yellow | yellow |
| 6 | lightblue d0.7 | ff4c456b | =63 b0.2 | =63 d0.3 |
| 7 | darkgreen d1 d1 d0.8 | =61 | =61 d0.2 | darkgreen d1 d1 d0.4 |
| 8 | white | white | white | white |
| 9 | lightgrey d0.2 a80 | darkgrey a80 | white a80 | lightgrey d0.2 a80 |
| 10 | darkred | darkred | darkred | darkred |
| 11 | darkgrey | darkgrey | darkgrey | darkgrey |
| 12 | darkgrey d1 d0.6 | darkgrey d1 d0.6 | darkgrey d1 d0.6 | darkgrey d1 d0.6 |
| 13 | red | red | red | red |
| 14 | red | red | red | red |
| 15 | darkgrey | darkgrey | darkgrey | darkgrey |
| 16 | darkgrey d0.4 | darkgrey d0.4 | darkgrey d0.4 | darkgrey d0.4 |
| 17 | 00000000 | 00000000 | 00000000 | 00000000 |
| 18 | black | 661a1a26 | 661a1a26 | black |
| 19 | white | white | white | white |
| 20 | darkcyan | darkcyan | orangered | darkcyan |
| 21 | grey | grey | grey | grey |
| 22 | lightgrey | lightgrey | lightgrey | lightgrey |
| 23 | 00000000 | 00000000 | 00000000 | 00000000 |
| 24 | red | red | red | red |
| 25 | ff8c9999 | a6333333 | 80cccccc | ff8c9999 |
| 26 | b233cc66 | cc52bff0 | orange d0.5 | b233cc66 |
| 27 | b2ffffff | white | orange | b2ffffff |
| 28 | darkgoldenrod | yellow d0.3 | darkgoldenrod | darkgoldenrod |
| 29 | yellow | yellow | yellow | yellow |
| 30 | ff4066b2 | 804080e6 | ff330000 | ff4066b2 |
| 31 | ff8c8ce6 | ff4080e6 | ff661a00 | ff8c8ce6 |
| 32 | ffe6e6ff | fff2f2fa | =63 | ffe6e6ff |
| 33 | ff1a1a1a | ffd1d4db | =65 | ff1a1a1a |
| 34 | ff808c8c | ffe6f2f2 | ff999999 | =58 b0.6 |
| 35 | ff1a1a26 | ffccccd9 | ff000000 | =59 b0.1 |
| 36 | ff99a6a6 | ffb2bfbf | ffb2b2b2 | ff99a6a6 |
| 37 | ff333340 | ff9999a6 | ff1a1a1a | ff333340 |
| 38 | ff000000 | ff000000 | ff000000 | ff000000 |
| 39 | 1ab2b2b2 | 1ab2b2b2 | 1accb2b2 | 1ab2b2b2 |
| 40 | 66b2b2b2 | 66b2b2b2 | 66ccb2b2 | 66b2b2b2 |
| 41 | ff999999 | ff999999 | ff6b0000 | ff999999 |
| 42 | ff808080 | ff808080 | ff996666 | ff808080 |
| 43 | ff262626 | ff262626 | ff330000 | ff262626 |
| 44 | 59b2e6ff | 59b2e6ff | 59f27814 | 59b2e6ff |
| 45 | bfb2e6ff | bfb2e6ff | bfffffe6 | bfb2e6ff |
| 46 | ffb2e6ff | ffb2e6ff | ffff8c00 | ffb2e6ff |
| 47 | ffccccff | ffccccff | ffffffb2 | ffccccff |
| 48 | ff1a66b2 | ff1a66b2 | fff24514 | ff1a66b2 |
| 49 | ff000000 | ff000000 | ff000000 | ff000000 |
| 50 | ff2a3032 | ff535356 | =62 | ff2a3032 |
| 51 | ff141516 | ff48494b | =62 | ff141516 |
| 52 | 4f616d7e | =57 | =57 | =57 |
| 53 | bd03070a | =58 | =58 | =58 |
| 54 | ffe2e2e2 | =0 | =0 | ffe2e2e2 |
| 55 | ffe2e2e2 | ff3b3b42 | ff3b3b42 | ffe2e2e2 |
| 56 | 1acccccc | 1a1a1a1a | 33cccc99 | 1acccccc |
| 57 | ff56646c | fff2f2fa | ff2b2e30 | ff2b3134 |
| 58 | ff232527 | ffd1d4db | ff292b30 | ff2e2a37 |
| 59 | ff3a4145 | fff2f2fa | =57 b0.2 | ff000000 |
| 60 | ff33393c | ffd1d4db | =58 b0.2 | ff000000 |
| 61 | ff1a1a1f | ffadc9e6 | ff1c0f0f | ff000000 |
| 62 | ff0d140d | ff1a2633 | =61 d0.7 | ff000000 |
| 63 | ff66e61a | ff33334c | ffd12108 | ff61e6c2 |
| 64 | ff1a4ce6 | ff6666e6 | ffe6b20d | ff1a4ce6 |
| 65 | 4c66e61a | 4c33334c | =63 d0.5 | ff2e8080 |
| 66 | 801a4ce6 | 4c6666e6 | =64 d0.5 | =64 a99 |
| 67 | ffffffff | ffffffff | ffffffff | ffffffff |
| 68 | ff3e3e3e | =94 | =94 | =57 |
| 69 | ff334761 | =94 | =94 | =57 |
| 70 | ff68493e | =94 | =94 | =57 |
| 71 | ff2d5f33 | =94 | =94 | =57 |
| 72 | ff7d7d3b | =94 | =94 | =57 |
| 73 | ff73376c | =94 | =94 | =57 |
| 74 | ff3d6065 | =94 | =94 | =57 |
| 75 | ffffffff | ffffffff | ffffffff | ffffffff |
| 76 | ff000000 | ff000000 | ff000000 | ff000000 |
| 77 | ff1a1a1a | =62 | =51 | ff000d0d |
| 78 | =77 | =77 | =77 | =77 |
| 79 | ff212527 | =62 | =51 | ff0b0b0b |
| 80 | ff212527 | =62 | =79 | ff0b0b0b |
| 81 | ff212527 | =62 | =79 | ff0b0b0b |
| 82 | 4fa2a7b5 | =57 | =57 | =57 |
| 83 | bd141618 | =58 | =58 | =58 |
| 84 | ffcccccc | ff333380 | =1 | ffcccccc |
| 85 | ffb2b21a | ffffffff | ffffffff | ffb2b21a |
| 86 | ffff0000 | ffff0000 | ffff0000 | ffff0000 |
| 87 | ff00ff00 | ff00ff00 | ff00ff00 | ff00ff00 |
| 88 | ffffffff | ffffffff | ffffffff | ffffffff |
| 89 | ffffff00 | ffffff00 | ffffff00 | ffffff00 |
| 90 | ff3b3b40 | ff3b3b40 | ff3b3b40 | ff3b3b40 |
| 91 | ff1a4cb2 | =63 | =63 | ff0d1f66 |
| 92 | 4c1a4cb2 | =65 | =65 | 4c407399 |
| 93 | ff777777 | ff777777 | ff777777 | ff777777 |
| 94 | ff181f22 | ffd1d4db | ff52545c | ff181f22 |
| 95 | =57 | =57 | =57 | =57 |
| 96 | =58 | =58 | =58 | =58 |
| 97 | lightblue | white | white | lightblue |
| 98 | ff0d140d | =61 | =61 | ff0d140d |
| 99 | ff545459 | ff666666 | ff666666 | ff545459 |
| 100 | ff87878c | ff999999 | ff999999 | ff87878c |
| 101 | 8021522e | =61 b0.4 | =61 b0.4 | 8021522e |
| 102 | ffa1a1f2 | =63 | =63 | ff1a808c |
| 103 | ffd4d4f2 | =65 | =65 | b21a808c |
| 104 | bd142b47 | =57 | =57 | =57 |
| 105 | 43121314 | =58 | =58 | =58 |
| 106 | ff21218c | =65 | =65 | 994a6180 |
| 107 | ff87a1f2 | =63 | =63 | ff94c2ff |
| 108 | ff545454 | ff545454 | ff545454 | ff545454 |
| 109 | =0 | =0 | =0 | =0 |
| 110 | bd1c341a | =57 | =57 | =57 |
| 111 | 4307200a | =58 | =58 | =58 |
| 112 | =77 | =77 | =77 | =57 |
| 113 | =77 | =77 | =77 | =58 |
| 114 | =77 | =77 | =77 | =57 |
| 115 | =77 | =77 | =77 | =58 |
| 116 | ff7e7e60 | =68 | =68 | ff7e7e60 |
| 117 | ff8a9362 | =68 | =68 | ff8a9362 |
| 118 | ff9a9a90 | =68 | =68 | ff9a9a90 |
| 119 | ff323e44 | =57 | =57 | =57 |
| 120 | black | =62 | =62 | black |
| 121 | ff3a454f | =57 | =57 | =57 |
| 122 | ff121417 | =58 | =58 | =58 |
| 123 | 90bc6445 | =68 | =68 | =171 a80 |
| 124 | 80bc6445 | =68 | =68 | =171 a73 |
| 125 | 70bc6445 | =68 | =68 | =171 a66 |
| 126 | 60bc6445 | =68 | =68 | =171 a59 |
| 127 | 50bc6445 | =68 | =68 | =171 a4c |
| 128 | ff002a32 | =68 | =68 | =167 a80 |
| 129 | f0002a32 | =68 | =68 | =167 a73 |
| 130 | e0002a32 | =68 | =68 | =167 a66 |
| 131 | d0002a32 | =68 | =68 | =167 a59 |
| 132 | c0002a32 | =68 | =68 | =167 a4c |
| 133 | =77 | =77 | =77 | =57 |
| 134 | =77 | =77 | =77 | =58 |
| 135 | 90bc6445 | =68 | =68 | =165 a80 |
| 136 | 80bc6445 | =68 | =68 | =165 a73 |
| 137 | 70bc6445 | =68 | =68 | =165 a66 |
| 138 | ff002a32 | =68 | =68 | ff002a32 |
| 139 | 50bc6445 | =61 | =61 | =57 |
| 140 | ff141516 | =61 | =61 | =58 |
| 141 | ff3f4446 | =57 | =57 | =57 |
| 142 | ff4c5457 | =58 | =58 | =58 |
| 143 | 50bc6445 | =61 | =61 | =57 |
| 144 | ff141516 | =61 | =61 | =58 |
| 145 | ff3f4446 | =57 | =57 | =57 |
| 146 | ff4c5457 | =58 | =58 | =58 |
| 147 | 50bc6445 | =61 | =61 | =57 |
| 148 | ff141516 | =61 | =61 | =58 |
| 149 | ff3f4446 | =57 | =57 | =57 |
| 150 | ff4c5457 | =58 | =58 | =58 |
| 151 | 50bc6445 | =61 | =61 | =57 |
| 152 | ff141516 | =61 | =61 | =58 |
| 153 | ff3f4446 | =57 | =57 | =57 |
| 154 | ff4c5457 | =58 | =58 | =58 |
| 155 | lightgoldenrodyellow | darkgrey | lightgoldenrodyellow | lightgoldenrodyellow |
| 156 | yellow a4c | yellow a4c | yellow a4c | =63 d0.2 a33 |
| 157 | white a80 | =65 | =65 | white a80 |
| 158 | white a0d | =65 a0d | =65 a0d | white a0d |
| 159 | orange d0.4 a80 | =64 | =64 | =107 d0.2 |
| 160 | white | white | white | white |
| 161 | lightgreen d0.7 | =63 | =63 | =63 d0.2 |
| 162 | black | black a80 | black a80 | black |
| 163 | yellow a4c | yellow a66 | yellow a66 | =63 d0.2 a33 |
| 164 | lightblue a4c | =64 a66 | =64 a66 | lightblue a4c |
| 165 | lightcyan | =63 | =63 | =63 d0.2 |
| 166 | =0 | ff002a32 | ff002a32 | =0 |
| 167 | cccccccc | =63 | =63 | =107 |
| 168 | cornflowerblue a59 | =65 a66 | =65 a66 | =107 a99 |
| 169 | yellow a4c | yellow a4c | yellow a4c | yellow a4c |
| 170 | lightblue a4c | =64 a66 | =64 a66 | lightblue a4c |
| 171 | lightcyan | =63 | =63 | ffb2ffcc |
| 172 | ff002a32 | ff002a32 | ff002a32 | ff002a32 |
| 173 | lightcyan | lightcyan | lightcyan | lightcyan |
| 174 | yellow acc | yellow acc | yellow acc | yellow acc |
"""

METER_TABLE = """
| id | 0 Classic | 1 IceCubes | 2 BloodTech | 3 Dark |
|---|---|---|---|---|
| 0x2200001 | lightgrey | lightgrey | lightgrey | lightgrey |
| 0x2200002 | darkgrey | darkgrey | darkgrey | darkgrey |
| 0x2200003 | lightgrey | lightgrey | lightgrey | lightgrey |
| 0x2200004 | 00000000 | 00000000 | 00000000 | 00000000 |
| 0x2200005 | black | black | black | black |
| 0x2200006 | ff0b0b0b | theme 79 | ff0b0b0b | ff0b0b0b |
| 0x2200007 | red a33 | goldenrod a33 | red a33 | red a33 |
| 0x2200008 | green | theme 61 a4c | theme 61 a4c | theme 63 |
| 0x2200009 | black | black | black | black |
| 0x220000a | ff090909 | theme 62 | theme 62 | ff090909 |
| 0x220000b | lightgrey | theme 63 | theme 63 | lightgrey |
| 0x220000c | orange a4c | theme 64 a80 | theme 64 a80 | orange a4c |
| 0x220000d | darkred a4c | theme 64 | theme 64 | darkred a4c |
| 0x220000e | darkgreen d0.1 a99 | theme 63 a80 | theme 63 a80 | theme 63 a99 |
| 0x220000f | lightgoldenrodyellow d0.1 a99 | theme 63 | theme 63 | lightgoldenrodyellow d0.1 a99 |
| 0x2200010 | darkred d0.1 a99 | theme 64 | theme 64 | darkred d0.1 a99 |
| 0x2200011 | darkorange a33 | goldenrod a33 | darkorange a33 | darkorange a33 |
"""


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def scale_factor(amount):
    # The framework computes 1 / (1 + amount) in single precision.
    return f32(f32(1.0) / f32(f32(1.0) + f32(amount)))


def channels(argb):
    return (argb >> 24) & 255, (argb >> 16) & 255, (argb >> 8) & 255, argb & 255


def pack(a, r, g, b):
    return (a << 24) | (r << 16) | (g << 8) | b


def darker(argb, amount):
    a, r, g, b = channels(argb)
    f = scale_factor(amount)
    return pack(a, *(int(f32(f * c)) for c in (r, g, b)))


def brighter(argb, amount):
    a, r, g, b = channels(argb)
    f = scale_factor(amount)
    return pack(a, *(int(f32(255.0 - f32(f * (255 - c)))) for c in (r, g, b)))


def parse(text):
    rows = {}
    for line in text.strip().splitlines()[2:]:
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        rows[cells[0]] = cells[1:]
    return rows


def resolve(entry, lookup):
    words = entry.replace("theme ", "=").split()
    head = words[0]
    if head.startswith("="):
        colour = lookup(int(head[1:]))
    elif head in NAMED:
        colour = NAMED[head]
    else:
        assert len(head) == 8, entry
        colour = int(head, 16)
    for word in words[1:]:
        kind, value = word[0], word[1:]
        if kind == "d":
            colour = darker(colour, float(value))
        elif kind == "b":
            colour = brighter(colour, float(value))
        elif kind == "a":
            colour = (colour & 0x00ffffff) | (int(value, 16) << 24)
        else:
            raise ValueError(entry)
    return colour


def main():
    theme = parse(THEME_TABLE)
    meter = parse(METER_TABLE)
    assert len(theme) == 175 and len(meter) == 17
    resolved = [dict() for _ in range(4)]

    def lookup(skin):
        def get(colour_id):
            if not 0 <= colour_id <= 174:
                return OUT_OF_RANGE
            if colour_id not in resolved[skin]:
                resolved[skin][colour_id] = resolve(theme[str(colour_id)][skin], get)
            return resolved[skin][colour_id]
        return get

    lines = ["id\tclassic\ticecubes\tbloodtech\tdark"]
    for colour_id in [-1] + list(range(175)) + [175, 1000]:
        lines.append("\t".join([str(colour_id)] + ["%08x" % lookup(s)(colour_id) for s in range(4)]))
    for key, entries in meter.items():
        lines.append("\t".join([key] + ["%08x" % resolve(entries[s], lookup(s)) for s in range(4)]))

    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "skin_colours.tsv")
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
