#!/usr/bin/env python3
"""Writes a DOCX whose document.xml is about SIZE_MB megabytes: paragraphs of formatted runs, a
heading style, list paragraphs and a small table every 200 paragraphs.
  bench/gen_docx.py OUT.docx SIZE_MB
"""
import random, sys, zipfile

W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"


def main():
    out, size = sys.argv[1], float(sys.argv[2]) * 1e6
    rnd = random.Random(7)
    words = [w for w in "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor incididunt ut "
             "labore et dolore magna aliqua caf\u00e9 na\u00efve \u00fcber \u201cquoted\u201d".split()]
    parts, total, n = [], 0, 0
    while total < size:
        n += 1
        if n % 200 == 0:
            cells = "".join(f'<w:tc><w:tcPr><w:tcW w:w="3000" w:type="dxa"/></w:tcPr><w:p><w:r><w:t>cell {n} {c}</w:t></w:r></w:p></w:tc>'
                            for c in range(3))
            x = f'<w:tbl><w:tblPr><w:tblW w:w="9000" w:type="dxa"/></w:tblPr><w:tblGrid><w:gridCol w:w="3000"/><w:gridCol w:w="3000"/><w:gridCol w:w="3000"/></w:tblGrid><w:tr>{cells}</w:tr></w:tbl>'
        else:
            ppr = '<w:pPr><w:pStyle w:val="Heading1"/></w:pPr>' if n % 50 == 0 else ""
            runs = []
            for _ in range(rnd.randint(2, 6)):
                text = " ".join(rnd.choice(words) for _ in range(rnd.randint(3, 12))) + " "
                rpr = rnd.choice(["", "<w:rPr><w:b/></w:rPr>", "<w:rPr><w:i/><w:color w:val=\"C00000\"/></w:rPr>",
                                  "<w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\"/><w:sz w:val=\"24\"/></w:rPr>"])
                runs.append(f'<w:r>{rpr}<w:t xml:space="preserve">{text}</w:t></w:r>')
            x = f"<w:p>{ppr}{''.join(runs)}</w:p>"
        parts.append(x)
        total += len(x.encode("utf-8"))
    doc = f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document {W}><w:body>{"".join(parts)}<w:sectPr/></w:body></w:document>'
    styles = (f'<?xml version="1.0" encoding="UTF-8"?><w:styles {W}><w:style w:type="paragraph" w:styleId="Heading1">'
              '<w:name w:val="heading 1"/><w:rPr><w:b/><w:sz w:val="32"/></w:rPr></w:style></w:styles>')
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml",
                   '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Default Extension="xml" ContentType="application/xml"/>'
                   '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>'
                   '<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/></Types>')
        z.writestr("_rels/.rels", '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   f'<Relationship Id="rId1" Type="{REL}officeDocument" Target="word/document.xml"/></Relationships>')
        z.writestr("word/_rels/document.xml.rels", '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   f'<Relationship Id="rId1" Type="{REL}styles" Target="styles.xml"/></Relationships>')
        z.writestr("word/document.xml", doc)
        z.writestr("word/styles.xml", styles)


if __name__ == "__main__":
    main()
