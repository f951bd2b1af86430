#!/usr/bin/env python3
"""Writes borders.rtf: paragraphs framed in every border style LibreOffice
knows (solid, double, dotted, dashed, groove, ridge, inset, outset,
dash-dot, dash-dot-dot, fine dashes), a shaded paragraph and a table cell
with a background and a double red border. LibreOffice turns the
document into RTF:
  python3 makeBorders.py && soffice --headless --convert-to rtf borders.fodt
Run it from this folder; borders.fodt can be deleted afterwards.
"""
styles = [("solid", "0.06pt"), ("double", "0.2cm"), ("dotted", "0.05cm"),
          ("dashed", "0.05cm"), ("double-thin", "0.2cm"), ("groove", "0.1cm"),
          ("ridge", "0.1cm"), ("inset", "0.1cm"), ("outset", "0.1cm"),
          ("dash-dot", "0.05cm"), ("dash-dot-dot", "0.05cm"), ("fine-dashed", "0.05cm"),
          ("solid", "0.1cm")]
autos, paras = [], []
for i, (style, width) in enumerate(styles):
    autos.append('<style:style style:name="P%d" style:family="paragraph">'
                 '<style:paragraph-properties fo:border="%s %s #000080" fo:padding="0.1cm" '
                 'fo:margin-bottom="0.3cm"/></style:style>' % (i, width, style))
    paras.append('<text:p text:style-name="P%d">Border %s %s</text:p>' % (i, style, width))
autos.append('<style:style style:name="SH" style:family="paragraph">'
             '<style:paragraph-properties fo:background-color="#ffcc00"/></style:style>')
paras.append('<text:p text:style-name="SH">Shaded paragraph in orange.</text:p>')
doc = '''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles>%s
<style:style style:name="T1" style:family="table"><style:table-properties style:width="12cm" table:align="left"/></style:style>
<style:style style:name="C1" style:family="table-cell"><style:table-cell-properties fo:background-color="#c0c0ff" fo:border="0.05cm double #ff0000"/></style:style>
</office:automatic-styles>
<office:body><office:text>%s
<table:table table:name="T" table:style-name="T1"><table:table-column table:number-columns-repeated="2"/>
<table:table-row><table:table-cell table:style-name="C1"><text:p>cell a</text:p></table:table-cell>
<table:table-cell><text:p>cell b</text:p></table:table-cell></table:table-row></table:table>
</office:text></office:body></office:document>
''' % ("".join(autos), "".join(paras))
with open("borders.fodt", "w") as f:
    f.write(doc)
