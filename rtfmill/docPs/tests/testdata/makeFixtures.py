#!/usr/bin/env python3
"""Writes the RTF fixtures of the PostScript tests:
  pictures.rtf  Latin text, a header with the page number, tab leaders, a
                table with borders and shading, a JPEG, a PNG, a metafile
                picture, a metafile that holds a single bitmap, drawing shapes
                and a hyperlink.
  badinput.rtf  a JPEG and a PNG that do not decode, a metafile with hostile
                records, an EMF picture, and text around them.
The pictures are made with ImageMagick (convert); the metafile is
../../../appFrame/tests/testdata/drawing.wmf.
Run it from this folder: python3 makeFixtures.py
"""
import struct
import subprocess

def magick(spec, fmt):
    return subprocess.run(["convert", "-size", "48x32", spec, "-strip", fmt + ":-"],
                          check=True, capture_output=True).stdout

def hexlines(data):
    h = data.hex()
    return "\n".join(h[i:i + 64] for i in range(0, len(h), 64))

def pict(kind, data, extra):
    return "{\\pict\\%s%s\n%s}" % (kind, extra, hexlines(data))

def wmf(records):
    body = b"".join(records) + struct.pack("<IH", 3, 0)
    size = (18 + len(body)) // 2
    largest = max(len(r) for r in records) // 2
    return struct.pack("<HHHIHIH", 1, 9, 0x300, size, 0, largest, 0) + body

def record(function, payload):
    if len(payload) % 2:
        payload += b"\0"
    return struct.pack("<IH", 3 + len(payload) // 2, function) + payload

def single_bitmap_wmf():
    # 4 x 2 pixels, 24 bits: a red, green, blue, black row over a white row.
    w, h = 4, 2
    header = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, 0, 0, 0, 0, 0)
    rows = [b"\xff\xff\xff" * 4, b"\x00\x00\xff\x00\xff\x00\xff\x00\x00\x00\x00\x00"]
    dib = header + b"".join(rows)  # bottom row first; 12 bytes a row, no padding needed
    payload = struct.pack("<IH", 0x00CC0020, 0) + struct.pack("<8h", h, w, 0, 0, 32, 64, 0, 0) + dib
    return wmf([record(0x0103, struct.pack("<h", 8)), record(0x0F43, payload)])

def hostile_wmf():
    # A record that claims more than the file holds, a polyline with a huge
    # count, and a font record cut short.
    recs = [record(0x0325, struct.pack("<h", 30000) + b"\x01\x00" * 4),
            record(0x02FB, b"\x10\x00"),
            struct.pack("<IH", 0x7FFFFFF0, 0x0324)]
    return struct.pack("<HHHIHIH", 1, 9, 0x300, 100, 0, 100, 0) + b"".join(recs)

jpeg = magick("gradient:red-blue", "jpg")
png = magick("gradient:green-yellow", "png")
drawing = open("../../../appFrame/tests/testdata/drawing.wmf", "rb").read()

head = ("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}"
        "{\\f1\\fswiss Arial;}}\n"
        "{\\colortbl;\\red200\\green0\\blue0;\\red0\\green0\\blue180;\\red210\\green230\\blue250;"
        "\\red255\\green250\\blue200;}\n"
        "{\\info{\\title Pictures and tables}{\\author Folivo tests}}\n")

def shape(left, top, right, bottom, props):
    sp = "".join("{\\sp{\\sn %s}{\\sv %s}}" % p for p in props)
    return ("{\\shp{\\*\\shpinst\\shpleft%d\\shptop%d\\shpright%d\\shpbottom%d"
            "\\shpbxmargin\\shpbypage\\shpwr3%s}}" % (left - 1800, top, right - 1800, bottom, sp))

pictures = head + (
    "{\\header \\pard\\qc\\f1\\fs18 Page {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}} of the tests\\par}\n"
    "\\pard\\f0\\fs24 The quick brown fox jumps over the lazy dog. {\\b Bold}, {\\i italic}, "
    "{\\ul underlined}, {\\strike struck} and {\\cf1 red} words; caf\\'e9 and na\\'efve.\\par\n"
    "\\pard\\tqr\\tldot\\tx8000 Contents, with a dotted leader\\tab 12\\par\n"
    "\\pard\\tqr\\tlhyph\\tx8000 And a dashed one\\tab 34\\par\n"
    "\\pard\\sb120 A table with borders and shading:\\par\n"
    "\\trowd\\trgaph108"
    "\\clbrdrt\\brdrs\\brdrw20\\clbrdrl\\brdrs\\brdrw20\\clbrdrb\\brdrs\\brdrw20\\clbrdrr\\brdrs\\brdrw20"
    "\\clcbpat3\\cellx3000"
    "\\clbrdrt\\brdrs\\brdrw20\\clbrdrl\\brdrs\\brdrw20\\clbrdrb\\brdrs\\brdrw20\\clbrdrr\\brdrs\\brdrw20"
    "\\cellx6000\n"
    "\\pard\\intbl Shaded cell\\cell Plain cell\\cell\\row\n"
    "\\trowd\\trgaph108"
    "\\clbrdrt\\brdrs\\brdrw20\\clbrdrl\\brdrs\\brdrw20\\clbrdrb\\brdrs\\brdrw20\\clbrdrr\\brdrs\\brdrw20"
    "\\cellx3000"
    "\\clbrdrt\\brdrs\\brdrw20\\clbrdrl\\brdrs\\brdrw20\\clbrdrb\\brdrs\\brdrw20\\clbrdrr\\brdrs\\brdrw20"
    "\\clcbpat3\\cellx6000\n"
    "\\pard\\intbl Second row\\cell Shaded too\\cell\\row\n"
    "\\pard\\sb240 A JPEG "
    + pict("jpegblip", jpeg, "\\picw48\\pich32\\picwgoal1440\\pichgoal960") +
    " and a PNG "
    + pict("pngblip", png, "\\picw48\\pich32\\picwgoal1440\\pichgoal960") +
    ".\\par\n"
    "\\pard\\sb240 A metafile "
    + pict("wmetafile8", drawing, "\\picw1920\\pich1440\\picwgoal2880\\pichgoal2160") +
    " and a metafile that holds one bitmap "
    + pict("wmetafile8", single_bitmap_wmf(), "\\picw64\\pich32\\picwgoal960\\pichgoal480") +
    ".\\par\n"
    "\\pard\\sb240 Shapes beside this line"
    + shape(7000, 9000, 9000, 10200, [("shapeType", "1"), ("fillColor", "13172735"),
                                       ("lineColor", "11796480"), ("lineWidth", "25400")])
    + shape(9300, 9000, 10800, 10200, [("shapeType", "3"), ("fillColor", "255"),
                                        ("lineWidth", "12700")])
    + shape(7000, 10600, 10800, 11400, [("shapeType", "20"), ("lineEndArrowhead", "1"),
                                         ("lineWidth", "19050")])
    + shape(7000, 11800, 8440, 12760, [("shapeType", "75"), ("fFilled", "0"),
                                        ("pib", pict("pngblip", png, "\\picwgoal1440\\pichgoal960"))])
    + ".\\par\n"
    "\\pard {\\field{\\*\\fldinst HYPERLINK \"https://example.org/\"}{\\fldrslt\\ul\\cf2 a link}}"
    " ends the page.\\par\n}\n")

open("pictures.rtf", "w").write(pictures)

badinput = head + (
    "\\pard\\f0\\fs24 Before the broken pictures.\\par\n"
    "\\pard A JPEG that does not decode "
    + pict("jpegblip", b"\xff\xd8\xff\xe0 this is no picture at all", "\\picwgoal1440\\pichgoal960") +
    " and a PNG that does not decode "
    + pict("pngblip", b"\x89PNG\r\n\x1a\n broken", "\\picwgoal1440\\pichgoal960") +
    ".\\par\n"
    "\\pard A hostile metafile "
    + pict("wmetafile8", hostile_wmf(), "\\picw1000\\pich1000\\picwgoal1440\\pichgoal1440") +
    " and an EMF "
    + pict("emfblip", b"\x01\x00\x00\x00" * 8, "\\picwgoal1440\\pichgoal720") +
    ".\\par\n"
    "\\pard After the broken pictures.\\par\n}\n")
open("badinput.rtf", "w").write(badinput)

# letter.rtf: two pages of Latin text without a title of its own, a header
# with the page number, a hyperlink that wraps over three lines and a footnote.
words = ("Thank you for your letter of the fifth. We have looked at the proofs of the new "
         "catalogue and found them in good order: the pictures are sharp, the tables line up "
         "and the index points at the right pages. ")
letter = ("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}"
          "{\\f1\\fswiss Arial;}}\n"
          "{\\header \\pard\\qr\\f1\\fs18 Folivo Works \\endash  page "
          "{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}\\par}\n"
          "\\pard\\f0\\fs24 Dear Ms. Lee,\\par\n"
          "\\pard\\qj\\sa120 " + words * 2 +
          "{\\field{\\*\\fldinst HYPERLINK \"https://example.org/catalogue\"}{\\fldrslt\\ul "
          + "the long link to the catalogue that runs on and on " * 3 + "}} is where it is."
          "{\\super\\chftn}{\\footnote\\pard\\fs20{\\super\\chftn} The footnote of the letter.}\\par\n")
for i in range(14):
    letter += "\\pard\\qj\\sa120 " + words * 2 + "\\par\n"
letter += "\\pard Yours sincerely,\\par\\pard\\par Tom Reed\\par}\n"
open("letter.rtf", "w").write(letter)

# chineseLibreOffice.rtf was written once by LibreOffice from the paragraphs
# of chineseLibreOffice.txt (as an HTML page in SimSun, 14 points):
#   soffice --headless --convert-to "rtf:Rich Text Format" chinese.html
