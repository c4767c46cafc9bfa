#!/usr/bin/env python3
"""Sets a plain text as a PDF document in the standard Helvetica fonts.

  text_to_pdf.py TEXT.txt OUT.pdf TITLE

Lines starting with '# ' are headings; other lines are wrapped to the page
width, and an empty line separates paragraphs.  A4 pages; the output does
not depend on the time it was made."""
import re
import sys
import textwrap

PAGE_WIDTH, PAGE_HEIGHT, MARGIN = 595, 842, 56
BODY_SIZE, HEADING_SIZE, LEADING = 11, 14, 15
COLUMNS = 90  # characters of Helvetica 11 that fit the text width


def escape(text):
    return text.replace('\\', '\\\\').replace('(', '\\(').replace(')', '\\)')


def set_lines(text):
    """The text as (font, size, line) entries; None for a paragraph gap."""
    lines = []
    for raw in text.splitlines():
        raw = raw.rstrip()
        if not raw:
            lines.append(None)
        elif raw.startswith('# '):
            lines.extend([None, ('F2', HEADING_SIZE, raw[2:])])
        else:
            indent = '   ' if re.match(r'(- |\d+\. )', raw) else ''  # list items hang
            for part in textwrap.wrap(raw, COLUMNS, subsequent_indent=indent) or ['']:
                lines.append(('F1', BODY_SIZE, part))
    return lines


def pages_of(lines):
    """Content streams, one per page."""
    pages, ops, y = [], [], PAGE_HEIGHT - MARGIN
    for line in lines:
        if y < MARGIN + LEADING:
            pages.append(ops)
            ops, y = [], PAGE_HEIGHT - MARGIN
        if line is None:
            y -= LEADING // 2 if ops else 0
            continue
        font, size, words = line
        y -= LEADING + (size - BODY_SIZE)
        ops.append('BT /%s %d Tf %d %d Td (%s) Tj ET' % (font, size, MARGIN, y, escape(words)))
    if ops:
        pages.append(ops)
    return ['\n'.join(page).encode('latin-1') for page in pages]


def document(text, title):
    streams = pages_of(set_lines(text))
    first_page = 5
    kids = ' '.join('%d 0 R' % (first_page + 2 * n) for n in range(len(streams)))
    objects = [
        b'<< /Type /Catalog /Pages 2 0 R >>',
        ('<< /Type /Pages /Kids [%s] /Count %d >>' % (kids, len(streams))).encode(),
        b'<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>',
        b'<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>',
    ]
    for n, stream in enumerate(streams):
        objects.append(('<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Resources << /Font << /F1 3 0 R '
                        '/F2 4 0 R >> >> /Contents %d 0 R >>' % (PAGE_WIDTH, PAGE_HEIGHT, first_page + 2 * n + 1))
                       .encode())
        objects.append(b'<< /Length %d >>\nstream\n' % len(stream) + stream + b'\nendstream')
    objects.append(('<< /Title (%s) >>' % escape(title)).encode('latin-1'))
    out = bytearray(b'%PDF-1.4\n%\xe2\xe3\xcf\xd3\n')
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b'%d 0 obj\n' % number + body + b'\nendobj\n'
    xref = len(out)
    out += b'xref\n0 %d\n0000000000 65535 f \n' % (len(objects) + 1)
    out += b''.join(b'%010d 00000 n \n' % offset for offset in offsets)
    out += b'trailer\n<< /Size %d /Root 1 0 R /Info %d 0 R >>\nstartxref\n%d\n%%%%EOF\n' % (
        len(objects) + 1, len(objects), xref)
    return bytes(out)


def main(source, target, title):
    with open(source, encoding='utf-8') as file:
        text = file.read()
    with open(target, 'wb') as file:
        file.write(document(text, title))


if __name__ == '__main__':
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
