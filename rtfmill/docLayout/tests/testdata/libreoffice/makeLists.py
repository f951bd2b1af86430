#!/usr/bin/env python3
# Writes lists.html, the source of lists.rtf: a title line, then six parts,
# each a heading, running text, a bulleted and a numbered list. It was made
# into RTF and LibreOffice's own PDF of that RTF once, and checked in:
#   python3 makeLists.py
#   soffice --headless --convert-to "rtf:Rich Text Format" lists.html
#   soffice --headless --convert-to pdf lists.rtf
#   python3 makeLists.py --expected lists.pdf >> expected.txt
# The first line has no space before it, as LibreOffice keeps the space before
# the first paragraph of a document, and the text is in Times New Roman, whose
# metrics the URW faces share.
import random
import re
import subprocess
import sys

WORDS = ("quick brown fox jumps over the lazy dog sailors sing under northern skies "
         "while golden harbours quiet evenings seven distant merry about a and").split()


def sentence(rng, n):
    s = " ".join(rng.choice(WORDS) for _ in range(n))
    return s[0].upper() + s[1:] + "."


def html():
    rng = random.Random(31)
    out = ["<html><head><meta charset='utf-8'><title>Notes</title><style>"
           "body, p, li, h2 { font-family: 'Times New Roman'; } p, li { font-size: 12pt; }"
           "</style></head><body>",
           "<p>Logbook of the northern harbour.</p>"]
    for part in range(1, 7):
        out.append(f"<h2>Part {part} of the logbook</h2>")
        out.append("<p>" + " ".join(sentence(rng, rng.randint(8, 16)) for _ in range(5)) + "</p>")
        out.append("<ul>" + "".join("<li>" + sentence(rng, rng.randint(6, 30)) + "</li>"
                                    for _ in range(6)) + "</ul>")
        out.append("<p>" + " ".join(sentence(rng, rng.randint(8, 16)) for _ in range(4)) + "</p>")
        out.append("<ol>" + "".join("<li>" + sentence(rng, rng.randint(6, 30)) + "</li>"
                                    for _ in range(5)) + "</ol>")
    out.append("</body></html>")
    return "\n".join(out)


# The page count and each page's first line, as expected.txt holds them.
def expected(pdf):
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
    pages = int(re.search(r"Pages:\s+(\d+)", info).group(1))
    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True).stdout
    rtf = re.sub(r"\.pdf$", ".rtf", pdf)
    lines = [f"{rtf} {pages}"]
    for n, page in enumerate(text.split("\f")[:pages], 1):
        first = next(line for line in page.split("\n") if line.strip())
        lines.append(f"{n} " + " ".join(first.split()))
    return "\n".join(lines)


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--expected":
        print(expected(sys.argv[2]))
    else:
        with open("lists.html", "w", encoding="utf-8") as f:
            f.write(html())
