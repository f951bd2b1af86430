#!/usr/bin/env python3
"""Writes golden.fodt, the document of the golden tests, with the three
pictures embedded. pic.png and pic.jpg were drawn once from pictures.ps:
    gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r72 -o pic.png pictures.ps
    gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=jpeg -r108 -o pic.jpg pictures.ps
pic.wmf is appFrame's drawing.wmf with a placeable header (1440 units per inch).
golden.rtf was made once from golden.fodt by LibreOffice:
    soffice --headless --convert-to rtf golden.fodt
structures.fodt (a table inside a table cell, a list of two levels, a
character style, a header) is written by hand; structures.rtf and
structures.txt were made from it once the same way (rtf, and
"txt:Text (encoded):UTF8").
shapes.fodt (a text box, a floating picture of pic.png and a rectangle with
text, each anchored in a paragraph) is written by hand too; shapes.rtf and
shapes.txt were made from it the same way. LibreOffice's text export leaves
the texts of frames and shapes out.
"""
import base64

def data(name):
    return base64.b64encode(open(name, "rb").read()).decode()

def frame(name, mime, width, height, number):
    return f"""<draw:frame draw:name="Picture{number}" text:anchor-type="as-char" svg:width="{width}" svg:height="{height}" draw:z-index="{number}"><draw:image draw:mime-type="{mime}"><office:binary-data>{data(name)}</office:binary-data></draw:image></draw:frame>"""

doc = f"""<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:font-face-decls>
 <style:font-face style:name="Noto Serif CJK SC" svg:font-family="'Noto Serif CJK SC'"/>
</office:font-face-decls>
<office:styles>
 <style:style style:name="Standard" style:family="paragraph"><style:text-properties style:font-name-asian="Noto Serif CJK SC" fo:language="en" fo:country="US" style:language-asian="zh" style:country-asian="CN"/></style:style>
 <style:style style:name="Heading_20_1" style:display-name="Heading 1" style:family="paragraph" style:parent-style-name="Standard" style:default-outline-level="1"><style:text-properties fo:font-size="16pt" fo:font-weight="bold" style:font-weight-asian="bold" style:font-size-asian="16pt"/></style:style>
 <style:style style:name="Heading_20_2" style:display-name="Heading 2" style:family="paragraph" style:parent-style-name="Standard" style:default-outline-level="2"><style:text-properties fo:font-size="14pt" fo:font-weight="bold" style:font-weight-asian="bold"/></style:style>
</office:styles>
<office:automatic-styles>
 <style:style style:name="B" style:family="text"><style:text-properties fo:font-weight="bold" style:font-weight-asian="bold"/></style:style>
 <style:style style:name="I" style:family="text"><style:text-properties fo:font-style="italic" style:font-style-asian="italic"/></style:style>
 <style:style style:name="Red" style:family="text"><style:text-properties fo:color="#c00000"/></style:style>
 <style:style style:name="Tbl" style:family="table"><style:table-properties style:width="12cm" table:align="left"/></style:style>
 <style:style style:name="Cell" style:family="table-cell"><style:table-cell-properties fo:padding="0.1cm" fo:border="0.5pt solid #000000"/></style:style>
 <text:list-style style:name="Bullets"><text:list-level-style-bullet text:level="1" text:bullet-char="•"><style:list-level-properties text:list-level-position-and-space-mode="label-alignment"><style:list-level-label-alignment text:label-followed-by="listtab" text:list-tab-stop-position="1.27cm" fo:text-indent="-0.635cm" fo:margin-left="1.27cm"/></style:list-level-properties></text:list-level-style-bullet></text:list-style>
 <text:list-style style:name="Numbers"><text:list-level-style-number text:level="1" style:num-suffix="." style:num-format="1"><style:list-level-properties text:list-level-position-and-space-mode="label-alignment"><style:list-level-label-alignment text:label-followed-by="listtab" text:list-tab-stop-position="1.27cm" fo:text-indent="-0.635cm" fo:margin-left="1.27cm"/></style:list-level-properties></text:list-level-style-number></text:list-style>
</office:automatic-styles>
<office:body><office:text>
<text:h text:style-name="Heading_20_1" text:outline-level="1">第一章 总则</text:h>
<text:p text:style-name="Standard">这是一个中文段落，包含标点符号：逗号、句号。还有“引号”和《书名号》。</text:p>
<text:p text:style-name="Standard">Mixed text with <text:span text:style-name="B">bold 粗体</text:span>, <text:span text:style-name="I">italic 斜体</text:span> and <text:span text:style-name="Red">red 红色</text:span> words.</text:p>
<text:h text:style-name="Heading_20_2" text:outline-level="2">第二节 表格</text:h>
<table:table table:name="Table1" table:style-name="Tbl">
 <table:table-column table:number-columns-repeated="3"/>
 <table:table-row>
  <table:table-cell table:style-name="Cell" table:number-columns-spanned="2" office:value-type="string"><text:p>合并的标题</text:p></table:table-cell>
  <table:covered-table-cell/>
  <table:table-cell table:style-name="Cell" office:value-type="string"><text:p>右上</text:p></table:table-cell>
 </table:table-row>
 <table:table-row>
  <table:table-cell table:style-name="Cell" table:number-rows-spanned="2" office:value-type="string"><text:p>纵向合并</text:p></table:table-cell>
  <table:table-cell table:style-name="Cell" office:value-type="string"><text:p>B2</text:p></table:table-cell>
  <table:table-cell table:style-name="Cell" office:value-type="string"><text:p>C2</text:p></table:table-cell>
 </table:table-row>
 <table:table-row>
  <table:covered-table-cell/>
  <table:table-cell table:style-name="Cell" office:value-type="string"><text:p>B3</text:p></table:table-cell>
  <table:table-cell table:style-name="Cell" office:value-type="string"><text:p>C3</text:p></table:table-cell>
 </table:table-row>
</table:table>
<text:p text:style-name="Standard">列表如下：</text:p>
<text:list text:style-name="Bullets">
 <text:list-item><text:p>苹果</text:p></text:list-item>
 <text:list-item><text:p>香蕉</text:p></text:list-item>
</text:list>
<text:list text:style-name="Numbers">
 <text:list-item><text:p>第一步</text:p></text:list-item>
 <text:list-item><text:p>第二步</text:p></text:list-item>
</text:list>
<text:p text:style-name="Standard">这里有一个脚注<text:note text:id="ftn1" text:note-class="footnote"><text:note-citation>1</text:note-citation><text:note-body><text:p>脚注的内容。</text:p></text:note-body></text:note>，然后继续。</text:p>
<text:p text:style-name="Standard">访问<text:a xlink:type="simple" xlink:href="https://example.org/page?a=1&amp;b=2">示例网站</text:a>了解更多。</text:p>
<text:p text:style-name="Standard">PNG: {frame("pic.png", "image/png", "1.27cm", "0.847cm", 1)}</text:p>
<text:p text:style-name="Standard">JPEG: {frame("pic.jpg", "image/jpeg", "1.693cm", "1.129cm", 2)}</text:p>
<text:p text:style-name="Standard">WMF: {frame("pic.wmf", "image/x-wmf", "3.387cm", "2.54cm", 3)}</text:p>
<text:p text:style-name="Standard">结束。</text:p>
</office:text></office:body></office:document>
"""
open("golden.fodt", "w", encoding="utf-8").write(doc)
