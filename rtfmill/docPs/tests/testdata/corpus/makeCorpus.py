#!/usr/bin/env python3
"""Writes the page corpus: office documents the office suite lays out, kept
as RTF with what its pages hold, so that the PostScript pages can be held
against them without the office suite at test time.

For each document NAME it writes NAME.fodt (a flat office document, not kept),
has LibreOffice turn it into NAME.rtf and NAME.pdf, and reads the PDF back
into NAME.expect:
  pages N
  page P first TEXT     the first letters of page P's body (no spaces)
  page P footer TEXT    page P's footer line (no spaces)
  page P size WxH       page P's width and height in points, as shown
  page P columns N      how many places page P's body lines start at (the
                        x of line starts shared by three lines or more)
  note ANCHOR NOTE P    the word that calls a note, the note's own word and
                        the page both print on
Headers hold "HDR-", footers "FTR-", so the body's first line is known.
The letters are read with pdftotext -layout (line by line as printed); the
test reads its own pages with Ghostscript's txtwrite and compares without
spaces.

Only the small PDFs are kept. Needs soffice, pdftotext and pdfinfo. Run it from this
folder: python3 makeCorpus.py [NAME...] (KEEP_FODT=1 keeps the .fodt files).
"""
import base64
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import zlib
from xml.sax.saxutils import escape

NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:xlink="http://www.w3.org/1999/xlink" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
      'xmlns:loext="urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0"')

LATIN_WORDS = ("the report shows that every measure of growth held steady through "
               "quarter while costs rose in most regions and the board asked for "
               "review of plans budgets staff training supply chains market share "
               "customers products services delivery quality risk audit finance "
               "strategy outlook results revenue margin operations research "
               "development partners investment policy compliance energy water "
               "transport housing health education public private sector local "
               "national global trend change level rate period year month week").split()

CHINESE_PHRASES = ("本报告总结了过去一年的工作情况", "各部门在领导的支持下完成了主要任务",
                   "市场需求继续增长", "企业的成本控制取得了明显进展", "我们加强了质量管理",
                   "研究开发投入稳步提高", "客户满意度达到新的水平", "区域合作不断深化",
                   "人才培养计划全面实施", "信息系统建设按期完成", "安全生产形势总体平稳",
                   "财务状况保持健康", "下一步将重点推进改革", "努力提高服务水平",
                   "坚持创新驱动发展战略", "进一步优化产业结构", "加快推进数字化转型",
                   "切实做好风险防范工作", "认真落实各项政策措施", "积极拓展国际市场")


class Doc:
    """A flat office document, built a paragraph at a time."""

    def __init__(self, name, latin="Liberation Serif", asian="宋体"):
        self.name = name
        self.body = []
        self.masters = []
        self.auto = []
        self.note = 0
        self.notes = []  # (anchor word, note word)
        self.latin = latin
        self.asian = asian
        self.rng = random.Random(name)
        # Whether the expectations count the places lines start at: for
        # plain text, not for lists and tables.
        self.count_columns = False

    # Text ---------------------------------------------------------------
    def words(self, n):
        return " ".join(self.rng.choice(LATIN_WORDS) for _ in range(n))

    def sentence(self, n=14):
        s = self.words(n)
        return s[0].upper() + s[1:] + "."

    def chinese(self, n):
        return "，".join(self.rng.choice(CHINESE_PHRASES) for _ in range(n)) + "。"

    def p(self, text, style="Text_20_body"):
        self.body.append('<text:p text:style-name="%s">%s</text:p>' % (style, text))

    def h(self, level, text):
        self.body.append('<text:h text:style-name="Heading_20_%d" text:outline-level="%d">%s</text:h>'
                         % (level, level, escape(text)))

    def noted(self, before, kind="footnote"):
        """A paragraph whose note is called right after a word of its own."""
        self.note += 1
        anchor = "Anchor%dx" % self.note
        word = "Notetext%dx" % self.note
        if kind == "footnote":
            self.notes.append((anchor, word))
        note = ('<text:note text:id="n%d" text:note-class="%s"><text:note-citation>%d</text:note-citation>'
                '<text:note-body><text:p text:style-name="%s">%s %s</text:p></text:note-body></text:note>'
                % (self.note, kind, self.note, "Footnote" if kind == "footnote" else "Endnote",
                   word, escape(self.sentence(10))))
        self.p(escape(before) + " " + anchor + note + " " + escape(self.sentence()))

    def master(self, name, header, footer, layout="pm1"):
        """A page style of its own: a section with its own header and footer
        (and page layout)."""
        self.masters.append(
            '<style:master-page style:name="%s" style:page-layout-name="%s">'
            '<style:header><text:p text:style-name="Header">%s</text:p></style:header>'
            '<style:footer><text:p text:style-name="Footer">%s <text:page-number '
            'text:select-page="current"/></text:p></style:footer></style:master-page>'
            % (name, layout, escape(header), escape(footer)))
        self.auto.append('<style:style style:name="Start%s" style:family="paragraph" '
                         'style:parent-style-name="Heading_20_1" style:master-page-name="%s"/>'
                         % (name, name))

    def section(self, name, title):
        self.body.append('<text:h text:style-name="Start%s" text:outline-level="1">%s</text:h>'
                         % (name, escape(title)))

    def bullets(self, items, style="LB"):
        self.body.append('<text:list text:style-name="%s">' % style)
        for it in items:
            self.body.append('<text:list-item><text:p text:style-name="List">%s</text:p></text:list-item>'
                             % escape(it))
        self.body.append('</text:list>')

    def table(self, rows, cols, header=True, style="Cell"):
        self.body.append('<table:table table:name="T%d" table:style-name="Tbl">'
                         '<table:table-column table:number-columns-repeated="%d"/>'
                         % (len(self.body), cols))
        for r in range(rows + (1 if header else 0)):
            if header and r == 0:
                self.body.append('<table:table-header-rows>')
            self.body.append('<table:table-row>')
            for c in range(cols):
                text = ("HDR-col%d" % c) if header and r == 0 else ("R%dC%d %s" % (r, c, self.words(2)))
                self.body.append('<table:table-cell table:style-name="%s" office:value-type="string">'
                                 '<text:p text:style-name="Table_20_Contents">%s</text:p></table:table-cell>'
                                 % (style, escape(text)))
            self.body.append('</table:table-row>')
            if header and r == 0:
                self.body.append('</table:table-header-rows>')
        self.body.append('</table:table>')

    # The file -----------------------------------------------------------
    def write(self, extra_auto=""):
        if not self.masters:
            self.master("Standard", "HDR-%s" % self.name, "FTR-%s page" % self.name)
        fonts = "".join('<style:font-face style:name="%s" svg:font-family="&apos;%s&apos;"/>' % (f, f)
                        for f in dict.fromkeys((self.latin, "Liberation Serif", "Liberation Sans", "宋体", "黑体"))
                        if f != "Nimbus Roman")
        fonts += ('<style:font-face style:name="Nimbus Roman" svg:font-family="&apos;Nimbus Roman&apos;" '
                  'style:font-family-generic="roman" style:font-pitch="variable"/>')
        a = self.asian
        styles = f'''
<style:default-style style:family="paragraph">
 <style:paragraph-properties style:tab-stop-distance="0.5in"/>
 <style:text-properties style:font-name="{self.latin}" fo:font-size="12pt" fo:language="en" fo:country="US"
  style:font-name-asian="{a}" style:font-size-asian="12pt" style:language-asian="zh" style:country-asian="CN"/>
</style:default-style>
<style:style style:name="Standard" style:family="paragraph" style:class="text"/>
<style:style style:name="Text_20_body" style:display-name="Text body" style:family="paragraph" style:parent-style-name="Standard">
 <style:paragraph-properties fo:margin-top="0in" fo:margin-bottom="0.0972in" fo:line-height="115%"/>
</style:style>
<style:style style:name="Plain" style:family="paragraph" style:parent-style-name="Standard"/>
<style:style style:name="Spaced" style:family="paragraph" style:parent-style-name="Standard">
 <style:paragraph-properties fo:margin-top="0.1in" fo:margin-bottom="0.1in" fo:line-height="150%"/>
</style:style>
<style:style style:name="Exact" style:family="paragraph" style:parent-style-name="Standard">
 <style:paragraph-properties fo:line-height="20pt"/>
</style:style>
<style:style style:name="AtLeast" style:family="paragraph" style:parent-style-name="Standard">
 <style:paragraph-properties style:line-height-at-least="22pt" fo:margin-bottom="6pt"/>
</style:style>
<style:style style:name="List" style:family="paragraph" style:parent-style-name="Standard">
 <style:paragraph-properties fo:margin-bottom="0.04in"/>
</style:style>
<style:style style:name="Heading" style:family="paragraph" style:parent-style-name="Standard">
 <style:paragraph-properties fo:margin-top="0.1665in" fo:margin-bottom="0.0835in" fo:keep-with-next="always"/>
 <style:text-properties style:font-name="Liberation Sans" fo:font-size="14pt" style:font-name-asian="黑体" style:font-size-asian="14pt"/>
</style:style>
<style:style style:name="Heading_20_1" style:display-name="Heading 1" style:family="paragraph" style:parent-style-name="Heading" style:default-outline-level="1">
 <style:paragraph-properties fo:margin-top="0.25in" fo:margin-bottom="0.15in"/>
 <style:text-properties fo:font-size="18pt" fo:font-weight="bold" style:font-size-asian="18pt" style:font-weight-asian="bold"/>
</style:style>
<style:style style:name="Heading_20_2" style:display-name="Heading 2" style:family="paragraph" style:parent-style-name="Heading" style:default-outline-level="2">
 <style:paragraph-properties fo:margin-top="0.14in" fo:margin-bottom="0.08in"/>
 <style:text-properties fo:font-size="15pt" fo:font-weight="bold" style:font-size-asian="15pt" style:font-weight-asian="bold"/>
</style:style>
<style:style style:name="Header" style:family="paragraph" style:parent-style-name="Standard" style:class="extra"/>
<style:style style:name="Footer" style:family="paragraph" style:parent-style-name="Standard" style:class="extra"/>
<style:style style:name="Footnote" style:family="paragraph" style:parent-style-name="Standard" style:class="extra">
 <style:paragraph-properties fo:margin-left="0.2in" fo:text-indent="-0.2in"/>
 <style:text-properties fo:font-size="10pt" style:font-size-asian="10pt"/>
</style:style>
<style:style style:name="Endnote" style:family="paragraph" style:parent-style-name="Footnote" style:class="extra"/>
<style:style style:name="Table_20_Contents" style:display-name="Table Contents" style:family="paragraph" style:parent-style-name="Standard"/>
<style:style style:name="Leaders" style:family="paragraph" style:parent-style-name="Standard">
 <style:paragraph-properties><style:tab-stops>
  <style:tab-stop style:position="3in" style:leader-style="dotted" style:leader-text="."/>
  <style:tab-stop style:position="6in" style:type="right" style:leader-style="solid" style:leader-text="_"/>
 </style:tab-stops></style:paragraph-properties>
</style:style>
<text:notes-configuration text:note-class="footnote" style:num-format="1" text:start-value="0" text:footnotes-position="page" text:start-numbering-at="document"/>
<text:notes-configuration text:note-class="endnote" style:num-format="i" text:start-value="0"/>
'''
        lists = '''
<text:list-style style:name="LB">
 <text:list-level-style-bullet text:level="1" text:bullet-char="•"><style:list-level-properties text:list-level-position-and-space-mode="label-alignment"><style:list-level-label-alignment text:label-followed-by="listtab" text:list-tab-stop-position="0.5in" fo:text-indent="-0.25in" fo:margin-left="0.5in"/></style:list-level-properties></text:list-level-style-bullet>
</text:list-style>
<text:list-style style:name="LN">
 <text:list-level-style-number text:level="1" style:num-suffix="." style:num-format="1"><style:list-level-properties text:list-level-position-and-space-mode="label-alignment"><style:list-level-label-alignment text:label-followed-by="listtab" text:list-tab-stop-position="0.5in" fo:text-indent="-0.25in" fo:margin-left="0.5in"/></style:list-level-properties></text:list-level-style-number>
</text:list-style>
<style:style style:name="Tbl" style:family="table"><style:table-properties style:width="6.5in" table:align="margins"/></style:style>
<style:style style:name="Cell" style:family="table-cell"><style:table-cell-properties fo:padding="0.04in" fo:border="0.5pt solid #000000"/></style:style>
<style:page-layout style:name="pm1">
 <style:page-layout-properties fo:page-width="8.5in" fo:page-height="11in" fo:margin-top="0.7in" fo:margin-bottom="0.7in" fo:margin-left="1in" fo:margin-right="1in"/>
 <style:header-style><style:header-footer-properties fo:min-height="0in" fo:margin-bottom="0.2in"/></style:header-style>
 <style:footer-style><style:header-footer-properties fo:min-height="0in" fo:margin-top="0.2in"/></style:footer-style>
</style:page-layout>
'''
        text = f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document {NS} office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:font-face-decls>{fonts}</office:font-face-decls>
<office:styles>{styles}</office:styles>
<office:automatic-styles>{lists}{"".join(self.auto)}{extra_auto}</office:automatic-styles>
<office:master-styles>{"".join(self.masters)}</office:master-styles>
<office:body><office:text>
{chr(10).join(self.body)}
</office:text></office:body></office:document>
'''
        with open(self.name + ".fodt", "w", encoding="utf-8") as f:
            f.write(text)


def png(width, height):
    """A small picture of four coloured quarters, so cropping shows."""
    rows = b""
    for y in range(height):
        rows += b"\0"
        for x in range(width):
            rows += bytes((255, 0, 0) if (x < width // 2) == (y < height // 2) else (0, 0, 255))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


# The documents -----------------------------------------------------------

def sections():
    """Three sections with their own headers, footers and notes; endnotes."""
    d = Doc("sections")
    for s in (1, 2, 3):
        d.master("Sect%d" % s, "HDR-Sect%d header" % s, "FTR-Sect%d page" % s)
    for s in (1, 2, 3):
        d.section("Sect%d" % s, "Section %d of the report" % s)
        for i in range(14):
            if i % 3 == 1:
                d.noted(d.sentence(30))
            else:
                d.p(escape(d.sentence(40) + " " + d.sentence(25)))
        d.noted(d.sentence(12), "endnote")
    d.write()
    return d


def features():
    """Tables, headings, lists, leaders, borders, shading, a cropped picture,
    an index entry and a contents entry."""
    d = Doc("features")
    auto = []
    d.h(1, "Features of the layout")
    d.p('Contents entry <text:toc-mark-start text:id="t1" text:outline-level="1"/>here<text:toc-mark-end text:id="t1"/> '
        'and an index <text:alphabetical-index-mark-start text:id="x1"/>indexword<text:alphabetical-index-mark-end text:id="x1"/> in the text. '
        + escape(d.sentence(30)))
    d.h(2, "A list")
    d.bullets([d.sentence(8) for _ in range(6)])
    d.bullets([d.sentence(14) for _ in range(5)], "LN")
    d.h(2, "Tab leaders")
    for i in range(4):
        d.p("Item %d<text:tab/>middle<text:tab/>%d" % (i, 10 * i + 3), "Leaders")
    d.h(2, "Borders")
    styles = ["solid", "dotted", "dashed", "double", "groove", "ridge", "inset", "outset",
              "dash-dot", "dash-dot-dot", "fine-dashed", "double-thin"]
    for i, b in enumerate(styles):
        width = "2.2pt" if b.startswith("double") or b in ("groove", "ridge", "inset", "outset") else "1.1pt"
        auto.append('<style:style style:name="B%d" style:family="paragraph" style:parent-style-name="Standard">'
                    '<style:paragraph-properties fo:margin-top="4pt" fo:margin-bottom="4pt" fo:padding="3pt" '
                    'fo:border="%s %s #000080"/></style:style>' % (i, width, b))
        d.p("Border %s. %s" % (b, escape(d.sentence(12))), "B%d" % i)
    d.h(2, "Shading")
    for i, (colour, hatch) in enumerate((("#c0c0c0", False), ("#ffe0a0", True))):
        fill = ('draw:fill="hatch" draw:fill-hatch-name="Hatch" draw:fill-hatch-solid="true" '
                'draw:fill-color="%s"' % colour) if hatch else 'fo:background-color="%s"' % colour
        auto.append('<style:style style:name="S%d" style:family="paragraph" style:parent-style-name="Standard">'
                    '<style:paragraph-properties %s/></style:style>' % (i, fill))
        d.p("Shaded paragraph %d. %s" % (i, escape(d.sentence(20))), "S%d" % i)
    d.h(2, "A cropped picture")
    data = base64.b64encode(png(64, 48)).decode()
    auto.append('<style:style style:name="fr1" style:family="graphic"><style:graphic-properties '
                'fo:clip="rect(0.1in, 0.2in, 0.1in, 0.2in)" style:wrap="none"/></style:style>')
    d.p('<draw:frame draw:style-name="fr1" text:anchor-type="as-char" svg:width="1.6in" svg:height="1in">'
        '<draw:image><office:binary-data>%s</office:binary-data></draw:image></draw:frame> after the picture.'
        % data)
    d.h(2, "A long table")
    d.table(90, 4)
    d.h(2, "Spacing")
    for style in ("Spaced", "Exact", "AtLeast", "Plain"):
        for _ in range(3):
            d.p(escape(d.sentence(45)), style)
    for i in range(6):
        d.noted(d.sentence(25))
    hatch = ('<draw:hatch draw:name="Hatch" draw:style="single" draw:color="#000000" '
             'draw:distance="0.04in" draw:rotation="450"/>')
    d.write("".join(auto))
    # The hatch is a drawing style: it belongs in the common styles.
    with open(d.name + ".fodt", encoding="utf-8") as f:
        text = f.read()
    with open(d.name + ".fodt", "w", encoding="utf-8") as f:
        f.write(text.replace("<office:styles>", "<office:styles>" + hatch, 1))
    return d


def chinese_pages(name, chapters, paragraphs):
    d = Doc(name)
    for c in range(chapters):
        d.h(1, "第%d章 工作报告" % (c + 1))
        for s in range(3):
            d.h(2, "第%d节 主要情况" % (s + 1))
            for i in range(paragraphs):
                if i == 2 and s == 1:
                    d.noted(d.chinese(6))
                else:
                    d.p(escape(d.chinese(d.rng.randint(4, 10))))
            if s == 2:
                d.bullets([d.chinese(2) for _ in range(4)])
    d.write()
    return d


def latin_report():
    """A long report: headings with space above and below, lists, tables."""
    d = Doc("latinReport")
    for c in range(36):
        d.h(1, "Chapter %d %s" % (c + 1, d.words(3)))
        for s in range(3):
            d.h(2, "Section %d.%d %s" % (c + 1, s + 1, d.words(2)))
            for i in range(6):
                if i == 3 and s == 0:
                    d.noted(d.sentence(40))
                else:
                    d.p(escape(" ".join(d.sentence(d.rng.randint(8, 22)) for _ in range(d.rng.randint(2, 6)))))
            if s == 1:
                d.bullets([d.sentence(10) for _ in range(4)])
            if s == 2 and c % 3 == 0:
                d.table(8, 3)
    d.write()
    return d


def font_report(name, latin):
    """A report whose body is set in one Latin family: one the machine has,
    or one that fontconfig stands a family of the same measures in for."""
    d = Doc(name, latin=latin)
    for c in range(5):
        d.h(1, "Chapter %d %s" % (c + 1, d.words(3)))
        for s in range(3):
            d.h(2, "Section %d.%d %s" % (c + 1, s + 1, d.words(2)))
            for i in range(5):
                if i == 2 and s == 0:
                    d.noted(d.sentence(30))
                else:
                    d.p(escape(" ".join(d.sentence(d.rng.randint(8, 22)) for _ in range(d.rng.randint(2, 6)))))
    d.write()
    return d


# The face the documents of page shapes, columns and notes are set in: the
# URW face the first documents of the corpus came out in (the office suite
# put it in for a Liberation Serif it did not have).
PLAIN_LATIN = "Nimbus Roman"


def page_layout(name, width, height, margins=("1in", "1in", "0.7in", "0.7in"), columns="",
                usage="all", gutter=None):
    """A page layout: size, margins (left, right, top, bottom), columns of
    the page and left/right page use."""
    left, right, top, bottom = margins
    orientation = "landscape" if float(width[:-2]) > float(height[:-2]) else "portrait"
    extra = ' loext:margin-gutter="%s"' % gutter if gutter else ""
    return ('<style:page-layout style:name="%s" style:page-usage="%s">'
            '<style:page-layout-properties fo:page-width="%s" fo:page-height="%s" '
            'style:print-orientation="%s" fo:margin-top="%s" fo:margin-bottom="%s" fo:margin-left="%s" '
            'fo:margin-right="%s"%s>%s</style:page-layout-properties>'
            '<style:header-style><style:header-footer-properties fo:min-height="0in" fo:margin-bottom="0.2in"/></style:header-style>'
            '<style:footer-style><style:header-footer-properties fo:min-height="0in" fo:margin-top="0.2in"/></style:footer-style>'
            '</style:page-layout>' % (name, usage, width, height, orientation, top, bottom, left, right, extra,
                                     columns))


def columns_xml(count, gap="0.3in", widths=None):
    """Columns of equal widths, or of the relative widths given."""
    if not widths:
        return '<style:columns fo:column-count="%d" fo:column-gap="%s"/>' % (count, gap)
    half = float(gap[:-2]) / 2
    cols = "".join('<style:column style:rel-width="%d*" fo:start-indent="%gin" fo:end-indent="%gin"/>'
                   % (w, 0 if i == 0 else half, 0 if i == len(widths) - 1 else half)
                   for i, w in enumerate(widths))
    return '<style:columns fo:column-count="%d">%s</style:columns>' % (count, cols)


def page_sizes():
    """Portrait, landscape with a wide table, portrait, and a smaller page."""
    d = Doc("pageSizes", latin=PLAIN_LATIN)
    auto = [page_layout("pmLand", "11in", "8.5in"),
            page_layout("pmA5", "5.83in", "8.27in", ("0.8in", "0.6in", "0.6in", "0.6in"))]
    d.master("Portrait", "HDR-Portrait", "FTR-Portrait page")
    d.master("Landscape", "HDR-Landscape", "FTR-Landscape page", "pmLand")
    d.master("Small", "HDR-Small", "FTR-Small page", "pmA5")
    d.master("Again", "HDR-Again", "FTR-Again page")
    for name, title, paragraphs in (("Portrait", "A portrait page", 9), ("Landscape", "A landscape page", 6),
                                    ("Small", "A small page", 6), ("Again", "Portrait again", 8)):
        d.section(name, title)
        for i in range(paragraphs):
            d.p(escape(d.sentence(40) + " " + d.sentence(20)))
        if name == "Landscape":
            d.table(12, 8)
            d.p(escape(d.sentence(30)))
    d.write("".join(auto))
    return d


def columns():
    """Text columns: a page of two columns, sections of two and three equal
    and unequal columns that start and end in the middle of a page, column
    breaks."""
    d = Doc("columns", latin=PLAIN_LATIN)
    d.count_columns = True
    auto = [page_layout("pmCols", "8.5in", "11in", columns=columns_xml(2, "0.5in"))]
    sections = {"Two": columns_xml(2, "0.5in"), "Three": columns_xml(3, "0.25in"),
                "Uneven": columns_xml(2, "0.4in", (2, 4)), "Uneven3": columns_xml(3, "0.3in", (3, 2, 2))}
    for name, cols in sections.items():
        auto.append('<style:style style:name="Sect%s" style:family="section"><style:section-properties>'
                    '%s</style:section-properties></style:style>' % (name, cols))
    auto.append('<style:style style:name="ColBreak" style:family="paragraph" style:parent-style-name="Text_20_body">'
                '<style:paragraph-properties fo:break-before="column"/></style:style>')
    d.master("Standard", "HDR-columns", "FTR-columns page")
    d.master("Paged", "HDR-paged", "FTR-paged page", "pmCols")
    d.h(1, "Columns in the middle of a page")
    n = [0]

    def text(count, words=30):
        for _ in range(count):
            n[0] += 1
            d.p("Par%dx %s" % (n[0], escape(d.sentence(words))))

    def section(name, body):
        d.body.append('<text:section text:style-name="Sect%s" text:name="S%d">' % (name, len(d.body)))
        body()
        d.body.append('</text:section>')

    text(2)
    section("Two", lambda: text(5))
    text(1)
    section("Three", lambda: text(7, 20))
    text(2)
    section("Uneven", lambda: text(6))
    text(1)

    def broken():
        text(2)
        n[0] += 1
        d.p("Par%dx %s" % (n[0], escape(d.sentence(20))), "ColBreak")
        text(2)
    d.h(1, "A column break")
    section("Two", broken)
    d.h(1, "Long columns over pages")
    section("Uneven3", lambda: text(40, 35))
    section("Two", lambda: text(30, 35))
    text(2)
    d.section("Paged", "A page of two columns")
    text(24, 40)
    d.write("".join(auto))
    return d


def mirrored():
    """Mirrored margins with a gutter: the inner margin changes sides."""
    d = Doc("mirrored", latin=PLAIN_LATIN)
    d.count_columns = True
    auto = [page_layout("pmMirror", "8.5in", "11in", ("1.6in", "0.8in", "0.7in", "0.7in"),
                        usage="mirrored", gutter="0.4in")]
    d.master("Standard", "HDR-mirror", "FTR-mirror page", "pmMirror")
    for i in range(40):
        d.p(escape(d.sentence(40)))
    d.write("".join(auto))
    return d


def endnotes():
    """Footnotes and endnotes: the endnotes come after the text."""
    d = Doc("endnotes", latin=PLAIN_LATIN)
    d.count_columns = True
    for c in range(3):
        d.h(1, "Part %d of the text" % (c + 1))
        for i in range(12):
            if i % 4 == 1:
                d.noted(d.sentence(30))
            elif i % 4 == 3:
                d.noted(d.sentence(30), "endnote")
            else:
                d.p(escape(d.sentence(40)))
    d.write()
    return d


def floating():
    """Pictures anchored to paragraphs: at the left and at the right with the
    text wrapping beside them, one in the middle that the text runs through."""
    d = Doc("floating", latin=PLAIN_LATIN)
    d.count_columns = True
    data = base64.b64encode(png(64, 48)).decode()
    auto = []
    for name, pos, wrap in (("fl", "left", "right"), ("fr", "right", "left"), ("fc", "center", "run-through")):
        auto.append('<style:style style:name="%s" style:family="graphic"><style:graphic-properties '
                    'style:wrap="%s" style:run-through="foreground" style:horizontal-pos="%s" '
                    'style:horizontal-rel="paragraph" style:vertical-pos="top" style:vertical-rel="paragraph" '
                    'fo:margin-left="0in" fo:margin-right="0in"/></style:style>' % (name, wrap, pos))
    d.h(1, "Floating pictures")
    for i, name in enumerate(("fl", "fr", "fc", "fl", "fr")):
        d.p('<draw:frame draw:style-name="%s" text:anchor-type="paragraph" svg:width="2in" svg:height="1.5in">'
            '<draw:image><office:binary-data>%s</office:binary-data></draw:image></draw:frame>%s'
            % (name, data, escape(d.sentence(110))))
        d.p(escape(d.sentence(40)))
    d.write("".join(auto))
    return d


def add_after(name, tag, text):
    """Puts text into the written flat document right after its first tag."""
    with open(name + ".fodt", encoding="utf-8") as f:
        doc = f.read()
    with open(name + ".fodt", "w", encoding="utf-8") as f:
        f.write(doc.replace(tag, tag + text, 1))


def font_faces(*families):
    return "".join('<style:font-face style:name="%s" svg:font-family="&apos;%s&apos;"/>' % (f, f)
                   for f in families)


CHINESE_STYLES = "".join('<style:style style:name="%s" style:family="text"><style:text-properties %s/></style:style>'
                         % style for style in (("CB", 'style:font-weight-asian="bold"'),
                                               ("CI", 'style:font-style-asian="italic"'),
                                               ("CBI", 'style:font-weight-asian="bold" '
                                                       'style:font-style-asian="italic"')))


def noto_chinese():
    """A Chinese report in the Noto CJK face (the machine has no Latin Noto)."""
    d = Doc("notoChinese", asian="Noto Serif CJK SC")
    for c in range(3):
        d.h(1, "第%d章 工作报告" % (c + 1))
        for i in range(8):
            if i == 3:
                d.noted(d.chinese(5))
            else:
                d.p(escape(d.chinese(d.rng.randint(4, 10))))
    d.write()
    add_after(d.name, "<office:font-face-decls>", font_faces("Noto Serif CJK SC"))
    return d


def chinese_bold():
    """Chinese made bold, italic and bold italic by character styles, as the
    office suite writes them: the words of the double-byte run."""
    d = Doc("chineseBold")
    for c in range(4):
        d.h(1, "第%d章 重点工作" % (c + 1))
        for i in range(9):
            parts = []
            for k in range(d.rng.randint(3, 6)):
                style = d.rng.choice(("", "CB", "CI", "CBI", ""))
                text = escape(d.chinese(d.rng.randint(1, 3)))
                parts.append('<text:span text:style-name="%s">%s</text:span>' % (style, text) if style else text)
            d.p("".join(parts))
    d.write(CHINESE_STYLES)
    return d


def track_changes(d, regions):
    """Writes the tracked-change regions the body calls into the document."""
    info = ('<office:change-info><dc:creator>Editor</dc:creator><dc:date>2024-05-06T07:08:09</dc:date>'
            '</office:change-info>')
    changes = "".join('<text:changed-region text:id="ct%d"><text:%s>%s%s</text:%s></text:changed-region>'
                      % (n, kind, info, '<text:p>%s </text:p>' % escape(t) if t else "", kind)
                      for n, (kind, t) in enumerate(regions, 1))
    add_after(d.name, "<office:text>", '<text:tracked-changes text:track-changes="true">%s</text:tracked-changes>'
              % changes)
    add_after(d.name, "<office:document ", 'xmlns:dc="http://purl.org/dc/elements/1.1/" ')
    d.tracked = True


def accepted_pdf(name):
    """The office suite prints tracked deletions struck through, however its
    view is set: the PDF is made from the document with its changes accepted,
    the page as it shows with the changes hidden."""
    with open(name + ".fodt", encoding="utf-8") as f:
        doc = f.read()
    doc = re.sub(r"<text:tracked-changes.*?</text:tracked-changes>|<text:change[^>]*/>", "", doc, flags=re.S)
    os.makedirs("accepted", exist_ok=True)
    with open("accepted/" + name + ".fodt", "w", encoding="utf-8") as f:
        f.write(doc)
    subprocess.run(["soffice", "-env:UserInstallation=file://" + os.path.abspath(".profile"), "--headless",
                    "--convert-to", "pdf", "--outdir", ".", "accepted/" + name + ".fodt"], check=True,
                   capture_output=True)
    shutil.rmtree("accepted")


def changed_paragraph(d, regions, i, words=40):
    """A paragraph with a tracked deletion and a tracked insertion."""
    regions.append(("deletion", "Gone%dx %s" % (i, d.words(d.rng.randint(3, 20)))))
    regions.append(("insertion", ""))
    d.p('%s <text:change text:change-id="ct%d"/><text:change-start text:change-id="ct%d"/>Added%dx %s'
        '<text:change-end text:change-id="ct%d"/> %s'
        % (escape(d.sentence(words // 2)), len(regions) - 1, len(regions), i, d.words(d.rng.randint(2, 8)),
           len(regions), escape(d.sentence(words // 2))))


def tracked():
    """Tracked insertions and deletions: the deleted words do not print."""
    d = Doc("tracked", latin=PLAIN_LATIN)
    d.count_columns = True
    regions = []
    d.h(1, "Tracked changes")
    for i in range(36):
        changed_paragraph(d, regions, i)
    d.write()
    track_changes(d, regions)
    return d


# Word's list labels: a Symbol bullet, a Courier New "o", a Wingdings square;
# numbers, letters and roman numbers; each level half an inch further in.
WORD_LISTS = (
    '<text:list-style style:name="WB">%s</text:list-style><text:list-style style:name="WN">%s</text:list-style>'
    % ("".join('<text:list-level-style-bullet text:level="%d" text:bullet-char="%s"><style:list-level-properties '
               'text:list-level-position-and-space-mode="label-alignment"><style:list-level-label-alignment '
               'text:label-followed-by="listtab" text:list-tab-stop-position="%gin" fo:text-indent="-0.25in" '
               'fo:margin-left="%gin"/></style:list-level-properties><style:text-properties style:font-name="%s"/>'
               '</text:list-level-style-bullet>' % (n, char, 0.5 * n, 0.5 * n, font)
               for n, char, font in ((1, "\uf0b7", "Symbol"), (2, "o", "Courier New"), (3, "\uf0a7", "Wingdings"))),
       "".join('<text:list-level-style-number text:level="%d" style:num-suffix="%s" style:num-format="%s">'
               '<style:list-level-properties text:list-level-position-and-space-mode="label-alignment">'
               '<style:list-level-label-alignment text:label-followed-by="listtab" text:list-tab-stop-position="%gin" '
               'fo:text-indent="-0.25in" fo:margin-left="%gin"/></style:list-level-properties>'
               '</text:list-level-style-number>' % (n, suffix, fmt, 0.5 * n, 0.5 * n)
               for n, fmt, suffix in ((1, "1", "."), (2, "a", ")"), (3, "i", ".")))))
WORD_LIST_STYLES = ('<style:style style:name="ListPar" style:family="paragraph" style:parent-style-name="Standard">'
                    '<style:paragraph-properties fo:margin-bottom="0in" fo:line-height="115%"/></style:style>')
WORD_LIST_FONTS = ("Symbol", "Courier New", "Wingdings")


def word_list(d, style, shape):
    """A list of items nested as shape says: a list of (words, children)."""
    d.body.append('<text:list text:style-name="%s">' % style)
    for words, children in shape:
        d.body.append('<text:list-item><text:p text:style-name="ListPar">%s</text:p>' % escape(d.sentence(words)))
        if children:
            word_list(d, style, children)
        d.body.append('</text:list-item>')
    d.body.append('</text:list>')


def list_shape(d, items, depth=1):
    """Items of one, two and three lines, some with items of their own."""
    out = []
    for _ in range(items):
        children = list_shape(d, d.rng.randint(1, 3), depth + 1) if depth < 3 and d.rng.random() < 0.3 else []
        out.append((d.rng.choice((8, 12, 25, 30, 45, 50)), children))
    return out


def bullet_lists():
    """Long Word-style lists: bullets and numbers on three levels, items of
    two and three lines that meet page ends."""
    d = Doc("bulletLists", latin=PLAIN_LATIN)
    for c in range(6):
        d.h(1, "List chapter %d" % (c + 1))
        d.p(escape(d.sentence(30)))
        word_list(d, "WB" if c % 2 == 0 else "WN", list_shape(d, 22))
        d.p(escape(d.sentence(20)))
    d.write(WORD_LISTS + WORD_LIST_STYLES)
    add_after(d.name, "<office:font-face-decls>", font_faces(*WORD_LIST_FONTS))
    return d


def mixed():
    """Everything in one long document: sections of other sizes and
    orientations, columns, mirrored margins with a gutter, fonts, Chinese in
    bold and italic, tracked changes, floating pictures, endnotes, lists,
    tables and footnotes."""
    d = Doc("mixed", latin=PLAIN_LATIN)
    data = base64.b64encode(png(64, 48)).decode()
    margins = ("1.2in", "0.8in", "0.7in", "0.7in")
    auto = [page_layout("pmMirror", "8.5in", "11in", margins, usage="mirrored", gutter="0.3in"),
            page_layout("pmLand", "11in", "8.5in", margins, usage="mirrored", gutter="0.3in"),
            page_layout("pmA5", "5.83in", "8.27in", ("0.8in", "0.6in", "0.6in", "0.6in"), usage="mirrored",
                        gutter="0.3in")]
    for name, cols in (("Two", columns_xml(2, "0.4in")), ("Three", columns_xml(3, "0.25in", (3, 2, 2)))):
        auto.append('<style:style style:name="Sect%s" style:family="section"><style:section-properties>'
                    '%s</style:section-properties></style:style>' % (name, cols))
    fonts = ("DejaVu Serif", "Arial", "URW Bookman")
    for n, font in enumerate(fonts):
        auto.append('<style:style style:name="F%d" style:family="paragraph" style:parent-style-name="Text_20_body">'
                    '<style:text-properties style:font-name="%s"/></style:style>' % (n, font))
    for name, pos, wrap in (("fl", "left", "right"), ("fr", "right", "left")):
        auto.append('<style:style style:name="%s" style:family="graphic"><style:graphic-properties '
                    'style:wrap="%s" style:horizontal-pos="%s" style:horizontal-rel="paragraph" '
                    'style:vertical-pos="top" style:vertical-rel="paragraph" fo:margin-left="0in" '
                    'fo:margin-right="0in"/></style:style>' % (name, wrap, pos))
    d.master("Standard", "HDR-mixed", "FTR-mixed page", "pmMirror")
    d.master("Land", "HDR-land", "FTR-land page", "pmLand")
    d.master("Small", "HDR-small", "FTR-small page", "pmA5")
    d.master("Back", "HDR-back", "FTR-back page", "pmMirror")
    regions = []

    def text(count, words=40, style="Text_20_body"):
        for _ in range(count):
            d.p(escape(d.sentence(words) + " " + d.sentence(words // 2)), style)

    def section(name, body):
        d.body.append('<text:section text:style-name="Sect%s" text:name="S%d">' % (name, len(d.body)))
        body()
        d.body.append('</text:section>')

    for c in range(8):
        d.h(1, "Chapter %d %s" % (c + 1, d.words(3)))
        text(4)
        d.noted(d.sentence(30))
        word_list(d, "WB", list_shape(d, 8))
        text(2, 40, "F%d" % (c % 3))
        for _ in range(3):
            d.p("".join('<text:span text:style-name="%s">%s</text:span>' % (s, escape(d.chinese(2)))
                        for s in ("CB", "CI", "CBI")) + escape(d.chinese(4)))
        changed_paragraph(d, regions, c)
        d.p('<draw:frame draw:style-name="%s" text:anchor-type="paragraph" svg:width="2in" svg:height="1.5in">'
            '<draw:image><office:binary-data>%s</office:binary-data></draw:image></draw:frame>%s'
            % (("fl", "fr")[c % 2], data, escape(d.sentence(110))))
        section("Two", lambda: text(6, 35))
        text(2)
        d.table(14, 4)
        d.noted(d.sentence(25), "endnote")
        section("Three", lambda: text(8, 30))
        word_list(d, "WN", list_shape(d, 8))
        text(3)
        if c == 1:
            d.section("Land", "A landscape part")
            text(5, 60)
            d.table(10, 8)
            text(2)
        if c == 3:
            d.section("Small", "A small part")
            text(8, 30)
            d.noted(d.sentence(20))
            text(4, 30)
        if c in (1, 3):
            d.section("Back", "Back to the page")
    d.write("".join(auto) + CHINESE_STYLES + WORD_LISTS + WORD_LIST_STYLES)
    track_changes(d, regions)
    add_after(d.name, "<office:font-face-decls>", font_faces(*(WORD_LIST_FONTS + fonts)))
    return d


def wrapping():
    """Text around pictures: on both sides of a centred one, below one that
    leaves no side to it, beside one anchored in a paragraph before it, and
    in the second column of a section of two."""
    d = Doc("wrapping", latin=PLAIN_LATIN)
    d.count_columns = True
    data = base64.b64encode(png(64, 48)).decode()
    auto = []
    for name, pos, wrap in (("wc", "center", "parallel"), ("wt", "left", "none"), ("wl", "left", "right")):
        auto.append('<style:style style:name="%s" style:family="graphic"><style:graphic-properties '
                    'style:wrap="%s" style:run-through="foreground" style:horizontal-pos="%s" '
                    'style:horizontal-rel="paragraph" style:vertical-pos="top" style:vertical-rel="paragraph" '
                    'fo:margin-left="0.1in" fo:margin-right="0.1in"/></style:style>' % (name, wrap, pos))
    auto.append('<style:style style:name="WrapCols" style:family="section"><style:section-properties>'
                '%s</style:section-properties></style:style>' % columns_xml(2, "0.5in"))
    auto.append('<style:style style:name="WrapColBreak" style:family="paragraph" '
                'style:parent-style-name="Text_20_body"><style:paragraph-properties fo:break-before="column"/>'
                '</style:style>')

    def picture(name, text, height="1.5in", style="Text_20_body", width="2in"):
        d.p('<draw:frame draw:style-name="%s" text:anchor-type="paragraph" svg:width="%s" svg:height="%s">'
            '<draw:image><office:binary-data>%s</office:binary-data></draw:image></draw:frame>%s'
            % (name, width, height, data, text), style)
    d.h(1, "Wrapping pictures")
    picture("wl", "Anchored above the next paragraphs.", "2in")
    for _ in range(3):
        d.p(escape(d.sentence(40)))
    picture("wc", escape(d.sentence(120)))
    d.p(escape(d.sentence(40)))
    picture("wt", escape(d.sentence(60)))
    d.p(escape(d.sentence(40)))
    d.h(1, "A picture in a column")
    d.body.append('<text:section text:style-name="WrapCols" text:name="WrapCols">')
    for _ in range(2):
        d.p(escape(d.sentence(30)))
    picture("wl", escape(d.sentence(60)), "1in", "WrapColBreak", "1.2in")
    d.p(escape(d.sentence(30)))
    d.body.append('</text:section>')
    d.write("".join(auto))
    return d


# Reading the office suite's pages back ----------------------------------

def squeeze(s):
    return re.sub(r"\s+", "", s)


def body_lines(page):
    return [l for l in page.split("\n") if l.strip() and "HDR-" not in l and "FTR-" not in l]


def page_sizes_of(pdf):
    """Each page's width and height in whole points, as shown (turned when
    the page is rotated)."""
    info = subprocess.run(["pdfinfo", "-f", "1", "-l", "100000", pdf], check=True, capture_output=True,
                          text=True).stdout
    sizes = {}
    for n, w, h in re.findall(r"Page +(\d+) size: +([\d.]+) x ([\d.]+)", info):
        sizes[int(n)] = [round(float(w)), round(float(h))]
    for n, rot in re.findall(r"Page +(\d+) rot: +(\d+)", info):
        if int(rot) % 180:
            sizes[int(n)].reverse()
    return [sizes[n] for n in sorted(sizes)]


def page_columns(pdf):
    """Each page's count of places where the body's lines start: the x of
    line starts, within 4 points, that three lines or more share (a note's
    number that a reader takes for a line of its own counts for none)."""
    html = subprocess.run(["pdftotext", "-bbox-layout", pdf, "-"], check=True, capture_output=True,
                          text=True).stdout
    counts = []
    for page in html.split("<page ")[1:]:
        starts = []
        for m in re.finditer(r'<line xMin="([\d.]+)"(.*?)</line>', page, re.S):
            words = "".join(re.findall(r">([^<]*)</word>", m.group(2)))
            if "HDR-" not in words and "FTR-" not in words:
                starts.append(float(m.group(1)))
        clusters = []
        for x in sorted(starts):
            if clusters and x - clusters[-1][-1] <= 4:
                clusters[-1].append(x)
            else:
                clusters.append([x])
        counts.append(len([c for c in clusters if len(c) >= 3]))
    return counts


def symbol_bullets(text):
    """The bullets of the Symbol and Wingdings fonts read back as the
    private-use characters of the symbol fonts: the characters they show."""
    return text.replace("\uf0b7", "\u2022").replace("\uf0a7", "\u25aa")


def expect(name, notes, count_columns=False):
    text = subprocess.run(["pdftotext", "-layout", "-enc", "UTF-8", name + ".pdf", "-"], check=True,
                          capture_output=True, text=True).stdout
    pages = text.split("\f")
    if pages and not pages[-1].strip():
        pages.pop()
    sizes = page_sizes_of(name + ".pdf")
    columns = page_columns(name + ".pdf")
    out = ["pages %d" % len(pages)]
    for n, page in enumerate(pages, 1):
        lines = body_lines(page)
        out.append("page %d first %s" % (n, symbol_bullets(squeeze(lines[0]))[:16] if lines else ""))
        footer = [l for l in page.split("\n") if "FTR-" in l]
        out.append("page %d footer %s" % (n, squeeze(footer[-1]) if footer else ""))
        out.append("page %d size %dx%d" % (n, sizes[n - 1][0], sizes[n - 1][1]))
        if count_columns:
            out.append("page %d columns %d" % (n, columns[n - 1]))
    for anchor, word in notes:
        where = [n for n, page in enumerate(pages, 1) if anchor in squeeze(page)]
        note = [n for n, page in enumerate(pages, 1) if word in squeeze(page)]
        out.append("note %s %s %s" % (anchor, word, where[0] if where == note and where else "?"))
    with open(name + ".expect", "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")
    return len(pages)


# Words the office suite's RTF export leaves out, put back where they change
# no line: an index entry and a contents entry (hidden), pattern shading on
# the shaded paragraph and cropping of the picture (its frame keeps its size).
# Every table's first row is its header row, repeated on each page the table
# runs onto; the export drops the mark (\trhdr), so it is put back on each
# table's first row (the one that follows a paragraph).
HEADER_ROWS = ("\\par \\trowd", "\\par \\trowd\\trhdr", "all")
TOUCH_UPS = {
    "features": [("{\\loch\nindexword}", "{\\loch\nindexword}{\\xe {indexword}}"),
                 ("{\\loch\nhere}", "{\\loch\nhere}{\\tc {A contents entry}}"),
                 ("\\ltrpar{\\loch\nShaded paragraph 1",
                  "\\ltrpar\\shading2500\\bgdkcross\\cfpat1\\cbpat7{\\loch\nShaded paragraph 1"),
                 ("\\picw64\\pich48", "\\picw64\\pich48\\piccropt72\\piccropb72\\piccropl144\\piccropr144"),
                 HEADER_ROWS],
    "latinReport": [HEADER_ROWS],
    # The export leaves the columns of a page style out.
    "columns": [("\\pgndec\\sbkpage\\headery1008", "\\pgndec\\sbkpage\\cols2\\colsx720\\headery1008")],
    # The export leaves mirrored margins out; the gutter it keeps.
    "mirrored": [("\\paperw12240", "\\margmirror\\paperw12240")],
    # The export writes every picture as wrapping none; the ones the text
    # wraps around get their square wrapping back.
    "floating": [("\\shpwr3\\shpbxignore\\shpbyignore\\shpz%d" % z,
                  "\\shpwr2\\shpbxignore\\shpbyignore\\shpz%d" % z) for z in (0, 1, 3, 4)],
    # All of that in the long document; all its pictures wrap.
    "mixed": [("\\paperw12240", "\\margmirror\\paperw12240"), ("\\shpwr3", "\\shpwr2", "all"), HEADER_ROWS],
    # Likewise, and the one the text stays above and below gets that back;
    # the pictures' side margins, which keep the text off them, are left out
    # too.
    "wrapping": [("\\shpwr3\\shpbxignore\\shpbyignore\\shpz%d" % z,
                  "\\shpwr%d\\shpbxignore\\shpbyignore\\shpz%d" % (1 if z == 2 else 2, z)) for z in range(4)]
    + [("{\\sp{\\sn shapeType}{\\sv 75}}", "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn dxWrapDistLeft}{\\sv 91440}}"
        "{\\sp{\\sn dxWrapDistRight}{\\sv 91440}}", "all")],
}


def touch_up(name):
    with open(name + ".rtf", encoding="latin-1") as f:
        rtf = f.read()
    for old, new, *every in TOUCH_UPS.get(name, []):
        if old not in rtf:
            sys.exit("%s.rtf: no %r" % (name, old))
        rtf = rtf.replace(old, new, -1 if every else 1)
    with open(name + ".rtf", "w", encoding="latin-1") as f:
        f.write(rtf)


def convert(name):
    profile = "file://" + os.path.abspath(".profile")
    for kind in ("rtf", "pdf"):
        subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to", kind,
                        name + ".fodt"], check=True, capture_output=True)
    touch_up(name)


if __name__ == "__main__":
    makers = {"sections": sections, "features": features,
              "chinese": lambda: chinese_pages("chinese", 2, 5),
              "chineseReport": lambda: chinese_pages("chineseReport", 14, 8),
              "latinReport": latin_report, "pageSizes": page_sizes, "columns": columns,
              "mirrored": mirrored, "endnotes": endnotes,
              "dejavuReport": lambda: font_report("dejavuReport", "DejaVu Serif"),
              "calibriReport": lambda: font_report("calibriReport", "Calibri"),
              "floating": floating, "wrapping": wrapping, "notoChinese": noto_chinese,
              "urwReport": lambda: font_report("urwReport", "URW Bookman"),
              "arialReport": lambda: font_report("arialReport", "Arial"),
              "timesReport": lambda: font_report("timesReport", "Times New Roman"),
              "chineseBold": chinese_bold, "tracked": tracked, "bulletLists": bullet_lists,
              "mixed": mixed}
    # --expect-only reads the PDFs there are again, without the office suite.
    again = "--expect-only" in sys.argv
    for name in [a for a in sys.argv[1:] if not a.startswith("--")] or makers:
        doc = makers[name]()
        if not again:
            convert(name)
            if getattr(doc, "tracked", False):
                accepted_pdf(name)
        print(name, expect(name, doc.notes, doc.count_columns), "pages")
        if not os.environ.get("KEEP_FODT"):
            os.remove(name + ".fodt")
    shutil.rmtree(".profile", ignore_errors=True)
